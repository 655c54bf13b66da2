/*
 * Paints the shown drawing's model space or active layout in a widget, keeps a zoom-and-pan
 * transform for each drawing and layout, and lets the user pick objects by click or rubber band.
 * For each drawing and layout a Cache holds the pieces to draw. cacheFor makes them at once for
 * small drawings, or starts a PieceBuild beside the GUI thread; a finished build reaches
 * piecesMade through a queued call, and the drawing's before-change hook stops builds through
 * stopBuilds. groups maps the model-space cache into each paper viewport and adds the paper cache
 * itself, and both paintGroup and the picking methods walk those groups. runPick spins a nested
 * event loop until endPick quits it, while the mouse handlers fill the pick.
 */
#include "host/ui/drawing_view.h"

#include <QEventLoop>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <array>
#include <climits>
#include <cmath>
#include <unordered_map>

namespace host {

namespace {

// Only outlines closer than this many pixels count. entityAt starts its best distance here, so
// nothing farther away is chosen.
constexpr double kPickTolerance = 4.0; // pixels
// Compared with a text's height on screen times 1.4, after texts under 2 pixels have already been
// dropped.
constexpr double kSmallestText = 5.0;  // pixels: smaller texts are a line of pixels

// A locked layer's colour, half way to the background.
QColor faded(const QColor &c)
{
    // Each channel is averaged separately: pure red 255,0,0 on the 24,28,34 background becomes
    // 139,14,17.
    const QColor bg = drawingBackground();
    return QColor((c.red() + bg.red()) / 2, (c.green() + bg.green()) / 2, (c.blue() + bg.blue()) / 2);
}

// distanceTo uses this box to hit a text anywhere inside its bounds, not only on its glyphs.
QRectF itemBounds(const Primitive &p)
{
    BoundsBuilder b;
    b.add(p);
    return b.rect();
}

// Points along a circle or an arc, a segment each 5 degrees (at least 8).
std::vector<QPointF> arcPolyline(const Primitive &p, int maxSegments = INT_MAX)
{
    std::vector<QPointF> pts;
    // A circle sweeps 360 degrees. An arc sweeps from its start angle to its end angle, and a
    // sweep that is not positive wraps round: 350 to 10 gives -340, which becomes 20.
    double sweep = p.kind == Primitive::Kind::Circle ? 360 : p.endAngle - p.startAngle;
    while (sweep <= 0)
        sweep += 360;
    // A 90-degree arc gets ceil(90/5) = 18 segments, and a 20-degree arc is raised to 8.
    // maxSegments is applied last, so it wins over the minimum of 8.
    const int n = std::min(maxSegments, std::max(8, static_cast<int>(std::ceil(sweep / 5.0))));
    // n segments need n+1 points, and the last one lands exactly on the end angle; angles are in
    // degrees until converted here.
    for (int i = 0; i <= n; ++i) {
        const double a = (p.startAngle + sweep * i / n) * M_PI / 180.0;
        pts.emplace_back(p.center.x() + p.radius * std::cos(a), p.center.y() + p.radius * std::sin(a));
    }
    return pts;
}

// Projects p onto the segment and clamps the parameter to 0..1, so a point beyond an end is
// measured to that end. A zero-length segment is measured to a.
double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // Example: a=(0,0), b=(10,0), p=(15,3) gives t=1.5, which is clamped to 1; the distance from
    // (10,0) is sqrt(25+9), about 5.83.
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return QLineF(p, a + ab * t).length();
}

// Distance in space units from a point to a primitive's outline.
double distanceTo(const Primitive &prim, const QPointF &pt)
{
    switch (prim.kind) {
    case Primitive::Kind::Polyline: {
        // 1e300 stands for "nothing measured", far beyond any pick tolerance.
        double best = 1e300;
        const auto &ps = prim.points;
        for (size_t i = 0; i + 1 < ps.size(); ++i)
            best = std::min(best, distanceToSegment(pt, ps[i], ps[i + 1]));
        // The closing segment is added only for three or more points; with two it would repeat the
        // one segment.
        if (prim.closed && ps.size() > 2)
            best = std::min(best, distanceToSegment(pt, ps.back(), ps.front()));
        // With one point the loop above measures nothing, so the point itself is measured.
        if (ps.size() == 1 || (ps.size() == 2 && ps[0] == ps[1]))
            best = std::min(best, QLineF(pt, ps[0]).length());
        return best;
    }
    case Primitive::Kind::Circle:
        // Measures how far the point lies from the rim, inside or outside: the centre of a circle
        // of radius 5 is 5 away.
        return std::abs(QLineF(pt, prim.center).length() - prim.radius);
    case Primitive::Kind::Arc: {
        // An arc is measured along its 5-degree polyline, so between vertices the result can
        // differ slightly from the true curve.
        const auto pts = arcPolyline(prim);
        double best = 1e300;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            best = std::min(best, distanceToSegment(pt, pts[i], pts[i + 1]));
        return best;
    }
    case Primitive::Kind::Text:
        // A text is hit anywhere inside its bounding box, at distance 0; from outside the box it
        // measures 1e300.
        return itemBounds(prim).contains(pt) ? 0 : 1e300;
    }
    return 1e300;
}

// The objects of a space that are drawn as pieces: all but its viewports,
// which the layout draws as frames.
std::vector<EntityId> drawnEntities(const Drawing &d, int layout)
{
    // Viewports are removed by a set lookup, and when the layout has none the list is returned as
    // found.
    std::vector<EntityId> entities = d.layoutEntities(layout);
    std::unordered_set<EntityId> viewports;
    for (const ViewportInfo &vp : d.viewports(layout))
        viewports.insert(vp.entity);
    if (!viewports.empty())
        std::erase_if(entities, [&](EntityId e) { return viewports.count(e) > 0; });
    return entities;
}

} // namespace

QColor drawingBackground()
{
    // Used both to clear the widget and as the colour that locked layers fade towards.
    return QColor(24, 28, 34);
}

DrawingView::DrawingView(Host &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("DrawingView"));
    // With mouse tracking, moves without a held button also reach mouseMoveEvent, so cursorMoved
    // follows the cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole background itself.
    setAutoFillBackground(false);
    setMinimumSize(200, 150);
}

