#include "host/ui/view_items.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <limits>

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

QRectF textBox(const ViewItems::Text &t)
{
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.position = t.position;
    p.height = t.height;
    p.rotation = t.rotation;
    p.widthFactor = t.widthFactor;
    p.text = t.text;
    BoundsBuilder b;
    b.add(p);
    return b.rect();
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
    m_points.clear();
    m_arcs.clear();
    m_texts.clear();
    m_styles.assign(1, Style());
    m_styleIndex.clear();
    m_lastStyle = 0;
    m_grid.clear();
    m_layerBoxes.clear();
}

void ViewItems::reserve(size_t items)
{
    m_items.reserve(items);
    m_extra.reserve(items);
    m_points.reserve(items * 2);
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
    item.closed = closed;
    extra.style = styleOf(look);
    extra.linetypeLayer = look.linetypeLayer;
    m_items.push_back(item);
    m_extra.push_back(extra);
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
    Extra extra;
    extra.first = std::uint32_t(m_points.size());
    extra.count = std::uint32_t(count);
    m_points.insert(m_points.end(), points, points + count);
    push(look, Primitive::Kind::Polyline, closed, box, extra);
}

void ViewItems::arc(const ItemLook &look, QPointF center, double radius, double startAngle, double endAngle,
                    bool full)
{
    Extra extra;
    extra.first = std::uint32_t(m_arcs.size());
    m_arcs.push_back({center, radius, startAngle, endAngle});
    const QRectF box(center - QPointF(radius, radius), center + QPointF(radius, radius));
    push(look, full ? Primitive::Kind::Circle : Primitive::Kind::Arc, false, box, extra);
}

void ViewItems::text(const ItemLook &look, QPointF position, double height, double rotation, double widthFactor,
                     const QString &text)
{
    Extra extra;
    extra.first = std::uint32_t(m_texts.size());
    m_texts.push_back({position, height, rotation, widthFactor, text});
    push(look, Primitive::Kind::Text, false, textBox(m_texts.back()), extra);
}

Primitive ViewItems::primitive(size_t i) const
{
    Primitive p;
    const Item &item = m_items[i];
    p.kind = item.kind;
    p.closed = item.closed;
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
        const Text &t = text(i);
        p.position = t.position;
        p.height = t.height;
        p.rotation = t.rotation;
        p.widthFactor = t.widthFactor;
        p.text = t.text;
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
        return textBox(text(i));
    }
    return QRectF();
}

bool ViewItems::build(const Drawing &drawing, const std::vector<EntityId> &entities, unsigned threads,
                      const std::atomic<bool> *stop)
{
    clear();
    if (threads == 0) {
        // Small drawings are not worth a thread.
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        threads = unsigned(std::clamp<size_t>(entities.size() / 20000, 1, threads));
    }
    threads = unsigned(std::clamp<size_t>(entities.size(), 1, threads));
    const size_t per = (entities.size() + threads - 1) / threads;
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const auto run = [&](ViewItems &into, size_t from, size_t to) {
        // This thread's lists get the room of all runs at once: the others
        // are appended without moving what it made.
        into.reserve(&into == this ? entities.size() : to - from);
        Flattener flattener(drawing);
        for (size_t i = from; i < to; ++i) {
            // A stop is noticed within a few hundred objects.
            if ((i & 255) == 0 && stopped())
                return;
            flattener.flatten(entities[i], into);
        }
    };
    if (threads == 1) {
        run(*this, 0, entities.size());
    } else {
        // This thread reads the first run, the others the rest.
        std::vector<ViewItems> parts(threads - 1);
        std::vector<std::thread> workers;
        workers.reserve(parts.size());
        for (unsigned t = 1; t < threads; ++t)
            workers.emplace_back(run, std::ref(parts[t - 1]), std::min(entities.size(), t * per),
                                 std::min(entities.size(), (t + 1) * per));
        run(*this, 0, std::min(entities.size(), per));
        for (std::thread &w : workers)
            w.join();
        if (stopped())
            return false;
        size_t total = size(), points = m_points.size(), arcs = m_arcs.size(), texts = m_texts.size();
        for (const ViewItems &part : parts) {
            total += part.size();
            points += part.m_points.size();
            arcs += part.m_arcs.size();
            texts += part.m_texts.size();
        }
        m_items.reserve(total);
        m_extra.reserve(total);
        m_points.reserve(points);
        m_arcs.reserve(arcs);
        m_texts.reserve(texts);
        for (const ViewItems &part : parts)
            append(part);
    }
    if (stopped())
        return false;
    finish();
    return true;
}

