#include "host/ui/view_items.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <limits>
#include <numeric>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace host {

namespace {

// A float no larger (lo) or no smaller (hi) than v.
float floatBelow(double v)
{
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float floatAbove(double v)
{
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The box BoundsBuilder gives a text, reckoned the same way without making
// a primitive of it.
QRectF textBox(const ViewItems::TextPlace &t)
{
    const double len = t.height * t.widthFactor * 0.8 * double(t.length);
    const double a = t.rotation * M_PI / 180.0;
    const double c = a == 0 ? 1.0 : std::cos(a), s = a == 0 ? 0.0 : std::sin(a);
    const QPointF dir(c, s);
    const QPointF up(-s, c);
    BoundsBuilder b;
    b.add(t.position);
    b.add(t.position + dir * len);
    b.add(t.position + up * t.height);
    b.add(t.position + dir * len + up * t.height);
    return b.rect();
}

// Gives this thread, and the threads it starts from now on, a lower
// priority than the process's others: the window and the program stay
// quick while pieces are made, which use what time the others leave.
void yieldToOtherThreads()
{
#ifdef __linux__
    ::setpriority(PRIO_PROCESS, ::gettid(), 5);
#endif
}

} // namespace

std::vector<QPointF> arcPolyline(const ViewItems::Arc &arc, bool full, int maxSegments)
{
    std::vector<QPointF> pts;
    double sweep = full ? 360 : arc.endAngle - arc.startAngle;
    while (sweep <= 0)
        sweep += 360;
    const int n = std::min(maxSegments, std::max(8, static_cast<int>(std::ceil(sweep / 5.0))));
    pts.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = (arc.startAngle + sweep * i / n) * M_PI / 180.0;
        pts.emplace_back(arc.center.x() + arc.radius * std::cos(a), arc.center.y() + arc.radius * std::sin(a));
    }
    return pts;
}

void ViewItems::clear()
{
    m_items.clear();
    m_extra.clear();
    m_styled.clear();
    m_points.clear();
    m_arcs.clear();
    m_texts.clear();
    m_chars.clear();
    m_taken.clear();
    m_styles.assign(1, Style());
    m_styleIndex.clear();
    m_lastStyle = 0;
    m_grid.clear();
    m_layerBoxes.clear();
    m_boxFirst.clear();
    m_extent = Extent();
    m_ownBox.clear();
    m_pairBox.clear();
    m_lastPair = ~std::uint64_t(0);
    m_lastBox = 0;
}

void ViewItems::reserve(size_t items)
{
    m_items.reserve(items);
    m_extra.reserve(items);
    m_points.reserve(items * 2);
}

void ViewItems::expect(size_t objects, size_t share)
{
    if (objects == 0 || share <= objects)
        return;
    // As much again as the objects so far made for each of the rest, and
    // an eighth more.
    const auto room = [&](auto &list) {
        const double each = double(list.size()) / double(objects);
        const size_t want = list.size() + size_t(each * double(share - objects) * 1.125);
        if (want > list.capacity())
            list.reserve(want);
    };
    room(m_items);
    room(m_extra);
    room(m_points);
    room(m_arcs);
    room(m_texts);
    room(m_chars);
}

std::uint32_t ViewItems::styleOf(const ItemLook &look)
{
    const QString empty;
    const QString &name = look.linetype ? *look.linetype : empty;
    const double scale = look.linetypeScale;
    if (m_styles.empty())
        m_styles.assign(1, Style());
    if (name.isEmpty() && scale == 1)
        return 0;
    const Style &last = m_styles[m_lastStyle];
    if (last.scale == scale && last.linetype == name)
        return m_lastStyle;
    auto it = m_styleIndex.find({name, scale});
    if (it == m_styleIndex.end()) {
        it = m_styleIndex.emplace(std::make_pair(name, scale), std::uint32_t(m_styles.size())).first;
        m_styles.push_back({name, scale});
    }
    m_lastStyle = it->second;
    return m_lastStyle;
}

void ViewItems::push(const ItemLook &look, Primitive::Kind kind, bool closed, const QRectF &box, Extra extra)
{
    Item item;
    item.x0 = floatBelow(box.left());
    item.y0 = floatBelow(box.top());
    item.x1 = floatAbove(box.right());
    item.y1 = floatAbove(box.bottom());
    item.layer = look.layer;
    item.topLayer = look.topLayer;
    item.entity = look.entity;
    item.color = std::int16_t(look.color);
    item.kind = kind;
    const std::uint32_t style = styleOf(look);
    const bool styled = style != 0 || look.linetypeLayer != look.layer;
    // (Set whole: a field of bits would be read before it is written, and
    // a fresh page read first is faulted in twice.)
    item.flags = std::uint8_t((closed ? Item::kClosed : 0) | (styled ? Item::kStyled : 0));
    if (styled)
        m_styled.push_back({std::uint32_t(m_items.size()), style, look.linetypeLayer});
    m_items.push_back(item);
    m_extra.push_back(extra);
    if (!std::isfinite(item.x0) || !std::isfinite(item.y0) || !std::isfinite(item.x1) || !std::isfinite(item.y1))
        return; // left to the grid's list of large items, in no layer's box
    double x0 = item.x0, y0 = item.y0, x1 = item.x1, y1 = item.y1;
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    Extent &e = m_extent;
    if (!e.any) {
        e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1;
        e.any = true;
    } else {
        e.x0 = std::min(e.x0, x0), e.y0 = std::min(e.y0, y0);
        e.x1 = std::max(e.x1, x1), e.y1 = std::max(e.y1, y1);
    }
    LayerBox &b = layerBox(look.layer, look.topLayer);
    b.x0 = std::min(b.x0, box.left()), b.y0 = std::min(b.y0, box.top());
    b.x1 = std::max(b.x1, box.right()), b.y1 = std::max(b.y1, box.bottom());
}

ViewItems::LayerBox &ViewItems::layerBox(LayerId layer, LayerId topLayer)
{
    const std::uint64_t key = (std::uint64_t(std::uint32_t(layer)) << 32) | std::uint32_t(topLayer);
    if (key == m_lastPair)
        return m_layerBoxes[m_lastBox];
    const bool own = layer == topLayer && layer >= 0 && layer < (1 << 24);
    std::uint32_t at = 0;
    if (own && size_t(layer) < m_ownBox.size() && m_ownBox[size_t(layer)] >= 0) {
        at = std::uint32_t(m_ownBox[size_t(layer)]);
    } else if (auto it = own ? m_pairBox.end() : m_pairBox.find(key); it != m_pairBox.end()) {
        at = it->second;
    } else {
        at = std::uint32_t(m_layerBoxes.size());
        if (own) {
            if (size_t(layer) >= m_ownBox.size())
                m_ownBox.resize(size_t(layer) + 1, -1);
            m_ownBox[size_t(layer)] = std::int32_t(at);
        } else {
            m_pairBox.emplace(key, at);
        }
        LayerBox b;
        b.layer = layer;
        b.topLayer = topLayer;
        b.x0 = b.y0 = std::numeric_limits<double>::infinity();
        b.x1 = b.y1 = -std::numeric_limits<double>::infinity();
        m_layerBoxes.push_back(b);
        if (m_runs)
            m_boxFirst.push_back(~std::uint64_t(0));
    }
    if (m_runs) {
        const std::uint64_t run = std::uint64_t(m_run) << 32;
        if ((m_boxFirst[at] & ~std::uint64_t(0xffffffffu)) != run)
            m_boxFirst[at] = run | m_runOrder++;
    }
    m_lastPair = key;
    m_lastBox = at;
    return m_layerBoxes[at];
}

void ViewItems::polyline(const ItemLook &look, const QPointF *points, size_t count, bool closed)
{
    // The box of the finite points (none: not finite, left to the grid's
    // list of large items and never drawn as a pixel).
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double x = points[i].x(), y = points[i].y();
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        } else {
            x0 = std::min(x0, x), x1 = std::max(x1, x);
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    const QRectF box = any ? QRectF(QPointF(x0, y0), QPointF(x1, y1))
                           : QRectF(QPointF(std::numeric_limits<double>::quiet_NaN(), 0), QSizeF(0, 0));
    const Extra extra{std::uint32_t(m_points.size()), std::uint32_t(count)};
    m_points.insert(m_points.end(), points, points + count);
    push(look, Primitive::Kind::Polyline, closed, box, extra);
}

void ViewItems::arc(const ItemLook &look, QPointF center, double radius, double startAngle, double endAngle,
                    bool full)
{
    const Extra extra{std::uint32_t(m_arcs.size()), 0};
    m_arcs.push_back({center, radius, startAngle, endAngle});
    const QRectF box(center - QPointF(radius, radius), center + QPointF(radius, radius));
    push(look, full ? Primitive::Kind::Circle : Primitive::Kind::Arc, false, box, extra);
}

void ViewItems::text(const ItemLook &look, QPointF position, double height, double rotation, double widthFactor,
                     const QString &text)
{
    const Extra extra{std::uint32_t(m_texts.size()), 0};
    const auto *chars = reinterpret_cast<const char16_t *>(text.constData());
    m_texts.push_back({position, height, rotation, widthFactor, std::uint32_t(m_chars.size()),
                       std::uint32_t(text.size())});
    m_chars.insert(m_chars.end(), chars, chars + text.size());
    push(look, Primitive::Kind::Text, false, textBox(m_texts.back()), extra);
}

Primitive ViewItems::primitive(size_t i) const
{
    Primitive p;
    const Item &item = m_items[i];
    p.kind = item.kind;
    p.closed = item.closed();
    switch (item.kind) {
    case Primitive::Kind::Polyline: {
        const auto pts = points(i);
        p.points.assign(pts.begin(), pts.end());
        break;
    }
    case Primitive::Kind::Circle:
    case Primitive::Kind::Arc: {
        const Arc &a = arc(i);
        p.center = a.center;
        p.radius = a.radius;
        p.startAngle = a.startAngle;
        p.endAngle = a.endAngle;
        break;
    }
    case Primitive::Kind::Text: {
        const Text t = text(i);
        p.position = t.position;
        p.height = t.height;
        p.rotation = t.rotation;
        p.widthFactor = t.widthFactor;
        p.text = QString(t.text.constData(), t.text.size()); // its own copy
        break;
    }
    }
    return p;
}

QRectF ViewItems::box(size_t i) const
{
    const Item &item = m_items[i];
    switch (item.kind) {
    case Primitive::Kind::Polyline: {
        BoundsBuilder b;
        for (const QPointF &pt : points(i))
            b.add(pt);
        return b.rect();
    }
    case Primitive::Kind::Circle:
    case Primitive::Kind::Arc: {
        const Arc &a = arc(i);
        return QRectF(a.center - QPointF(a.radius, a.radius), a.center + QPointF(a.radius, a.radius));
    }
    case Primitive::Kind::Text:
        return textBox(textPlace(i));
    }
    return QRectF();
}

bool ViewItems::build(const Drawing &drawing, const std::vector<EntityId> &entities, unsigned threads,
                      const std::atomic<bool> *stop, size_t maxPieces, bool withGrid, std::vector<ViewItems> *rest)
{
    clear();
    if (threads == 0) {
        // A few objects are not worth a thread; some thousands may be, when
        // their blocks make many pieces each (two threads share the work as
        // it comes).
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        threads = unsigned(std::clamp<size_t>(entities.size() / 1024, 1, threads));
    }
    threads = unsigned(std::clamp<size_t>(entities.size(), 1, threads));
    const size_t per = (entities.size() + threads - 1) / threads;
    std::atomic<bool> tooMany{false};
    const auto stopped = [&] {
        return (stop && stop->load(std::memory_order_relaxed)) || tooMany.load(std::memory_order_relaxed);
    };
    // Flattens entities[from, to) into `into`; false once stopped.  Once a
    // thread's first objects show what its objects make, its lists get the
    // room of its share of them, so they fill without being moved (every
    // move touching fresh memory, a good part of the cost of pieces).
    const size_t share = (entities.size() + threads - 1) / threads;
    const size_t sample = std::min<size_t>(4096, share / 4);
    const auto flattenRun = [&](Flattener &flattener, ViewItems &into, size_t from, size_t to, size_t &done) {
        for (size_t i = from; i < to; ++i) {
            // A stop is noticed within a few hundred objects.
            if ((i & 255) == 0 && stopped())
                return false;
            flattener.flatten(entities[i], into);
            if (++done == sample)
                into.expect(done, share);
            if (into.size() > maxPieces) {
                tooMany.store(true, std::memory_order_relaxed);
                return false;
            }
        }
        return true;
    };
    // This thread's lists get the room of all objects at once: the others'
    // pieces are appended without moving what it made.
    reserve(entities.size());
    // The runs of pieces made beside this thread, in the order they go
    // after its own.
    struct Run {
        ViewItems *from;
        Mark begin, end;
    };
    std::vector<Run> runs;
    std::vector<ViewItems> parts;
    if (threads == 1) {
        Flattener flattener(drawing);
        size_t done = 0;
        flattenRun(flattener, *this, 0, entities.size(), done);
    } else if (threads == 2 && entities.size() < (size_t(1) << 31)) {
        return buildOnTwo(drawing, entities, stopped, flattenRun, withGrid, rest);
    } else {
        // This thread reads the first run, the others the rest.
        parts.resize(threads - 1);
        std::vector<std::thread> workers;
        workers.reserve(parts.size());
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back([&, t] {
                ViewItems &into = parts[t - 1];
                const size_t from = std::min(entities.size(), t * per);
                const size_t to = std::min(entities.size(), (t + 1) * per);
                into.reserve(to - from);
                Flattener flattener(drawing);
                size_t done = 0;
                flattenRun(flattener, into, from, to, done);
            });
        Flattener flattener(drawing);
        size_t done = 0;
        flattenRun(flattener, *this, 0, std::min(entities.size(), per), done);
        for (std::thread &w : workers)
            w.join();
        for (ViewItems &part : parts)
            runs.push_back({&part, Mark(), part.mark()});
    }
    if (stopped())
        return false;
    // The others' lists are kept where they were made, and only their
    // records follow this thread's, each pointing into its thread's lists
    // (unless some list is too long to number so).
    const auto numbered = [](const Mark &m) {
        return m.points <= kPlaceMask && m.arcs <= kPlaceMask && m.texts <= kPlaceMask;
    };
    bool keepLists = !parts.empty() && numbered(mark());
    for (const ViewItems &part : parts)
        keepLists = keepLists && numbered(part.mark());
    if (keepLists) {
        size_t records = m_items.size();
        for (const Run &r : runs)
            records += r.end.items - r.begin.items;
        m_items.reserve(records);
        m_extra.reserve(records);
        // The records on this thread, their extras on another.
        std::vector<std::vector<std::uint32_t>> styles;
        for (const ViewItems &part : parts)
            styles.push_back(stylesOf(part));
        const auto listOf = [&](const Run &r) { return std::uint32_t(r.from - parts.data()); };
        std::thread extras([&] {
            for (size_t k = 0; k < runs.size() && !stopped(); ++k)
                appendExtras(*runs[k].from, runs[k].begin, runs[k].end, Mark(), listOf(runs[k]) + 1,
                             styles[listOf(runs[k])]);
        });
        for (size_t k = 0; k < runs.size() && !stopped(); ++k)
            appendItems(*runs[k].from, runs[k].begin, runs[k].end);
        extras.join();
        if (stopped())
            return false;
        m_taken.reserve(parts.size());
        for (ViewItems &part : parts) {
            m_taken.push_back({std::move(part.m_points), std::move(part.m_arcs), std::move(part.m_texts),
                               std::move(part.m_chars)});
            mergeBoxes(part);
        }
    } else if (!runs.empty()) {
        // The others' pieces after this thread's: the lists of points, arcs
        // and texts are moved over on a second thread while this one
        // places the records that point into them.
        std::vector<Mark> at(runs.size());
        Mark end = mark();
        for (size_t k = 0; k < runs.size(); ++k) {
            at[k] = end;
            end.items += runs[k].end.items - runs[k].begin.items;
            end.points += runs[k].end.points - runs[k].begin.points;
            end.arcs += runs[k].end.arcs - runs[k].begin.arcs;
            end.texts += runs[k].end.texts - runs[k].begin.texts;
        }
        m_items.reserve(end.items);
        m_extra.reserve(end.items);
        m_points.reserve(end.points);
        m_arcs.reserve(end.arcs);
        m_texts.reserve(end.texts);
        // (A stop ends the join within a block's pieces.)
        std::thread lists([&] {
            for (const Run &r : runs)
                if (!stopped())
                    appendLists(*r.from, r.begin, r.end);
        });
        for (size_t k = 0; k < runs.size() && !stopped(); ++k)
            appendRecords(*runs[k].from, runs[k].begin, runs[k].end, at[k]);
        lists.join();
        if (stopped())
            return false;
        for (const ViewItems &part : parts)
            mergeBoxes(part);
    }
    if (stopped())
        return false;
    if (rest)
        *rest = std::move(parts);
    if (withGrid)
        finish();
    return true;
}

template <class Stopped, class FlattenRun>
bool ViewItems::buildOnTwo(const Drawing &drawing, const std::vector<EntityId> &entities, const Stopped &stopped,
                           const FlattenRun &flattenRun, bool withGrid, std::vector<ViewItems> *rest)
{
    // Two threads share the objects from both ends, in blocks, so that
    // neither waits for the other if one is held up: this one takes blocks
    // from the front, the other from the back.  Each makes a block's records
    // apart, in a little room used again, and places them where they go in
    // room for a record an object, the front's from its start and the
    // back's from its end: every record is written where it stays, once,
    // and nothing is joined afterwards.  A block that finds no room left
    // (objects that make many pieces each) is kept apart, and it and those
    // after it on that side are joined at the end.
    const size_t kBlock = std::clamp<size_t>(entities.size() / 64, 16, 2048);
    const size_t blocks = (entities.size() + kBlock - 1) / kBlock;
    std::atomic<size_t> taken{0};
    const size_t room = entities.size();
    m_items.resize(room);
    m_extra.resize(room);
    // The end of what the front placed and the start of what the back
    // placed, in one word, so that both are claimed together.
    std::atomic<std::uint64_t> placed{std::uint64_t(room) << 32};
    const auto claim = [&](size_t n, bool front) -> std::optional<size_t> {
        std::uint64_t now = placed.load(std::memory_order_relaxed);
        for (;;) {
            const size_t f = size_t(now & 0xffffffffu), b = size_t(now >> 32);
            if (b - f < n)
                return std::nullopt;
            const std::uint64_t next = front ? now + n : now - (std::uint64_t(n) << 32);
            if (placed.compare_exchange_weak(now, next, std::memory_order_relaxed))
                return front ? f : b - n;
        }
    };
    struct Side {
        ViewItems made;        // its lists and boxes, and the records of the block in hand
        bool placing = true;   // until a block finds no room
        std::vector<Mark> kept; // where each block kept apart begins in `made`
        std::vector<Styled> placedStyled; // the back's styled pieces placed
    };
    Side front, back;
    // The back's records point into its lists, kept as this one's first
    // list beside its own.
    constexpr std::uint32_t kBackList = std::uint32_t(1) << kListShift;
    const auto numbered = [](const Mark &m) {
        return m.points <= kPlaceMask && m.arcs <= kPlaceMask && m.texts <= kPlaceMask;
    };
    const auto makeBlock = [&](Side &side, Flattener &flattener, size_t block, bool isFront, size_t &done) {
        ViewItems &m = side.made;
        if (!isFront)
            m.beginRun(std::uint32_t(block));
        const Mark start = m.mark();
        if (!flattenRun(flattener, m, block * kBlock, std::min(entities.size(), (block + 1) * kBlock), done))
            return false;
        if (side.placing) {
            const size_t n = m.m_items.size();
            std::optional<size_t> at;
            if (isFront || numbered(m.mark()))
                at = claim(n, isFront);
            if (at) {
                std::memcpy(static_cast<void *>(m_items.data() + *at), m.m_items.data(), n * sizeof(Item));
                if (isFront) {
                    std::memcpy(static_cast<void *>(m_extra.data() + *at), m.m_extra.data(), n * sizeof(Extra));
                } else {
                    Extra *to = m_extra.data() + *at;
                    for (size_t i = 0; i < n; ++i)
                        to[i] = {m.m_extra[i].first | kBackList, m.m_extra[i].count};
                }
                for (Styled st : m.m_styled) {
                    st.piece += std::uint32_t(*at);
                    (isFront ? m_styled : side.placedStyled).push_back(st);
                }
                m.m_items.clear();
                m.m_extra.clear();
                m.m_styled.clear();
                return true;
            }
            side.placing = false;
        }
        side.kept.push_back(start);
        return true;
    };
    back.made.m_runs = true;
    std::thread second([&] {
        back.made.reserve(kBlock);
        Flattener flattener(drawing);
        size_t done = 0;
        for (size_t b = blocks; b-- > 0;) {
            if (taken.fetch_add(1, std::memory_order_relaxed) >= blocks)
                break;
            if (!makeBlock(back, flattener, b, false, done))
                break;
        }
    });
    {
        front.made.reserve(kBlock);
        Flattener flattener(drawing);
        size_t done = 0;
        for (size_t b = 0; b < blocks; ++b) {
            if (taken.fetch_add(1, std::memory_order_relaxed) >= blocks)
                break;
            if (!makeBlock(front, flattener, b, true, done))
                break;
        }
    }
    second.join();
    if (stopped()) {
        clear();
        return false;
    }
    if (!numbered(back.made.mark())) // (more than a thousand million points)
        return build(drawing, entities, 1, nullptr, SIZE_MAX, withGrid, rest);

    // The front's lists, linetypes and boxes are this one's; the back's
    // linetypes as numbered here.
    m_points = std::move(front.made.m_points);
    m_arcs = std::move(front.made.m_arcs);
    m_texts = std::move(front.made.m_texts);
    m_chars = std::move(front.made.m_chars);
    m_styles = std::move(front.made.m_styles);
    m_styleIndex = std::move(front.made.m_styleIndex);
    m_lastStyle = front.made.m_lastStyle;
    m_layerBoxes = std::move(front.made.m_layerBoxes);
    m_extent = front.made.m_extent;
    m_ownBox = std::move(front.made.m_ownBox);
    m_pairBox = std::move(front.made.m_pairBox);
    m_lastPair = front.made.m_lastPair;
    m_lastBox = front.made.m_lastBox;
    const std::vector<std::uint32_t> styles = stylesOf(back.made);
    std::sort(back.placedStyled.begin(), back.placedStyled.end(),
              [](const Styled &a, const Styled &b) { return a.piece < b.piece; });

    const std::uint64_t ends = placed.load(std::memory_order_relaxed);
    const size_t frontEnd = size_t(ends & 0xffffffffu), backStart = size_t(ends >> 32);
    const size_t backPlaced = room - backStart;
    if (front.kept.empty() && back.kept.empty()) {
        // Every block placed: the back's records moved up to the front's.
        if (backStart > frontEnd) {
            std::memmove(static_cast<void *>(m_items.data() + frontEnd), m_items.data() + backStart,
                         backPlaced * sizeof(Item));
            std::memmove(static_cast<void *>(m_extra.data() + frontEnd), m_extra.data() + backStart,
                         backPlaced * sizeof(Extra));
        }
        m_items.resize(frontEnd + backPlaced);
        m_extra.resize(frontEnd + backPlaced);
    } else {
        // The front's placed records, its kept ones, the back's kept ones
        // in their order, and its placed ones.
        std::vector<Item> placedItems(m_items.begin() + std::ptrdiff_t(backStart), m_items.begin() + std::ptrdiff_t(room));
        std::vector<Extra> placedExtra(m_extra.begin() + std::ptrdiff_t(backStart), m_extra.begin() + std::ptrdiff_t(room));
        m_items.resize(frontEnd);
        m_extra.resize(frontEnd);
        if (!front.kept.empty()) {
            // (Its lists and linetypes are this one's now.)
            std::vector<std::uint32_t> same(m_styles.size());
            std::iota(same.begin(), same.end(), 0u);
            const Mark from = front.kept.front();
            appendItems(front.made, from, front.made.mark());
            appendExtras(front.made, from, front.made.mark(), from, 0, same);
        }
        // (The back kept its blocks last first.)
        Mark end = back.made.mark();
        for (size_t k = back.kept.size(); k-- > 0;) {
            appendItems(back.made, back.kept[k], end);
            appendExtras(back.made, back.kept[k], end, Mark(), 1, styles);
            end = back.kept[k];
        }
        m_items.insert(m_items.end(), placedItems.begin(), placedItems.end());
        m_extra.insert(m_extra.end(), placedExtra.begin(), placedExtra.end());
    }
    // The back's placed styled pieces where its placed records now are.
    const size_t placedAt = m_items.size() - backPlaced;
    for (Styled st : back.placedStyled) {
        st.piece = std::uint32_t(st.piece - backStart + placedAt);
        st.style = styles[st.style];
        m_styled.push_back(st);
    }
    // The back's boxes, in the order their pairs first come here.
    mergeBoxesInRunOrder(back.made);
    m_taken.push_back({std::move(back.made.m_points), std::move(back.made.m_arcs), std::move(back.made.m_texts),
                       std::move(back.made.m_chars)});
    if (rest) {
        rest->clear();
        rest->push_back(std::move(front.made));
        rest->push_back(std::move(back.made));
    }
    if (withGrid)
        finish();
    return true;
}

PieceBuild::PieceBuild(const Drawing &drawing, std::function<std::vector<EntityId>()> entities,
                       unsigned threads, std::function<void()> whenDone, std::function<void()> whenGridDone)
{
    m_thread = std::thread([this, &drawing, entities = std::move(entities), threads,
                            whenDone = std::move(whenDone), whenGridDone = std::move(whenGridDone)] {
        yieldToOtherThreads();
        std::vector<ViewItems> rest;
        if (!m_items.build(drawing, entities(), threads, &m_stop, SIZE_MAX, false, &rest))
            return;
        // The pieces may be drawn (a whole view needs no grid) while the
        // grid is made over them.
        const ViewItems::GridInput input = m_items.gridInput();
        m_done.store(true, std::memory_order_release);
        if (whenDone)
            whenDone();
        rest.clear();
        m_grid = ViewItems::makeGrid(input, false, &m_stop);
        if (m_stop.load(std::memory_order_relaxed))
            return;
        m_gridDone.store(true, std::memory_order_release);
        if (whenGridDone)
            whenGridDone();
    });
}

PieceBuild::~PieceBuild()
{
    stop();
}

void PieceBuild::stop()
{
    m_stop.store(true, std::memory_order_relaxed);
    wait();
}

void PieceBuild::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

void ViewItems::appendLists(ViewItems &other, const Mark &from, const Mark &to)
{
    m_points.insert(m_points.end(), other.m_points.begin() + std::ptrdiff_t(from.points),
                    other.m_points.begin() + std::ptrdiff_t(to.points));
    m_arcs.insert(m_arcs.end(), other.m_arcs.begin() + std::ptrdiff_t(from.arcs),
                  other.m_arcs.begin() + std::ptrdiff_t(to.arcs));
    // The texts with their characters, placed after those here.
    for (size_t k = from.texts; k < to.texts; ++k) {
        TextPlace t = other.m_texts[k];
        const char16_t *chars = other.m_chars.data() + t.at;
        t.at = std::uint32_t(m_chars.size());
        m_chars.insert(m_chars.end(), chars, chars + t.length);
        m_texts.push_back(t);
    }
}

std::vector<std::uint32_t> ViewItems::stylesOf(const ViewItems &other)
{
    std::vector<std::uint32_t> styles(other.m_styles.size(), 0);
    for (size_t k = 1; k < other.m_styles.size(); ++k) {
        ItemLook look;
        look.linetype = &other.m_styles[k].linetype;
        look.linetypeScale = other.m_styles[k].scale;
        styles[k] = styleOf(look);
    }
    return styles;
}

void ViewItems::appendItems(const ViewItems &other, const Mark &from, const Mark &to)
{
    m_items.insert(m_items.end(), other.m_items.begin() + std::ptrdiff_t(from.items),
                   other.m_items.begin() + std::ptrdiff_t(to.items));
    // The layer pairs in the order they first come here; their boxes
    // follow in mergeBoxes.
    for (size_t i = from.items; i < to.items; ++i) {
        const Item &it = other.m_items[i];
        const std::uint64_t key = (std::uint64_t(std::uint32_t(it.layer)) << 32) | std::uint32_t(it.topLayer);
        if (key != m_lastPair && std::isfinite(it.x0) && std::isfinite(it.y0) && std::isfinite(it.x1)
            && std::isfinite(it.y1))
            layerBox(it.layer, it.topLayer);
    }
}

void ViewItems::appendExtras(const ViewItems &other, const Mark &from, const Mark &to, const Mark &at,
                             std::uint32_t list, const std::vector<std::uint32_t> &styles)
{
    // What to add to an index into the other's lists: where they will be
    // here, or their number among the lists kept.
    const auto points = list ? list << kListShift : std::uint32_t(at.points - from.points);
    const auto arcs = list ? list << kListShift : std::uint32_t(at.arcs - from.arcs);
    const auto texts = list ? list << kListShift : std::uint32_t(at.texts - from.texts);
    // The styled pieces of the run, at their places here.
    const auto piece = std::uint32_t(m_extra.size() - from.items);
    const auto firstStyled = [&](size_t i) {
        return std::lower_bound(other.m_styled.begin(), other.m_styled.end(), std::uint32_t(i),
                                [](const Styled &s, std::uint32_t p) { return s.piece < p; });
    };
    for (auto it = firstStyled(from.items), end = firstStyled(to.items); it != end; ++it)
        m_styled.push_back({it->piece + piece, styles[it->style], it->linetypeLayer});
    for (size_t i = from.items; i < to.items; ++i) {
        Extra x = other.m_extra[i];
        switch (other.m_items[i].kind) {
        case Primitive::Kind::Polyline: x.first += points; break;
        case Primitive::Kind::Circle:
        case Primitive::Kind::Arc: x.first += arcs; break;
        case Primitive::Kind::Text: x.first += texts; break;
        }
        m_extra.push_back(x);
    }
}

void ViewItems::appendRecords(const ViewItems &other, const Mark &from, const Mark &to, const Mark &at,
                              std::uint32_t list)
{
    // (The other's linetypes as they are numbered here.)
    const std::vector<std::uint32_t> styles = stylesOf(other);
    appendItems(other, from, to);
    appendExtras(other, from, to, at, list, styles);
}

void ViewItems::mergeBoxes(const ViewItems &other, const std::uint32_t *order)
{
    if (other.m_extent.any) {
        const Extent &o = other.m_extent;
        Extent &e = m_extent;
        if (!e.any) {
            e = o;
        } else {
            e.x0 = std::min(e.x0, o.x0), e.y0 = std::min(e.y0, o.y0);
            e.x1 = std::max(e.x1, o.x1), e.y1 = std::max(e.y1, o.y1);
        }
    }
    for (size_t k = 0; k < other.m_layerBoxes.size(); ++k) {
        const LayerBox &o = other.m_layerBoxes[order ? order[k] : k];
        LayerBox &b = layerBox(o.layer, o.topLayer);
        b.x0 = std::min(b.x0, o.x0), b.y0 = std::min(b.y0, o.y0);
        b.x1 = std::max(b.x1, o.x1), b.y1 = std::max(b.y1, o.y1);
    }
}

void ViewItems::mergeBoxesInRunOrder(const ViewItems &other)
{
    std::vector<std::uint32_t> order(other.m_layerBoxes.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return other.m_boxFirst[a] < other.m_boxFirst[b]; });
    mergeBoxes(other, order.data());
}

void ViewItems::finish()
{
    buildGrid();
}

void ViewItems::buildGrid()
{
    m_grid = makeGrid(gridInput());
}

ViewItems::GridInput ViewItems::gridInput() const
{
    const Extent &e = m_extent;
    return {m_items.data(), m_items.size(),
            e.any ? std::optional<QRectF>(QRectF(QPointF(e.x0, e.y0), QPointF(e.x1, e.y1))) : std::nullopt};
}

ItemGrid ViewItems::makeGrid(const GridInput &input, bool twoThreads, const std::atomic<bool> *stop)
{
    ItemGrid grid;
    grid.build(
        input.count,
        [items = input.items](size_t i) {
            const Item &it = items[i];
            return QRectF(QPointF(it.x0, it.y0), QPointF(it.x1, it.y1));
        },
        input.extent, twoThreads, stop);
    return grid;
}

} // namespace host