DrawingView::~DrawingView()
{
    // A pick still running is ended as cancelled, which quits its nested loop so runPick can
    // return.
    if (m_pick)
        endPick(true);
    // No thread reads a drawing for this view any more, and no drawing
    // calls back into it.
    for (auto &[drawing, caches] : m_caches)
        for (auto &[layout, c] : caches)
            c.building.reset();
    // Clearing the before-change callback of each drawing still open keeps a later change from
    // calling stopBuilds on a destroyed view.
    for (const OpenDrawing *drawing : m_hooked)
        if (const auto open = m_host.find(drawing))
            open->drawing().setBeforeChange({});
}

QString DrawingView::viewKey() const
{
    if (!m_drawing)
        return QString();
    // The key joins the OpenDrawing's address and the active layout number. forgetClosed matches
    // keys by this address prefix to drop those of closed drawings.
    return QString::number(reinterpret_cast<quintptr>(m_drawing)) + QLatin1Char(':')
           + QString::number(m_drawing->activeLayout());
}

void DrawingView::showDrawing(OpenDrawing *drawing)
{
    // Each drawing and tab keeps its own zoom and pan.
    if (m_drawing && m_viewSet && !m_autoFit && !m_shownKey.isEmpty())
        m_views[m_shownKey] = m_view;
    m_drawing = drawing;
    m_viewSet = false;
    m_autoFit = false;
    // Taken after the switch, so that the next switch saves the view under this drawing's key.
    m_shownKey = viewKey();
    if (m_drawing) {
        // A remembered view is restored as the user left it. Otherwise the view fits what is drawn
        // and keeps following resizes until the user zooms or pans.
        auto it = m_views.find(viewKey());
        if (it != m_views.end()) {
            m_view = it->second;
            m_viewSet = true;
        } else {
            fit(spaceExtents(true));
            m_autoFit = true;
            // Fitted to nothing yet: fitted again when the pieces are made.
            m_fitWhenMade = makingPieces();
        }
    }
    update();
}

// Drops the caches, before-change hooks, saved views and zoom-previous stacks of drawings the host
// no longer has.
void DrawingView::forgetClosed()
{
    for (auto it = m_caches.begin(); it != m_caches.end();) {
        if (!m_host.find(it->first)) {
            m_hooked.erase(it->first);
            it = m_caches.erase(it);
        } else {
            ++it;
        }
    }
    auto isOpen = [this](const QString &key) {
        for (const auto &d : m_host.drawings())
            if (key.startsWith(QString::number(reinterpret_cast<quintptr>(d.get())) + QLatin1Char(':')))
                return true;
        return false;
    };
    for (auto it = m_views.begin(); it != m_views.end();)
        it = isOpen(it->first) ? std::next(it) : m_views.erase(it);
    for (auto it = m_previous.begin(); it != m_previous.end();)
        it = isOpen(it->first) ? std::next(it) : m_previous.erase(it);
    if (m_drawing && !m_host.find(m_drawing)) {
        m_drawing = nullptr;
        // The nested loop in runPick then returns; finding no drawing, it returns no handles.
        endPick(true); // the drawing picked in was closed
    }
}

// Returns the shown drawing's cache for a layout. It is reused while the drawing's generation is
// unchanged, and only its linetypes are reread when just layers changed. Otherwise the pieces are
// made again, either at once or by a PieceBuild.
const DrawingView::Cache &DrawingView::cacheFor(int layout)
{
    Cache &c = m_caches[m_drawing][layout];
    if (c.building) {
        // What was drawn before, until the pieces are taken over; pieces
        // taken while their grid is made stand while the objects do.  Once
        // the objects change they are made again, without waiting for that
        // grid (the old pieces are drawn meanwhile, without one).
        if (!c.taken || c.objects == m_drawing->drawing().objectRevision())
            return c;
        // Pieces already taken but outdated by changed objects: the build is stopped and dropped,
        // so a fresh one starts below.
        c.building->stop();
        c.building.reset();
        c.taken = false;
    }
    if (c.generation == m_drawing->generation())
        return c;
    const Drawing &drawing = m_drawing->drawing();
    if (c.objects == drawing.objectRevision()) {
        // Layers changed, objects did not: the items stand (layer states and
        // colours are read when painting).
        c.linetypes.read(drawing);
        c.generation = m_drawing->generation();
        return c;
    }
    const Drawing &d = m_drawing->drawing();
    // A drawing of few objects is made at once, unless its blocks make many
    // more pieces than it has objects: then its pieces too are made beside
    // the GUI thread, from now on (what was drawn stays meanwhile).
    std::vector<EntityId> drawn;
    // m_backgroundFrom is a capacity threshold. Below it, and unless this cache was once marked
    // manyPieces, the pieces are made on the GUI thread.
    if (size_t(d.entityCapacity()) < m_backgroundFrom && !c.manyPieces) {
        drawn = drawnEntities(d, layout);
        ViewItems made;
        // The build is given a limit of twice the threshold. When it returns false, the cache is
        // marked manyPieces and this and every later build of it goes to the background.
        if (made.build(d, drawn, 1, nullptr, 2 * m_backgroundFrom)) {
            c.linetypes.read(d);
            std::swap(c.items, made);
            c.generation = m_drawing->generation();
            c.objects = d.objectRevision();
            return c;
        }
        c.manyPieces = true;
    }
    {
        // Made beside the GUI thread (the objects to draw found there too);
        // any change of the drawing first stops the build (and the next
        // paint begins it again).
        // (Set with every build: a drawing opened where a closed one was
        // gets its own.)
        const OpenDrawing *shown = m_drawing;
        // The hook captures this drawing's pointer, so stopBuilds touches only this drawing's
        // caches.
        m_drawing->drawing().setBeforeChange([this, shown] { stopBuilds(shown); });
        m_hooked.insert(m_drawing);
        c.buildGeneration = m_drawing->generation();
        c.buildObjects = d.objectRevision();
        // The entities found above are handed over so they are not searched for again; an empty
        // list is searched for in the build.
        c.building = std::make_unique<PieceBuild>(
            d,
            [&d, layout, drawn = std::move(drawn)]() mutable {
                return drawn.empty() ? drawnEntities(d, layout) : std::move(drawn);
            },
            0, [this] { QMetaObject::invokeMethod(this, [this] { piecesMade(); }, Qt::QueuedConnection); },
            [this] { QMetaObject::invokeMethod(this, [this] { piecesMade(); }, Qt::QueuedConnection); });
    }
    // (Read once the pieces are begun: on a large drawing the table is
    // found among all its records, which takes some milliseconds.)
    c.linetypes.read(d);
    // Until the build is done, the cache still holds the pieces drawn before.
    return c;
}

