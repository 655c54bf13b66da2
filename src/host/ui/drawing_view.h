// The view of the active space of a drawing: model space on the model tab;
// on a layout tab the paper-space objects and, inside each floating
// viewport, model space as that viewport shows it.  Objects are drawn in
// their effective colour, only on layers that are on and thawed (and not
// frozen in the viewport).  Wheel zooms, the middle button pans (its double
// click zooms to the extents), a double click into a viewport activates its
// model space.
#pragma once

#include "host/flatten.h"
#include "host/host.h"
#include "host/ui/linetype_dashes.h"
#include "host/ui/view_items.h"
#include "host/ui/view_raster.h"

#include <QColor>
#include <QTransform>
#include <QWidget>

#include <map>
#include <optional>
#include <unordered_set>

class QEventLoop;

namespace host {

// The colour the drawing is shown on (other views of it use the same).
QColor drawingBackground();

class DrawingView : public QWidget {
    Q_OBJECT
public:
    DrawingView(Host &host, QWidget *parent = nullptr);
    ~DrawingView() override;

    // The drawing shown (null: none) and its active layout.
    void showDrawing(OpenDrawing *drawing);
    OpenDrawing *drawing() const { return m_drawing; }

    // Fits what is drawn (objects on layers that are off or frozen left
    // out); a drawing with nothing drawn shows a sheet of 420 x 297.
    void zoomExtents();
    // Fits every object, shown or not, and the drawing limits.
    void zoomAll();
    // Shows the rectangle of the space shown (two opposite corners).
    void zoomWindow(const QPointF &corner1, const QPointF &corner2);
    // Goes back to the view before the last zoom or pan; false when there
    // is none (up to ten are kept per drawing and tab).
    bool zoomPrevious();
    // The point of the space shown under a widget position.
    QPointF spacePoint(const QPointF &widgetPos) const;
    // Drops what was built for drawings no longer open.
    void forgetClosed();

    // Lets the user pick objects of the active space until Enter (or the
    // right button) ends the pick or Esc cancels it.
    PickAnswer runPick();
    // True from the start of a pick until it is ended (the pick's caller
    // may take a moment to come back for its answer).
    bool picking() const { return m_pick.has_value() && !m_pick->ended; }
    // Ends a running pick (window closed, keys typed on the command line).
    void endPick(bool cancelled);

    // Drawings of at least this many objects, and smaller ones whose space
    // makes more than twice as many pieces, get their pieces made beside
    // the GUI thread: the window stays usable and the drawing appears when
    // they are made (what was shown before stays meanwhile).  The others
    // are made at once.
    void setBackgroundFrom(size_t objects) { m_backgroundFrom = objects; }
    // Pieces of the shown drawing are being made (not their grid, which
    // is made after they are shown).
    bool makingPieces() const;
    // Waits until the pieces of the shown drawing are made, and their grid.
    void waitForPieces();

    // The world-to-widget transform now shown (for tests).
    QTransform viewTransform() const { return m_view; }
    // How many objects the last paint drew (for tests).
    int lastPaintedItems() const { return m_painted; }

signals:
    // The cursor moved over the view: its position in the space shown.
    void cursorMoved(const QPointF &spacePoint);
    void cursorLeft();
    // The pieces made beside the GUI thread are shown.
    void piecesReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Cache {
        quint64 generation = ~0ull;
        std::uint64_t objects = ~0ull; // Drawing::objectRevision the items were made at
        ViewItems items;
        LinetypeTable linetypes;
        // Pieces being made beside the GUI thread, and what the drawing was
        // when they were begun; items holds what was drawn before meanwhile,
        // and the new pieces once they are taken (drawn whole while the
        // grid over them is made, which picks and zooms wait for).
        // (Declared after items: a build ends before the pieces it reads.)
        std::unique_ptr<PieceBuild> building;
        bool taken = false;
        bool manyPieces = false; // a drawing of few objects whose pieces are many
                                 // (made beside the GUI thread all the same)
        quint64 buildGeneration = 0;
        std::uint64_t buildObjects = 0;
    };
    // What a paint needs of each layer, read once a frame.
    struct LayerLook {
        bool visible = true;
        bool frozen = false;
        bool locked = false;
        QRgb color = 0xffffffff; // faded when locked
        // The pattern of the layer's linetype, looked up on first use.
        bool patternRead = false;
        const std::vector<double> *pattern = nullptr;
    };
    // One set of items drawn with one transformation (model space inside a
    // viewport, or a space itself).
    struct Group {
        const Cache *cache = nullptr;
        QTransform toSpace;                   // item coordinates to the space shown
        std::optional<QRectF> clip;           // in the space shown
        std::unordered_set<LayerId> frozen;   // frozen in this viewport
        bool pickable = true;
    };

    const Cache &cacheFor(int layout);
    std::vector<Group> groups();
    // groups() with their pieces all made.
    std::vector<Group> readyGroups();
    // Takes over the pieces made beside the GUI thread and their grid,
    // once the build has ended (the stopped ones dropped).
    void adoptPieces(Cache &c);
    // Takes the pieces as soon as they are made, before their grid.
    void takePieces(Cache &c);
    void piecesMade();
    // Stops every build of a drawing that is about to change.
    void stopBuilds(const OpenDrawing *drawing);
    QRectF spaceExtents(bool shownOnly = true, bool wait = false);
    void fit(QRectF r);
    void rememberView(); // for zoomPrevious
    void paintGroup(QPainter &p, const Group &g, const QRectF &visibleSpace);
    void readLooks(); // m_looks and the colour tables, from the drawing
    std::vector<EntityId> entitiesIn(const QRectF &spaceRect, bool crossing);
    EntityId entityAt(const QPointF &widgetPos);
    QString viewKey() const;

    Host &m_host;
    OpenDrawing *m_drawing = nullptr;
    std::map<const OpenDrawing *, std::map<int, Cache>> m_caches;
    // The drawings whose changes first stop this view's builds.
    std::unordered_set<const OpenDrawing *> m_hooked;
    size_t m_backgroundFrom = 20000;
    std::map<QString, QTransform> m_views; // per drawing and layout
    std::map<QString, std::vector<QTransform>> m_previous; // per drawing and layout
    QString m_shownKey;                    // viewKey() of what m_view shows
    QTransform m_view;                     // space -> widget
    bool m_viewSet = false;
    bool m_autoFit = false; // follows the widget's size until the user zooms or pans
    bool m_fitWhenMade = false; // shown before its pieces were made: fit them when they are
    QPoint m_panStart;
    bool m_panning = false;
    bool m_panRemembered = false; // this pan's start is in m_previous
    int m_painted = 0;
    std::vector<LayerLook> m_looks; // by layer id, for the paint under way
    QRgb m_aci[257] = {};           // the colours by number, for the paint under way
    QRgb m_aciFaded[257] = {};
    PixelLayer m_pixels;
    std::vector<std::uint32_t> m_visibleItems;

    struct Pick {
        std::vector<EntityId> picked;
        std::unordered_set<EntityId> members;
        bool cancelled = false;
        bool ended = false;
        QEventLoop *loop = nullptr;
        std::optional<QPoint> dragStart;
        QPoint dragNow;
    };
    std::optional<Pick> m_pick;
};

} // namespace host