PieceBuild::PieceBuild(const Drawing &drawing, std::vector<EntityId> entities, unsigned threads,
                       std::function<void()> whenDone)
{
    m_thread = std::thread([this, &drawing, entities = std::move(entities), threads,
                            whenDone = std::move(whenDone)] {
        if (!m_items.build(drawing, entities, threads, &m_stop))
            return;
        m_done.store(true, std::memory_order_release);
        if (whenDone)
            whenDone();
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

void ViewItems::append(const ViewItems &other)
{
    const auto points = std::uint32_t(m_points.size());
    const auto arcs = std::uint32_t(m_arcs.size());
    const auto texts = std::uint32_t(m_texts.size());
    m_points.insert(m_points.end(), other.m_points.begin(), other.m_points.end());
    m_arcs.insert(m_arcs.end(), other.m_arcs.begin(), other.m_arcs.end());
    m_texts.insert(m_texts.end(), other.m_texts.begin(), other.m_texts.end());
    // The other's linetypes, as they are numbered here.
    std::vector<std::uint32_t> styles(other.m_styles.size(), 0);
    for (size_t k = 1; k < other.m_styles.size(); ++k) {
        ItemLook look;
        look.linetype = &other.m_styles[k].linetype;
        look.linetypeScale = other.m_styles[k].scale;
        styles[k] = styleOf(look);
    }
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    for (size_t i = 0; i < other.m_extra.size(); ++i) {
        Extra x = other.m_extra[i];
        switch (other.m_items[i].kind) {
        case Primitive::Kind::Polyline: x.first += points; break;
        case Primitive::Kind::Circle:
        case Primitive::Kind::Arc: x.first += arcs; break;
        case Primitive::Kind::Text: x.first += texts; break;
        }
        x.style = styles[x.style];
        m_extra.push_back(x);
    }
}

void ViewItems::finish()
{
    // Many pieces: the boxes by layer pair are found beside the grid.
    if (m_items.size() >= 100000 && std::thread::hardware_concurrency() > 1) {
        std::thread boxes([this] { findLayerBoxes(); });
        buildGrid();
        boxes.join();
        return;
    }
    findLayerBoxes();
    buildGrid();
}

void ViewItems::findLayerBoxes()
{
    // First the union of the float boxes of each layer pair.  The float box
    // of a piece rounds its exact one outwards, the larger for the larger,
    // so the piece that reaches furthest to a side has its float box on
    // that side of the union: the exact box of a pair is that of the pieces
    // whose float boxes touch its float union, read second.
    m_layerBoxes.clear();
    struct Floats {
        float x0, y0, x1, y1;
    };
    std::vector<Floats> floats;
    std::vector<std::uint32_t> pairOf(m_items.size(), ~0u);
    std::unordered_map<std::uint64_t, std::uint32_t> pairs;
    std::vector<std::int32_t> byLayer;
    std::uint64_t lastKey = ~std::uint64_t(0);
    std::uint32_t at = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item &it = m_items[i];
        if (!std::isfinite(it.x0) || !std::isfinite(it.y0) || !std::isfinite(it.x1) || !std::isfinite(it.y1))
            continue;
        const std::uint64_t key = (std::uint64_t(std::uint32_t(it.layer)) << 32) | std::uint32_t(it.topLayer);
        if (key != lastKey) {
            // A piece on its object's own layer, the usual case, finds its
            // pair by the layer's number; other pairs through the table.
            const bool own = it.layer == it.topLayer && it.layer >= 0 && it.layer < (1 << 24);
            if (own && size_t(it.layer) >= byLayer.size())
                byLayer.resize(size_t(it.layer) + 1, -1);
            if (own && byLayer[size_t(it.layer)] >= 0) {
                at = std::uint32_t(byLayer[size_t(it.layer)]);
            } else if (!own && pairs.count(key)) {
                at = pairs[key];
            } else {
                at = std::uint32_t(m_layerBoxes.size());
                if (own)
                    byLayer[size_t(it.layer)] = std::int32_t(at);
                else
                    pairs.emplace(key, at);
                LayerBox b;
                b.layer = it.layer;
                b.topLayer = it.topLayer;
                b.x0 = b.y0 = std::numeric_limits<double>::infinity();
                b.x1 = b.y1 = -std::numeric_limits<double>::infinity();
                m_layerBoxes.push_back(b);
                floats.push_back({it.x0, it.y0, it.x1, it.y1});
            }
            lastKey = key;
        }
        pairOf[i] = at;
        Floats &f = floats[at];
        f.x0 = std::min(f.x0, it.x0), f.y0 = std::min(f.y0, it.y0);
        f.x1 = std::max(f.x1, it.x1), f.y1 = std::max(f.y1, it.y1);
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (pairOf[i] == ~0u)
            continue;
        const Item &it = m_items[i];
        const Floats &f = floats[pairOf[i]];
        if (it.x0 != f.x0 && it.y0 != f.y0 && it.x1 != f.x1 && it.y1 != f.y1)
            continue;
        LayerBox &b = m_layerBoxes[pairOf[i]];
        const QRectF r = box(i);
        b.x0 = std::min(b.x0, r.left()), b.y0 = std::min(b.y0, r.top());
        b.x1 = std::max(b.x1, r.right()), b.y1 = std::max(b.y1, r.bottom());
    }
}

void ViewItems::buildGrid()
{
    m_grid.build(m_items.size(), [&](size_t i) {
        const Item &it = m_items[i];
        return QRectF(QPointF(it.x0, it.y0), QPointF(it.x1, it.y1));
    });
}

} // namespace host