void DrawingView::takePieces(Cache &c)
{
    // Finished pieces are swapped in once and marked taken. The revisions recorded when the build
    // began become the cache's, so later changes are still seen as changes.
    if (!c.building || c.taken || !c.building->done())
        return;
    std::swap(c.items, c.building->items());
    c.generation = c.buildGeneration;
    c.objects = c.buildObjects;
    c.taken = true;
}

void DrawingView::adoptPieces(Cache &c)
{
    if (!c.building)
        return;
    // Waits for the build to end, finished or stopped, before reading any of its results.
    c.building->wait();
    takePieces(c);
    if (c.taken) {
        // The grid comes from the build if it finished one; otherwise the items make their own
        // here, on the GUI thread.
        if (c.building->gridDone())
            c.items.setGrid(std::move(c.building->grid()));
        else
            c.items.finish(); // (a build that made its pieces makes their grid)
    }
    // The build is dropped whatever its state; a build that did not finish is never taken, because
    // takePieces requires done.
    c.building.reset();
    c.taken = false;
}

void DrawingView::piecesMade()
{
    // Reached through the queued notice and directly from paintEvent and waitForPieces. It walks
    // every cache of every drawing, so one call handles finished builds in any drawing.
    bool shown = false;
    for (auto &[drawing, caches] : m_caches)
        for (auto &[layout, c] : caches)
            if (c.building && c.building->done()) {
                // New pieces are shown at once, their grid put in when made.
                const bool fresh = !c.taken;
                if (c.building->gridDone()) {
                    adoptPieces(c);
                    // Changed while the grid was made: the next paint reads
                    // the drawing again.
                    if (drawing == m_drawing && c.generation != m_drawing->generation())
                        update();
                } else {
                    takePieces(c);
                }
                // Only pieces newly taken for the shown drawing count as shown, so a grid arriving
                // for pieces already on screen neither refits nor signals.
                shown = shown || (fresh && drawing == m_drawing);
            }
    if (!shown || !m_drawing)
        return;
    // A view that follows the window's size, or was fitted before there was
    // anything to fit, now fits what is drawn.
    if (!m_viewSet || m_autoFit || m_fitWhenMade)
        fit(spaceExtents(true));
    // Cleared so that a later build does not refit a view the user has set since.
    m_fitWhenMade = false;
    update();
    emit piecesReady();
}

void DrawingView::stopBuilds(const OpenDrawing *drawing)
{
    // Called by the drawing's before-change hook, so a build is no longer reading the drawing when
    // the change is made.
    auto it = m_caches.find(drawing);
    if (it == m_caches.end())
        return;
    for (auto &[layout, c] : it->second)
        if (c.building) {
            // Pieces all made before the change are kept (they stand
            // while the objects do), a build stopped half way is dropped.
            // Once they are made the drawing is no longer read: they are
            // taken, and the grid over them, which reads only them, goes on
            // being made.
            if (c.building->done()) {
                takePieces(c);
            } else {
                // Stopping and then adopting waits until the build thread has left the drawing;
                // its half-made pieces are not taken.
                c.building->stop();
                adoptPieces(c);
            }
            update();
        }
}

// True while some layout of the shown drawing has a build whose pieces are not yet taken.
bool DrawingView::makingPieces() const
{
    auto it = m_caches.find(m_drawing);
    if (!m_drawing || it == m_caches.end())
        return false;
    for (const auto &[layout, c] : it->second)
        if (c.building && !c.taken)
            return true;
    return false;
}

// Blocks the GUI thread until every build of the shown drawing ends, drops the stopped builds,
// then takes what finished through piecesMade.
void DrawingView::waitForPieces()
{
    auto it = m_caches.find(m_drawing);
    if (!m_drawing || it == m_caches.end())
        return;
    for (auto &[layout, c] : it->second)
        if (c.building) {
            c.building->wait();
            if (!c.building->done()) {
                c.building.reset(); // stopped: begun again when needed
                c.taken = false;
            }
        }
    piecesMade();
}

std::vector<DrawingView::Group> DrawingView::readyGroups()
{
    // groups comes first because its cacheFor calls may start the very builds that waitForPieces
    // then waits for.
    std::vector<Group> gs = groups();
    waitForPieces();
    return gs;
}

std::vector<DrawingView::Group> DrawingView::groups()
{
    std::vector<Group> out;
    if (!m_drawing)
        return out;
    const int layout = m_drawing->activeLayout();
    // Model space is a single group over the model cache, with no map of its own.
    if (layout == 0) {
        Group g;
        g.cache = &cacheFor(0);
        out.push_back(std::move(g));
        return out;
    }
    const Drawing &d = m_drawing->drawing();
    const Cache *model = &cacheFor(0);
    for (const ViewportInfo &vp : d.viewports(layout)) {
        // Viewports with id 1 are skipped, as are viewports turned off or without a height.
        if (vp.id == 1 || !vp.on || vp.viewHeight <= 0 || vp.height <= 0)
            continue;
        Group g;
        g.cache = model;
        // Maps model space into paper: the view centre moves to the origin, is scaled by paper
        // height over view height, then moves to the viewport's centre. A viewport 100 high that
        // shows 1000 model units scales by 0.1.
        const double s = vp.height / vp.viewHeight;
        QTransform t;
        t.translate(vp.center.x, vp.center.y);
        t.scale(s, s);
        t.translate(-vp.viewCenter.x, -vp.viewCenter.y);
        g.toSpace = t;
        g.clip = QRectF(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.width, vp.height);
        g.frozen.insert(vp.frozenLayers.begin(), vp.frozenLayers.end());
        // Model pieces can be picked only through the active viewport while model space is active;
        // otherwise only paper pieces can be picked.
        g.pickable = m_drawing->modelSpaceActive() && m_drawing->activeViewport() == vp.entity;
        out.push_back(std::move(g));
    }
    // The paper group comes last, so it paints over what the viewports show.
    Group paper;
    paper.cache = &cacheFor(layout);
    paper.pickable = !m_drawing->modelSpaceActive();
    out.push_back(std::move(paper));
    return out;
}

