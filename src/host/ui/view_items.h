// The flat pieces of one space as the view keeps them: a small record a
// piece for what every frame looks at (box, layers, colour), the points,
// arcs and texts in lists of their own, and the grid over the boxes.  A
// million objects take a few dozen bytes each and no allocation each.
#pragma once

#include "host/flatten.h"
#include "host/ui/view_raster.h"

#include <QPolygonF>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <cstdint>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace host {

// An allocator whose vectors grow without writing their new elements (of a
// type that needs no writing): records made on two threads are written
// once, where they go, into room made for them beforehand.
template <class T>
struct UnwrittenRoom : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnwrittenRoom<U>;
    };
    UnwrittenRoom() = default;
    template <class U>
    UnwrittenRoom(const UnwrittenRoom<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... A>
    void construct(U *p, A &&...a)
    {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};

// (Whole cache lines each: the threads that make pieces at once each fill
// one, and what they write must not share a line.)
class alignas(64) ViewItems : public FlatSink {
public:
    // What a frame reads of every piece.  The box is rounded outwards to
    // floats, so it holds the piece.
    struct Item {
        float x0, y0, x1, y1;
        LayerId layer;
        LayerId topLayer;
        EntityId entity;
        std::int16_t color; // 1..256 (256: the layer's)
        Primitive::Kind kind;
        // kClosed; kStyled: drawn in a linetype of its own or through
        // another layer's (see linetype()), the rare case, kept aside.
        std::uint8_t flags;
        static constexpr std::uint8_t kClosed = 1, kStyled = 2;
        bool closed() const { return flags & kClosed; }
        bool styled() const { return flags & kStyled; }
    };
    static_assert(sizeof(Item) == 32);
    struct Arc {
        QPointF center;
        double radius, startAngle, endAngle;
    };
    // A text as the pieces keep it; its characters lie in a list of all
    // the texts' (text() gives it whole).
    struct TextPlace {
        QPointF position;
        double height, rotation, widthFactor;
        std::uint32_t at, length; // its characters
    };
    // A text with its characters, which are the pieces' own: the string
    // (and any copy of it) reads them where they lie, so it is valid while
    // the pieces are unchanged; one kept longer is made of its characters
    // (as primitive() does).
    struct Text {
        QPointF position;
        double height, rotation, widthFactor;
        QString text;
    };

    void clear();
    void reserve(size_t items);
    // Room in every list for `share` objects like the `objects` made so far.
    void expect(size_t objects, size_t share);
    size_t size() const { return m_items.size(); }
    const std::vector<Item, UnwrittenRoom<Item>> &items() const { return m_items; }
    const Item &item(size_t i) const { return m_items[i]; }

    // The points of a polyline piece.
    std::span<const QPointF> points(size_t i) const
    {
        const Extra &x = m_extra[i];
        return {listAt(m_points, &Lists::points, x.first), x.count};
    }
    const Arc &arc(size_t i) const { return *listAt(m_arcs, &Lists::arcs, m_extra[i].first); }
    const TextPlace &textPlace(size_t i) const { return *listAt(m_texts, &Lists::texts, m_extra[i].first); }
    Text text(size_t i) const
    {
        const TextPlace &t = textPlace(i);
        const char16_t *chars = listAt(m_chars, &Lists::chars, m_extra[i].first & ~kPlaceMask);
        return {t.position, t.height, t.rotation, t.widthFactor,
                QString::fromRawData(reinterpret_cast<const QChar *>(chars + t.at), qsizetype(t.length))};
    }
    // The linetype (empty: ByLayer through linetypeLayer) and its scale.
    const QString &linetype(size_t i) const
    {
        static const QString byLayer;
        return m_items[i].styled() ? m_styles[styled(i).style].linetype : byLayer;
    }
    double linetypeScale(size_t i) const { return m_items[i].styled() ? m_styles[styled(i).style].scale : 1.0; }
    LayerId linetypeLayer(size_t i) const
    {
        return m_items[i].styled() ? styled(i).linetypeLayer : m_items[i].layer;
    }

    // The piece as a primitive, and its exact box (texts approximated as
    // BoundsBuilder does).
    Primitive primitive(size_t i) const;
    QRectF box(size_t i) const;

    // Builds the grid over the boxes once every piece is in.
    void finish();
    // The exact box of all pieces of one layer whose object lies on one
    // (top) layer, for each such pair there is, in the order the pairs first
    // come: what is drawn of the layers shown, kept as the pieces come (so
    // found without going through them).
    struct LayerBox {
        LayerId layer = NoLayer;
        LayerId topLayer = NoLayer;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    const std::vector<LayerBox> &layerBoxes() const { return m_layerBoxes; }

    // The pieces of the objects in their order, made on `threads` threads
    // (0: as many as pay for the drawing's size, up to four; each reads a
    // run of objects, the runs are joined in order), with the grid.  Nothing
    // may change the drawing meanwhile (see PieceBuild).  When *stop turns
    // true the threads end early and false is returned, the pieces left
    // incomplete; so too, on one thread, once more than maxPieces are made.
    // With `rest`, what the other threads made and is no longer needed is
    // left there to be freed later, off the way to the first frame.
    bool build(const Drawing &drawing, const std::vector<EntityId> &entities, unsigned threads = 0,
               const std::atomic<bool> *stop = nullptr, size_t maxPieces = SIZE_MAX, bool withGrid = true,
               std::vector<ViewItems> *rest = nullptr);
    // What a grid over the pieces is made of, and the grid made of it
    // (beside whoever reads the pieces meanwhile, which stay where they are
    // while nothing changes them); setGrid() puts it in.  Without a grid a
    // query finds only the large pieces and every part of the space is
    // "most" of it.
    struct GridInput {
        const Item *items = nullptr;
        size_t count = 0;
        std::optional<QRectF> extent;
    };
    GridInput gridInput() const;
    // (Once *stop turns true, ends within a block of items and gives an
    // empty grid.)
    static ItemGrid makeGrid(const GridInput &input, bool twoThreads = true, const std::atomic<bool> *stop = nullptr);
    void setGrid(ItemGrid &&grid) { m_grid = std::move(grid); }
    const ItemGrid &grid() const { return m_grid; }

    // FlatSink
    void polyline(const ItemLook &look, const QPointF *points, size_t count, bool closed) override;
    void arc(const ItemLook &look, QPointF center, double radius, double startAngle, double endAngle,
             bool full) override;
    void text(const ItemLook &look, QPointF position, double height, double rotation, double widthFactor,
              const QString &text) override;

private:
    struct Extra {
        std::uint32_t first; // into m_points, m_arcs or m_texts
        std::uint32_t count; // points of a polyline
    };
    // The linetype of a styled piece, by the piece's place.
    struct Styled {
        std::uint32_t piece = 0;
        std::uint32_t style = 0; // into m_styles
        LayerId linetypeLayer = NoLayer;
    };
    const Styled &styled(size_t i) const
    {
        return *std::lower_bound(m_styled.begin(), m_styled.end(), std::uint32_t(i),
                                 [](const Styled &s, std::uint32_t piece) { return s.piece < piece; });
    }
    // The points, arcs and texts another thread made, kept where they were
    // made: a piece's index into them is then the list's number (from 1) in
    // its top bits, and its place in that list.  With no such lists an
    // index is the place in this one's own.
    struct Lists {
        std::vector<QPointF> points;
        std::vector<Arc> arcs;
        std::vector<TextPlace> texts;
        std::vector<char16_t> chars;
    };
    static constexpr unsigned kListShift = 30;
    static constexpr std::uint32_t kPlaceMask = (std::uint32_t(1) << kListShift) - 1;
    template <class T>
    const T *listAt(const std::vector<T> &own, std::vector<T> Lists::*list, std::uint32_t first) const
    {
        if (m_taken.empty())
            return own.data() + first;
        const std::uint32_t k = first >> kListShift;
        return (k == 0 ? own : m_taken[k - 1].*list).data() + (first & kPlaceMask);
    }
    struct Style {
        QString linetype;
        double scale = 1;
    };
    // The union of the finite float boxes, as the grid spans them.
    struct Extent {
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    // Where a run of pieces begins (or ends) in the lists.
    struct Mark {
        size_t items = 0, points = 0, arcs = 0, texts = 0;
    };
    Mark mark() const { return {m_items.size(), m_points.size(), m_arcs.size(), m_texts.size()}; }
    // The pieces of another from one mark to another, appended in two
    // halves that may run at once on two threads: the lists the records
    // point into (the texts taken), and the records, given where that run
    // of the lists will begin here.  Or, with `list` (1 and up), the records
    // alone, pointing into the other's lists kept as m_taken[list - 1].
    // Their layer pairs are noted in order; mergeBoxes(other) adds the boxes
    // once every run of it is in.
    void appendLists(ViewItems &other, const Mark &from, const Mark &to);
    void appendRecords(const ViewItems &other, const Mark &from, const Mark &to, const Mark &at,
                       std::uint32_t list = 0);
    // The two halves of appendRecords, which may run at once on two
    // threads: the records (and the order of their layer pairs), and what
    // else each keeps, given the other's linetypes as numbered here
    // (stylesOf, which numbers those not here yet).
    void appendItems(const ViewItems &other, const Mark &from, const Mark &to);
    void appendExtras(const ViewItems &other, const Mark &from, const Mark &to, const Mark &at,
                      std::uint32_t list, const std::vector<std::uint32_t> &styles);
    std::vector<std::uint32_t> stylesOf(const ViewItems &other);
    // (Their boxes taken in `order` where given.)
    void mergeBoxes(const ViewItems &other, const std::uint32_t *order = nullptr);
    // The boxes of another that made its runs last first, in the order
    // their pairs first come in its pieces put in order (see m_boxFirst).
    void mergeBoxesInRunOrder(const ViewItems &other);
    // build() on two threads.
    template <class Stopped, class FlattenRun>
    bool buildOnTwo(const Drawing &drawing, const std::vector<EntityId> &entities, const Stopped &stopped,
                    const FlattenRun &flattenRun, bool withGrid, std::vector<ViewItems> *rest);
    void push(const ItemLook &look, Primitive::Kind kind, bool closed, const QRectF &box, Extra extra);
    LayerBox &layerBox(LayerId layer, LayerId topLayer);
    void buildGrid();
    std::uint32_t styleOf(const ItemLook &look);

    std::vector<Item, UnwrittenRoom<Item>> m_items;
    std::vector<Extra, UnwrittenRoom<Extra>> m_extra;
    std::vector<Styled> m_styled; // in the order of their pieces
    std::vector<QPointF> m_points;
    std::vector<Arc> m_arcs;
    std::vector<TextPlace> m_texts;
    std::vector<char16_t> m_chars; // of the texts
    std::vector<Lists> m_taken;
    std::vector<Style> m_styles;
    std::map<std::pair<QString, double>, std::uint32_t> m_styleIndex;
    std::uint32_t m_lastStyle = 0;
    ItemGrid m_grid;
    std::vector<LayerBox> m_layerBoxes;
    Extent m_extent;
    // Where a pair's box lies in m_layerBoxes: pieces on their object's own
    // layer, the usual case, by the layer's number; other pairs by both.
    std::vector<std::int32_t> m_ownBox;
    std::unordered_map<std::uint64_t, std::uint32_t> m_pairBox;
    std::uint64_t m_lastPair = ~std::uint64_t(0);
    std::uint32_t m_lastBox = 0;
    // For one that makes runs of pieces last run first, by box: the run in
    // which its pair came in the latest run begun (that is the first run
    // in file order) and its order among the pairs new to that run, so that
    // the boxes can be put in the order the pairs first come without going
    // through the pieces again.  Kept only while m_runs is set.
    bool m_runs = false;
    std::uint32_t m_run = 0, m_runOrder = 0;
    std::vector<std::uint64_t> m_boxFirst;
    void beginRun(std::uint32_t run)
    {
        m_run = run;
        m_runOrder = 0;
        m_lastPair = ~std::uint64_t(0); // the first piece of the run notes its pair
    }
};

// The pieces of a space made beside the GUI thread, and then the grid over
// them.  The drawing is only read meanwhile; whoever changes it must call
// stop() first (the view does so through Drawing::setBeforeChange), which
// returns once no thread reads any more, or know that the pieces are done():
// then the drawing is read no more, and the grid, which reads only the
// pieces, may go on being made.  The pieces may be taken (swapped out of
// items()) once done(): the grid is made over them where they then are, so
// they must stay unchanged until gridDone() (or stop()).
class PieceBuild {
public:
    // Starts at once, on the objects entities() gives (asked on the
    // building thread); whenDone is called on the building thread once
    // every piece is made, whenGridDone once the grid is too (neither when
    // stopped before).
    PieceBuild(const Drawing &drawing, std::function<std::vector<EntityId>()> entities, unsigned threads,
               std::function<void()> whenDone, std::function<void()> whenGridDone = {});
    ~PieceBuild(); // stops
    PieceBuild(const PieceBuild &) = delete;
    PieceBuild &operator=(const PieceBuild &) = delete;

    // Asks the threads to end and waits for them (a grid being made is
    // left within a block of pieces, and not made).
    void stop();
    // Waits until every piece is made (or the build was stopped).
    void wait();
    // Every piece is made: items() holds them (until taken).
    bool done() const { return m_done.load(std::memory_order_acquire); }
    ViewItems &items() { return m_items; }
    // The grid over them is made too: grid() holds it.
    bool gridDone() const { return m_gridDone.load(std::memory_order_acquire); }
    ItemGrid &grid() { return m_grid; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_gridDone{false};
    ViewItems m_items;
    ItemGrid m_grid;
    std::thread m_thread;
};

// Points along a circle or an arc, a segment each 5 degrees (at least 8),
// or at most maxSegments.
std::vector<QPointF> arcPolyline(const ViewItems::Arc &arc, bool full, int maxSegments = 1 << 30);

} // namespace host