// The rectangle of what the active space draws, from the per-layer boxes kept with its pieces plus
// the frames of paper viewports. shownOnly leaves out hidden or frozen layers and viewports turned
// off, and wait first finishes any builds.
QRectF DrawingView::spaceExtents(bool shownOnly, bool wait)
{
    BoundsBuilder b;
    if (!m_drawing)
        return QRectF();
    const Drawing &d = m_drawing->drawing();
    const int layout = m_drawing->activeLayout();
    if (layout != 0) {
        for (const ViewportInfo &vp : d.viewports(layout)) {
            if (vp.id == 1 || (shownOnly && !vp.on))
                continue;
            b.add(QPointF(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2));
            b.add(QPointF(vp.center.x + vp.width / 2, vp.center.y + vp.height / 2));
        }
    }
    const Cache &c = cacheFor(layout);
    if (wait)
        waitForPieces();
    readLooks();
    const auto look = [&](LayerId l) -> const LayerLook * {
        return size_t(l) < m_looks.size() ? &m_looks[size_t(l)] : nullptr;
    };
    // What is drawn of each layer pair, kept with the pieces.
    for (const ViewItems::LayerBox &box : c.items.layerBoxes()) {
        if (shownOnly) {
            const LayerLook *own = look(box.layer), *top = look(box.topLayer);
            if ((own && !own->visible) || (top && top->frozen))
                continue;
        }
        b.add(QPointF(box.x0, box.y0));
        b.add(QPointF(box.x1, box.y1));
    }
    // When nothing is drawn the result is a null rectangle, which fit replaces with a default
    // area.
    return b.isEmpty() ? QRectF() : b.rect();
}

void DrawingView::fit(QRectF r)
{
    m_viewSet = true;
    // A null rectangle at the origin, which spaceExtents returns when nothing is drawn, fits a 420
    // by 297 area instead.
    if (!r.isValid() && r.width() == 0 && r.height() == 0 && r.topLeft() == QPointF())
        r = QRectF(0, 0, 420, 297);
    if (!std::isfinite(r.width()) || !std::isfinite(r.height()))
        r = QRectF(0, 0, 420, 297);
    // A single point or a line along an axis still gets a scale.
    const double span = std::max(r.width(), r.height());
    const double w = std::max(r.width(), span > 0 ? span * 1e-3 : 1.0);
    const double h = std::max(r.height(), span > 0 ? span * 1e-3 : 1.0);
    // A margin of a few pixels, so that lines on the edge stay visible.
    constexpr double kMargin = 6.0;
    const double availW = std::max(1.0, width() - 2 * kMargin);
    const double availH = std::max(1.0, height() - 2 * kMargin);
    // The smaller scale keeps the whole rectangle inside. A 400x300 widget and a 100x50 rectangle
    // give 388/100 = 3.88 and 288/50 = 5.76, so k is 3.88.
    double k = std::min(availW / w, availH / h);
    if (!std::isfinite(k) || k <= 0)
        k = 1;
    const QPointF c = r.center();
    // Scales by k, flips y so that space y grows upwards, and puts the rectangle's centre at the
    // widget's centre.
    m_view = QTransform(k, 0, 0, -k, width() / 2.0 - k * c.x(), height() / 2.0 + k * c.y());
    update();
}

void DrawingView::rememberView()
{
    // Each drawing and layout has its own stack; a view equal to the top one is not pushed again,
    // and only the 10 latest views are kept, the oldest dropped first.
    if (!m_drawing || !m_viewSet)
        return;
    auto &stack = m_previous[viewKey()];
    if (!stack.empty() && stack.back() == m_view)
        return;
    stack.push_back(m_view);
    if (stack.size() > 10)
        stack.erase(stack.begin());
}

void DrawingView::zoomExtents()
{
    rememberView();
    // Waits for the builds, so the extents include every piece.
    fit(spaceExtents(true, true));
}

void DrawingView::zoomAll()
{
    rememberView();
    QRectF r = spaceExtents(false, true);
    if (m_drawing && m_drawing->activeLayout() == 0) {
        // The limits count as drawn (model space only).
        const Drawing &d = m_drawing->drawing();
        const auto lo = d.headerPoint(QStringLiteral("$LIMMIN"));
        const auto hi = d.headerPoint(QStringLiteral("$LIMMAX"));
        if (lo && hi) {
            const QRectF limits = QRectF(*lo, *hi).normalized();
            // With nothing drawn only the limits are fitted; otherwise the view spans both what is
            // drawn and the limits.
            r = r.isNull() && r.topLeft() == QPointF() ? limits : r.united(limits);
        }
    }
    fit(r);
    // A zoom chosen by the user stops the view from following resizes.
    m_autoFit = false;
}

void DrawingView::zoomWindow(const QPointF &corner1, const QPointF &corner2)
{
    rememberView();
    fit(QRectF(corner1, corner2).normalized());
    m_autoFit = false;
}

bool DrawingView::zoomPrevious()
{
    // Each call steps one view further back; a zoom made in between pushes its view again.
    auto it = m_previous.find(viewKey());
    if (!m_drawing || it == m_previous.end() || it->second.empty())
        return false;
    m_view = it->second.back();
    it->second.pop_back();
    m_viewSet = true;
    m_autoFit = false;
    update();
    return true;
}

QPointF DrawingView::spacePoint(const QPointF &widgetPos) const
{
    return m_view.inverted().map(widgetPos);
}

void DrawingView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit cursorLeft();
}

void DrawingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only a view never set, or one still fitted automatically, refits. A view the user has zoomed
    // or panned keeps its transform.
    if ((!m_viewSet || m_autoFit) && m_drawing)
        fit(spaceExtents(true));
}

void DrawingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), drawingBackground());
    m_painted = 0;
    // A drawing the host no longer has is not painted.
    if (!m_drawing || !m_host.find(m_drawing))
        return;
    // Pieces (or their grid) made since the last frame are taken now, not
    // only once their notice arrives.
    piecesMade();
    if (!m_viewSet)
        fit(spaceExtents(true));
    p.setRenderHint(QPainter::Antialiasing, true);
    // The widget's area in space coordinates, used to cull the items.
    const QRectF visible = m_view.inverted().mapRect(QRectF(rect()));
    const auto gs = groups();
    const Drawing &d = m_drawing->drawing();
    // The layers' state and colour, once for all items.
    readLooks();
    // Viewport frames first, the active one highlighted.
    if (m_drawing->activeLayout() != 0) {
        p.setTransform(m_view);
        for (const ViewportInfo &vp : d.viewports(m_drawing->activeLayout())) {
            if (vp.id == 1)
                continue;
            const bool active = m_drawing->activeViewport() == vp.entity;
            QPen pen(active ? QColor(255, 255, 255) : QColor(150, 150, 150));
            pen.setCosmetic(true);
            pen.setWidthF(active ? 2.0 : 1.0);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.width, vp.height));
        }
    }
    for (const Group &g : gs)
        paintGroup(p, g, visible);

    // The rubber band is drawn in widget pixels. Dragging leftwards makes a crossing, green and
    // dashed; dragging rightwards makes a window, blue. Each is filled at low alpha.
    if (m_pick && m_pick->dragStart) {
        p.resetTransform();
        const QRect band = QRect(*m_pick->dragStart, m_pick->dragNow).normalized();
        const bool crossing = m_pick->dragNow.x() < m_pick->dragStart->x();
        QPen pen(crossing ? QColor(80, 220, 80) : QColor(80, 140, 255));
        if (crossing)
            pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(QColor(pen.color().red(), pen.color().green(), pen.color().blue(), 40));
        p.drawRect(band);
    }
}

void DrawingView::readLooks()
{
    const Drawing &d = m_drawing->drawing();
    // Every entry is reset to a default LayerLook, so ids no longer listed keep no stale state and
    // dash patterns are read again.
    m_looks.assign(m_looks.size(), LayerLook());
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayerId id = d.layerAt(i);
        if (id < 0)
            continue;
        if (id >= LayerId(m_looks.size()))
            m_looks.resize(size_t(id) + 1);
        LayerLook &look = m_looks[size_t(id)];
        look.visible = layerVisible(d, id);
        look.frozen = d.layerFrozen(id);
        look.locked = d.layerLocked(id);
        // Setting the top byte makes the colour fully opaque.
        look.color = 0xff000000u | Drawing::aciToRgb(d.layerColor(id));
        if (look.locked)
            look.color = faded(QColor::fromRgb(look.color)).rgb(); // locked layers are drawn faded
    }
    // Fills colours 0 to 256. Colour 256 is given colour 7's value.
    for (int aci = 0; aci <= 256; ++aci) {
        m_aci[aci] = 0xff000000u | Drawing::aciToRgb(aci == 256 ? 7 : aci);
        m_aciFaded[aci] = faded(QColor::fromRgb(m_aci[aci])).rgb();
    }
}

void DrawingView::paintGroup(QPainter &p, const Group &g, const QRectF &visibleSpace)
{
    // Item coordinates go first through the group's map into the layout, then through the view
    // into pixels.
    const QTransform total = g.toSpace * m_view;
    p.save();
    if (g.clip) {
        p.setTransform(m_view);
        p.setClipRect(*g.clip);
    }
    p.setTransform(total);
    const QTransform spaceOfItem = g.toSpace;
    const bool identity = spaceOfItem.isIdentity();
    QPen pen;
    pen.setCosmetic(true);
    p.setBrush(Qt::NoBrush);
    const Drawing &d = m_drawing->drawing();
    QRgb penColor = 0;
    bool penPicked = false;
    bool penSet = false;
    // The pixel layer is sized to the widget for each group and drawn over the group at the end.
    m_pixels.reset(size());
    PixelLayer::Dots dots(m_pixels); // what is smaller than a pixel
    // Sizes on screen straight from the scale when nothing rotates.
    const bool axisAligned = total.type() <= QTransform::TxScale;
    const double sx = std::abs(total.m11()), sy = std::abs(total.m22());
    const double m11 = total.m11(), m22 = total.m22(), dx = total.dx(), dy = total.dy();
    const LayerLook *const looks = m_looks.data();
    const size_t lookCount = m_looks.size();
    const auto look = [&](LayerId l) -> const LayerLook * {
        return size_t(l) < lookCount ? looks + size_t(l) : nullptr;
    };
    // The square root of the area scale is the mean number of pixels per space unit, used to size
    // dashes.
    const double pixelsPerUnit = std::sqrt(std::abs(total.determinant()));
    // The Frobenius norm is at least the largest stretch of the transform, so a text too small
    // under this bound is too small in every direction.
    const double normBound = std::sqrt(m11 * m11 + total.m12() * total.m12() + total.m21() * total.m21() + m22 * m22);
    std::vector<double> scaledPattern;
    QFont textFont = font();
    textFont.setPixelSize(1);
    p.setFont(textFont);
    const ViewItems &items = g.cache->items;
    const LinetypeTable &linetypes = g.cache->linetypes;
    // The grid finds what lies in the visible part; a view of (almost)
    // everything goes through the items in order.
    QRectF itemSpace = visibleSpace;
    if (g.clip)
        itemSpace = itemSpace.intersected(*g.clip);
    if (!identity)
        itemSpace = spaceOfItem.inverted().mapRect(itemSpace);
    // When the visible area covers most of the grid, the items are walked in order and the grid
    // query is skipped.
    const bool all = items.grid().coversMost(itemSpace);
    if (!all)
        items.grid().query(itemSpace, m_visibleItems);
    const size_t count = all ? items.size() : m_visibleItems.size();
    const QRectF vis = visibleSpace.normalized();
    // The bounds are widened by 1e-9, so items with a zero-width box lying on an edge are not
    // culled.
    const double vx0 = vis.left() - 1e-9, vy0 = vis.top() - 1e-9, vx1 = vis.right() + 1e-9,
                 vy1 = vis.bottom() + 1e-9;
    // With no group map and no rotation, a box can be culled and sized by comparing numbers alone.
    const bool quick = identity && axisAligned;
    const bool picking = m_pick && !m_pick->members.empty();
    // Solid lines of one colour are stroked together, a batch a colour.
    std::unordered_map<QRgb, std::vector<QLineF>> batches;
    const auto flush = [&](QRgb color, std::vector<QLineF> &lines) {
        if (lines.empty())
            return;
        pen.setColor(QColor::fromRgb(color));
        pen.setWidthF(1.0);
        pen.setStyle(Qt::SolidLine);
        p.setPen(pen);
        // flush has replaced the pen, so the next single item must set its own.
        penSet = false;
        p.drawLines(lines.data(), int(lines.size()));
        lines.clear();
    };
    const auto batch = [&](QRgb color) -> std::vector<QLineF> & {
        std::vector<QLineF> &lines = batches[color];
        // A batch that grows past 16384 lines is drawn and emptied first, which bounds its memory.
        if (lines.size() > 16384)
            flush(color, lines);
        return lines;
    };
    for (size_t k = 0; k < count; ++k) {
        const size_t i = all ? k : m_visibleItems[k];
        const ViewItems::Item &it = items.item(i);
        const LayerLook *own = look(it.layer);
        const LayerLook *top = it.topLayer == it.layer ? own : look(it.topLayer);
        // An item is skipped when its own layer is not visible or its top layer is frozen; the
        // viewport's frozen layers skip it too.
        if ((own && !own->visible) || (top && top->frozen))
            continue;
        if (!g.frozen.empty() && (g.frozen.count(it.layer) || g.frozen.count(it.topLayer)))
            continue;
        // Colour 256 takes the layer's colour, already faded when that layer is locked. Other
        // numbers use the table, faded when the item's own layer is locked.
        const QRgb rgb = it.color == 256 ? (own ? own->color : m_aci[7])
                                         : (own && own->locked ? m_aciFaded[it.color] : m_aci[it.color]);
        // Picked items bypass the quick path and the pixel shortcut, so they get the thick dashed
        // pen.
        const bool picked = picking && m_pick->members.count(it.entity);
        QSizeF onScreen;
        if (quick && !picked) {
            if (it.x1 < vx0 || it.x0 > vx1 || it.y1 < vy0 || it.y0 > vy1)
                continue;
            onScreen = QSizeF((double(it.x1) - it.x0) * sx, (double(it.y1) - it.y0) * sy);
            // Example: a box of 0.3 by 0.2 units at 2 pixels per unit is 0.6 by 0.4 pixels, so it
            // becomes one dot at its centre.
            if (onScreen.width() < 1 && onScreen.height() < 1) {
                ++m_painted;
                dots.dot(QPointF(m11 * (double(it.x0) + it.x1) / 2 + dx, m22 * (double(it.y0) + it.y1) / 2 + dy),
                         rgb);
                continue;
            }
        } else {
            const QRectF box(QPointF(it.x0, it.y0), QPointF(it.x1, it.y1));
            const QRectF b = identity ? box : spaceOfItem.mapRect(box);
            // A zero-size box is kept when its point lies in view, because intersects is false for
            // an empty rectangle.
            if (!b.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).intersects(visibleSpace)
                && !(b.width() == 0 && b.height() == 0 && visibleSpace.contains(b.topLeft())))
                continue;
            onScreen = axisAligned ? QSizeF(box.width() * sx, box.height() * sy) : total.mapRect(box).size();
        }
        const Primitive::Kind kind = it.kind;
        const std::span<const QPointF> pts =
            kind == Primitive::Kind::Polyline ? items.points(i) : std::span<const QPointF>();
        if (kind == Primitive::Kind::Polyline && pts.empty())
            continue;
        // Objects a few pixels large are set as pixels.
        if (!picked && kind != Primitive::Kind::Text && onScreen.width() < 8 && onScreen.height() < 8) {
            ++m_painted;
            // Without rotation the mapping is a scale and a shift.
            const auto map = [&](const QPointF &pt) {
                return axisAligned ? QPointF(m11 * pt.x() + dx, m22 * pt.y() + dy) : total.map(pt);
            };
            if (onScreen.width() < 1 && onScreen.height() < 1) {
                m_pixels.dot(map(QPointF((double(it.x0) + it.x1) / 2, (double(it.y0) + it.y1) / 2)), rgb);
            } else if (kind == Primitive::Kind::Polyline) {
                QPointF last = map(pts.front());
                const QPointF first = last;
                for (size_t j = 1; j < pts.size(); ++j) {
                    const QPointF next = map(pts[j]);
                    m_pixels.line(last, next, rgb);
                    last = next;
                }
                if (it.closed() || pts.size() == 1)
                    m_pixels.line(last, first, rgb);
            } else {
                // A few pixels across: a few segments are enough.
                const ViewItems::Arc &arc = items.arc(i);
                if (kind == Primitive::Kind::Circle) {
                    static const auto unit = [] {
                        std::array<QPointF, 13> u;
                        for (int j = 0; j <= 12; ++j)
                            u[size_t(j)] = QPointF(std::cos(j * M_PI / 6), std::sin(j * M_PI / 6));
                        return u;
                    }();
                    // Under 3 pixels a diamond is the circle, under 5 a hexagon.
                    const double across = std::max(onScreen.width(), onScreen.height());
                    // The 13-point table is a 12-gon closed by repeating its first point. A step
                    // of 3 draws 4 sides, the diamond; a step of 2 draws 6.
                    const size_t step = across < 3 ? 3 : across < 5 ? 2 : 1;
                    QPointF last = map(arc.center + unit[0] * arc.radius);
                    for (size_t j = step; j < unit.size(); j += step) {
                        const QPointF next = map(arc.center + unit[j] * arc.radius);
                        m_pixels.line(last, next, rgb);
                        last = next;
                    }
                } else {
                    const auto apts = arcPolyline(arc, false, 12);
                    for (size_t j = 1; j < apts.size(); ++j)
                        m_pixels.line(map(apts[j - 1]), map(apts[j]), rgb);
                }
            }
            continue;
        }
        ++m_painted;
        // Texts too small to read are left out before any pen is set or
        // trigonometry done (the norm bounds how much the transform can
        // stretch).
        if (kind == Primitive::Kind::Text && normBound * items.textPlace(i).height * 1.4 < 2.0)
            continue;
        // The dash pattern: ByLayer through the layer's linetype, read once
        // a frame and layer.
        const std::vector<double> *pattern = nullptr;
        if (!picked && kind != Primitive::Kind::Text) {
            const QString &linetype = items.linetype(i);
            const std::vector<double> *base = nullptr;
            // An empty linetype means by layer. The pattern is the linetype of the layer given by
            // linetypeLayer, looked up once per readLooks and kept in its look.
            if (linetype.isEmpty()) {
                const LayerId ll = items.linetypeLayer(i);
                if (ll != NoLayer && size_t(ll) < lookCount) {
                    LayerLook &l = m_looks[size_t(ll)];
                    if (!l.patternRead) {
                        l.patternRead = true;
                        l.pattern = d.layerExists(ll) ? linetypes.basePattern(d.layerLinetype(ll)) : nullptr;
                    }
                    base = l.pattern;
                }
            } else {
                base = linetypes.basePattern(linetype);
            }
            // Applies the item's linetype scale, using scaledPattern as storage. A null result is
            // drawn solid.
            pattern = linetypes.scaled(base, items.linetypeScale(i), scaledPattern);
        }
        // Solid lines and arcs go into their colour's batch.
        if (!picked && !pattern && kind == Primitive::Kind::Polyline
            && !(pts.size() == 2 && pts[0] == pts[1])) {
            std::vector<QLineF> &lines = batch(rgb);
            for (size_t j = 1; j < pts.size(); ++j)
                lines.emplace_back(pts[j - 1], pts[j]);
            if (it.closed() && pts.size() > 2)
                lines.emplace_back(pts.back(), pts.front());
            continue;
        }
        if (!picked && !pattern && kind == Primitive::Kind::Arc) {
            const auto apts = arcPolyline(items.arc(i), false);
            std::vector<QLineF> &lines = batch(rgb);
            for (size_t j = 1; j < apts.size(); ++j)
                lines.emplace_back(apts[j - 1], apts[j]);
            continue;
        }
        // The pen is changed only when the colour or the picked state differs from the pen last
        // set.
        if (!penSet || rgb != penColor || picked != penPicked) {
            pen.setColor(QColor::fromRgb(rgb));
            pen.setWidthF(picked ? 2.5 : 1.0);
            pen.setStyle(picked ? Qt::DashLine : Qt::SolidLine);
            p.setPen(pen);
            penColor = rgb;
            penPicked = picked;
            penSet = true;
        }
        switch (kind) {
        case Primitive::Kind::Polyline: {
            if (pts.size() == 2 && pts[0] == pts[1]) {
                p.drawPoint(pts[0]);
                break;
            }
            if (pattern) {
                drawDashed(p, std::vector<QPointF>(pts.begin(), pts.end()), it.closed(), *pattern, pixelsPerUnit);
                break;
            }
            if (it.closed())
                p.drawPolygon(pts.data(), int(pts.size()));
            else
                p.drawPolyline(pts.data(), int(pts.size()));
            break;
        }
        case Primitive::Kind::Circle: {
            const ViewItems::Arc &arc = items.arc(i);
            if (pattern)
                drawDashed(p, arcPolyline(arc, true), true, *pattern, pixelsPerUnit);
            else
                p.drawEllipse(arc.center, arc.radius, arc.radius);
            break;
        }
        case Primitive::Kind::Arc: {
            const auto apts = arcPolyline(items.arc(i), false);
            if (pattern)
                drawDashed(p, apts, false, *pattern, pixelsPerUnit);
            else
                p.drawPolyline(apts.data(), int(apts.size()));
            break;
        }
        case Primitive::Kind::Text: {
            const ViewItems::Text &text = items.text(i);
            const double a = text.rotation * M_PI / 180.0;
            // The baseline direction and the up vector are mapped separately, so their lengths
            // give the scale on screen under any rotation or flip.
            const QPointF origin = total.map(text.position);
            const QPointF dir = total.map(text.position + QPointF(std::cos(a), std::sin(a))) - origin;
            const QPointF up = total.map(text.position + QPointF(-std::sin(a), std::cos(a))) - origin;
            // The text height on screen times 1.4 becomes the font's pixel size. Texts over 4000
            // pixels are skipped, like those under 2.
            const double px = std::hypot(up.x(), up.y()) * text.height * 1.4;
            if (px < 2.0 || px > 4000)
                break;
            if (px < kSmallestText) {
                // Too small to read: a line of pixels through the middle of
                // where the text stands, as far as it reaches.
                const QPointF mid = origin + up * (text.height / 2);
                // The line runs 0.8 of the height times the width factor per character: a
                // 10-character text 2 high with factor 1 spans 16 units.
                m_pixels.line(mid, mid + dir * (text.height * text.widthFactor * 0.8 * text.text.size()), rgb);
                break;
            }
            // The font is set again only when the rounded pixel size changes.
            if (textFont.pixelSize() != std::max(1, static_cast<int>(px))) {
                textFont.setPixelSize(std::max(1, static_cast<int>(px)));
                p.setFont(textFont);
            }
            p.save();
            // The text is drawn in widget pixels from the mapped origin, turned to the mapped
            // baseline, so the view's y flip does not mirror it.
            p.resetTransform();
            p.translate(origin);
            p.rotate(std::atan2(dir.y(), dir.x()) * 180.0 / M_PI);
            p.scale(text.widthFactor, 1.0);
            p.drawText(QPointF(0, 0), text.text);
            p.restore();
            break;
        }
        }
    }
    // The batches are drawn after all single items, so within a group the solid lines lie over
    // dashed lines and texts.
    for (auto &[color, lines] : batches)
        flush(color, lines);
    dots.end();
    // Only the touched part of the pixel layer is copied, with the painter back in widget pixels.
    if (const QRect touched = m_pixels.touched(); !touched.isEmpty()) {
        p.resetTransform();
        p.drawImage(touched.topLeft(), m_pixels.image(), touched);
    }
    p.restore();
}

void DrawingView::wheelEvent(QWheelEvent *event)
{
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    // One notch of 120 units zooms by 1.2, two notches by 1.44, and one notch back by 1/1.2.
    const double f = std::pow(1.2, steps);
    // A view that was only fitted automatically is not saved for zoom previous.
    if (!m_autoFit)
        rememberView();
    const QPointF at = event->position();
    // Zoom about the point under the cursor.
    m_view = m_view * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(f, f)
             * QTransform::fromTranslate(at.x(), at.y());
    m_viewSet = true;
    m_autoFit = false;
    update();
}

void DrawingView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panRemembered = false;
        m_panStart = event->pos();
        return;
    }
    if (!picking())
        return;
    if (event->button() == Qt::RightButton) {
        // A right click ends the pick as accepted, keeping what was picked so far.
        endPick(false);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A click on an object adds it once, and picked keeps the click order. A click on nothing
        // starts a rubber band instead.
        const EntityId e = entityAt(event->position());
        if (e != NoEntity) {
            if (m_pick->members.insert(e).second)
                m_pick->picked.push_back(e);
            update();
            return;
        }
        m_pick->dragStart = event->pos();
        m_pick->dragNow = event->pos();
    }
}

void DrawingView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const QPoint delta = event->pos() - m_panStart;
        m_panStart = event->pos();
        // The view is saved once per drag, at the first move, so a whole pan is one step back.
        if (!m_panRemembered) {
            rememberView();
            m_panRemembered = true;
        }
        m_view = m_view * QTransform::fromTranslate(delta.x(), delta.y());
        m_viewSet = true;
        m_autoFit = false;
        update();
        return;
    }
    if (m_pick && m_pick->dragStart) {
        m_pick->dragNow = event->pos();
        update();
    }
    if (m_drawing)
        emit cursorMoved(spacePoint(event->position()));
}

void DrawingView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = false;
        return;
    }
    if (m_pick && m_pick->dragStart && event->button() == Qt::LeftButton) {
        const QRect band = QRect(*m_pick->dragStart, event->pos()).normalized();
        const bool crossing = event->pos().x() < m_pick->dragStart->x();
        m_pick->dragStart.reset();
        // A band no larger than 2 pixels either way counts as a click on nothing and adds no
        // objects.
        if (band.width() > 2 || band.height() > 2) {
            const QRectF spaceRect = m_view.inverted().mapRect(QRectF(band));
            for (EntityId e : entitiesIn(spaceRect, crossing))
                if (m_pick->members.insert(e).second)
                    m_pick->picked.push_back(e);
        }
        update();
    }
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_drawing && event->button() == Qt::MiddleButton) {
        m_panning = false;
        zoomExtents();
        // fit leaves m_autoFit as it was, so it is cleared here and the view no longer follows
        // resizes.
        m_autoFit = false;
        return;
    }
    if (!m_drawing || m_drawing->activeLayout() == 0 || event->button() != Qt::LeftButton)
        return;
    const QPointF at = m_view.inverted().map(event->position());
    EntityId hit = NoEntity;
    // Where viewports overlap, the last one listed that contains the point wins. A click outside
    // all of them leaves no viewport active.
    for (const ViewportInfo &vp : m_drawing->drawing().viewports(m_drawing->activeLayout())) {
        if (vp.id == 1 || !vp.on)
            continue;
        const QRectF r(vp.center.x - vp.width / 2, vp.center.y - vp.height / 2, vp.width, vp.height);
        if (r.contains(at))
            hit = vp.entity;
    }
    m_drawing->setActiveViewport(hit);
    update();
}

EntityId DrawingView::entityAt(const QPointF &widgetPos)
{
    if (!m_drawing)
        return NoEntity;
    // The nearest object within the tolerance over all pickable groups; because the comparison is
    // <=, a tie goes to the item met later.
    EntityId best = NoEntity;
    double bestDistance = kPickTolerance;
    const Drawing &d = m_drawing->drawing();
    for (const Group &g : readyGroups()) {
        if (!g.pickable)
            continue;
        const QTransform total = g.toSpace * m_view;
        bool invertible = false;
        const QTransform inv = total.inverted(&invertible);
        if (!invertible)
            continue;
        const QPointF at = inv.map(widgetPos);
        // The number of space units per widget pixel along x, used to convert the tolerance and
        // the distances.
        const double perPixel = QLineF(inv.map(QPointF(0, 0)), inv.map(QPointF(1, 0))).length();
        const double tol = kPickTolerance * perPixel;
        const ViewItems &items = g.cache->items;
        std::vector<std::uint32_t> near;
        items.grid().query(QRectF(at - QPointF(tol, tol), at + QPointF(tol, tol)), near);
        for (const std::uint32_t i : near) {
            const ViewItems::Item &item = items.item(i);
            if (!QRectF(QPointF(item.x0, item.y0), QPointF(item.x1, item.y1)).adjusted(-tol, -tol, tol, tol).contains(at))
                continue;
            if (!layerVisible(d, item.layer) || g.frozen.count(item.layer))
                continue;
            const double dist = distanceTo(items.primitive(i), at) / perPixel;
            if (dist <= bestDistance) {
                bestDistance = dist;
                best = item.entity;
            }
        }
    }
    return best;
}

std::vector<EntityId> DrawingView::entitiesIn(const QRectF &spaceRect, bool crossing)
{
    // An object is taken by a window when all its parts lie inside, by a
    // crossing when any part touches it.
    if (!m_drawing)
        return {};
    // An object drawn as several items, in one group or several, is decided over all of them: a
    // window needs every item inside, a crossing needs any item touching.
    std::unordered_map<EntityId, bool> state; // entity -> still all inside
    std::vector<EntityId> order;
    const Drawing &d = m_drawing->drawing();
    for (const Group &g : readyGroups()) {
        if (!g.pickable)
            continue;
        const ViewItems &items = g.cache->items;
        for (size_t i = 0; i < items.size(); ++i) {
            const ViewItems::Item &item = items.item(i);
            if (!layerVisible(d, item.layer) || g.frozen.count(item.layer))
                continue;
            const QRectF b = g.toSpace.mapRect(items.box(i));
            const bool inside = spaceRect.contains(b);
            const bool touches = inside || spaceRect.intersects(b)
                                 || (b.width() == 0 && b.height() == 0 && spaceRect.contains(b.topLeft()));
            auto it = state.find(item.entity);
            if (it == state.end()) {
                order.push_back(item.entity);
                state[item.entity] = crossing ? touches : inside;
            } else if (crossing) {
                it->second = it->second || touches;
            } else {
                it->second = it->second && inside;
            }
        }
    }
    // The result keeps the order in which objects were first met.
    std::vector<EntityId> out;
    for (EntityId e : order)
        if (state[e])
            out.push_back(e);
    return out;
}

PickAnswer DrawingView::runPick()
{
    PickAnswer answer;
    // A second call while a pick runs returns cancelled at once.
    if (!m_drawing || m_pick) {
        answer.cancelled = true;
        return answer;
    }
    QEventLoop loop;
    m_pick.emplace();
    m_pick->loop = &loop;
    update();
    // The mouse handlers add objects to m_pick until endPick quits this loop.
    loop.exec();
    // The pick is moved out before it is reset. Handles are looked up only while the drawing is
    // still open.
    const Pick pick = std::move(*m_pick);
    m_pick.reset();
    update();
    answer.cancelled = pick.cancelled;
    if (!pick.cancelled && m_drawing && m_host.find(m_drawing))
        for (EntityId e : pick.picked)
            answer.handles << m_drawing->drawing().entityHandle(e);
    return answer;
}

void DrawingView::endPick(bool cancelled)
{
    // Calls after the first change nothing, so the first verdict stands.
    if (!m_pick || m_pick->ended)
        return;
    m_pick->cancelled = cancelled;
    m_pick->ended = true;
    if (m_pick->loop)
        m_pick->loop->quit();
}

} // namespace host
