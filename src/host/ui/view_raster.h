// What keeps the view fluid on large drawings: a grid that finds the items
// in a part of the space without looking at the others, and a plain raster
// that sets the pixels of objects only a few pixels large (a line of pixels
// for a short line, one pixel for what is smaller than a pixel) instead of
// stroking them.
#pragma once

#include <QImage>
#include <QRect>
#include <QPointF>
#include <QRectF>
#include <QRgb>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

namespace host {

// Items by the cell of the grid their box lies in; boxes larger than a cell
// are kept apart and always reported.
class ItemGrid {
public:
    void build(const std::vector<QRectF> &bounds);
    // The same over count items whose boxes boxOf(i) gives (QRectF).
    template <typename BoxOf>
    void build(std::size_t count, BoxOf boxOf);
    // The same when the union of the finite boxes is known already (none:
    // no box is finite), on one thread or, for many items, two.  Once *stop
    // turns true it ends within some thousand items and false is returned,
    // the grid left empty.
    template <typename BoxOf>
    bool build(std::size_t count, BoxOf boxOf, std::optional<QRectF> extent, bool twoThreads = true,
               const std::atomic<bool> *stop = nullptr);
    void clear();
    // The items whose box may meet r, in ascending order.
    void query(const QRectF &r, std::vector<std::uint32_t> &out) const;
    // True when r covers so much of the grid that going through every item
    // costs less than a query.
    bool coversMost(const QRectF &r) const;

private:
    void setExtent(const QRectF &extent);
    bool fill(const std::vector<std::int32_t> &cellOf, const std::atomic<bool> *stop);

    QRectF m_extent;
    int m_cols = 0, m_rows = 0;
    double m_cellW = 1, m_cellH = 1;
    std::vector<std::uint32_t> m_cellStart; // m_cols * m_rows + 1 offsets into m_cellItems
    std::vector<std::uint32_t> m_cellItems;
    std::vector<std::uint32_t> m_large;
    std::size_t m_count = 0;
};

namespace gridDetail {

// A box as plain corners (lo <= hi); false when one is not finite.
inline bool corners(const QRectF &r, double &x0, double &y0, double &x1, double &y1)
{
    x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

// work(part, from, to) over count items: many items, two threads take a
// half each.
template <typename Work>
void inHalves(std::size_t count, Work work, bool twoThreads = true)
{
    if (!twoThreads || count < 200000 || std::thread::hardware_concurrency() < 2) {
        work(0, std::size_t(0), count);
        return;
    }
    const std::size_t half = (count + 1) / 2;
    std::thread second([&] { work(1, half, count); });
    work(0, std::size_t(0), half);
    second.join();
}

} // namespace gridDetail

template <typename BoxOf>
void ItemGrid::build(std::size_t count, BoxOf boxOf)
{
    struct Extent {
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    } extents[2];
    gridDetail::inHalves(count, [&](std::size_t part, std::size_t from, std::size_t to) {
        Extent &e = extents[part];
        for (std::size_t i = from; i < to; ++i) {
            double x0, y0, x1, y1;
            if (!gridDetail::corners(boxOf(i), x0, y0, x1, y1))
                continue;
            if (!e.any) {
                e.x0 = x0, e.y0 = y0, e.x1 = x1, e.y1 = y1;
                e.any = true;
            } else {
                e.x0 = std::min(e.x0, x0), e.y0 = std::min(e.y0, y0);
                e.x1 = std::max(e.x1, x1), e.y1 = std::max(e.y1, y1);
            }
        }
    });
    if (extents[1].any) {
        Extent &e = extents[0];
        const Extent &o = extents[1];
        if (!e.any)
            e = o;
        e.x0 = std::min(e.x0, o.x0), e.y0 = std::min(e.y0, o.y0);
        e.x1 = std::max(e.x1, o.x1), e.y1 = std::max(e.y1, o.y1);
    }
    const Extent &e = extents[0];
    build(count, boxOf,
          e.any ? std::optional<QRectF>(QRectF(QPointF(e.x0, e.y0), QPointF(e.x1, e.y1))) : std::nullopt);
}

// The items are gone through in blocks of this many, between which a stop
// is looked for.
constexpr std::size_t kGridBlock = 1 << 14;

template <typename BoxOf>
bool ItemGrid::build(std::size_t count, BoxOf boxOf, std::optional<QRectF> extent, bool twoThreads,
                     const std::atomic<bool> *stop)
{
    clear();
    m_count = count;
    if (!extent)
        return true;
    setExtent(*extent);
    // An item goes to the cell of its centre when it is no larger than a
    // cell; a query widened by half a cell then finds it.  The second half
    // counts into lists of its own, added after.
    std::vector<std::int32_t> cellOf(count, -1);
    std::vector<std::uint32_t> secondCounts, secondLarge;
    bool second = false;
    const double left = m_extent.left(), top = m_extent.top();
    gridDetail::inHalves(count, [&](std::size_t part, std::size_t from, std::size_t to) {
        if (part == 1) {
            secondCounts.assign(m_cellStart.size(), 0);
            second = true;
        }
        std::vector<std::uint32_t> &counts = part == 0 ? m_cellStart : secondCounts;
        std::vector<std::uint32_t> &large = part == 0 ? m_large : secondLarge;
        for (std::size_t i = from; i < to; ++i) {
            if ((i - from) % kGridBlock == 0 && stop && stop->load(std::memory_order_relaxed))
                return;
            double x0, y0, x1, y1;
            if (!gridDetail::corners(boxOf(i), x0, y0, x1, y1) || x1 - x0 > m_cellW || y1 - y0 > m_cellH) {
                large.push_back(std::uint32_t(i));
                continue;
            }
            const int cx = std::clamp(int(((x0 + x1) / 2 - left) / m_cellW), 0, m_cols - 1);
            const int cy = std::clamp(int(((y0 + y1) / 2 - top) / m_cellH), 0, m_rows - 1);
            cellOf[i] = cy * m_cols + cx;
            ++counts[std::size_t(cellOf[i]) + 1];
        }
    }, twoThreads);
    if (!(stop && stop->load(std::memory_order_relaxed))) {
        if (second) {
            for (std::size_t c = 0; c < m_cellStart.size(); ++c)
                m_cellStart[c] += secondCounts[c];
            m_large.insert(m_large.end(), secondLarge.begin(), secondLarge.end());
        }
        if (fill(cellOf, stop))
            return true;
    }
    clear();
    m_count = count;
    return false;
}

// Pixels set straight into an image of the widget's size, composed over the
// painted frame at the end.
class PixelLayer {
public:
    // An empty (transparent) layer of that size.
    void reset(const QSize &size);
    bool used() const { return m_used; }
    const QImage &image() const { return m_image; }
    // The part of the image where pixels were set (empty: none); only it
    // needs composing, and clearing on the next reset.
    QRect touched() const
    {
        return m_x1 < m_x0 ? QRect() : QRect(QPoint(m_x0, m_y0), QPoint(m_x1, m_y1));
    }
    void dot(QPointF at, QRgb color)
    {
        if (!near(at))
            return;
        m_used = true;
        const int x = floorOf(at.x()), y = floorOf(at.y());
        if (unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h)) {
            set(x, y, color);
            touch(x, y, x, y);
        }
    }
    // dot() for a tight loop of many: the box the dots touch is kept in
    // the writer (not in the layer, which each pixel written might alias)
    // until end(), which must come before touched() is read.
    class Dots {
    public:
        explicit Dots(PixelLayer &layer)
            : m_layer(layer), m_bits(layer.m_bits), m_stride(layer.m_stride), m_w(layer.m_w), m_h(layer.m_h)
        {
        }
        [[gnu::always_inline]] void dot(QPointF at, QRgb color)
        {
            if (!near(at))
                return;
            m_any = true;
            const int x = floorOf(at.x()), y = floorOf(at.y());
            if (unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h)) {
                reinterpret_cast<QRgb *>(m_bits + std::ptrdiff_t(y) * m_stride)[x] = color;
                m_x0 = std::min(m_x0, x), m_y0 = std::min(m_y0, y);
                m_x1 = std::max(m_x1, x), m_y1 = std::max(m_y1, y);
            }
        }
        void end()
        {
            m_layer.m_used = m_layer.m_used || m_any;
            if (m_x1 >= 0)
                m_layer.touch(m_x0, m_y0, m_x1, m_y1);
            m_any = false;
            m_x0 = m_y0 = INT_MAX;
            m_x1 = m_y1 = -1;
        }

    private:
        PixelLayer &m_layer;
        uchar *const m_bits;
        const qsizetype m_stride;
        const int m_w, m_h;
        bool m_any = false;
        int m_x0 = INT_MAX, m_y0 = INT_MAX, m_x1 = -1, m_y1 = -1;
    };
    // A line of pixels between two device points (no antialiasing).
    void line(QPointF a, QPointF b, QRgb color)
    {
        if (!near(a) || !near(b))
            return;
        // Only short lines come here; a long one is left to the painter.
        if (std::abs(a.x() - b.x()) > 4096 || std::abs(a.y() - b.y()) > 4096)
            return;
        m_used = true;
        int x0 = floorOf(a.x()), y0 = floorOf(a.y());
        const int x1 = floorOf(b.x()), y1 = floorOf(b.y());
        // The pixels lie in the box of the ends.
        if (std::max(x0, x1) < 0 || std::min(x0, x1) >= m_w || std::max(y0, y1) < 0 || std::min(y0, y1) >= m_h)
            return;
        touch(x0, y0, x1, y1);
        if (std::abs(x1 - x0) <= 1 && std::abs(y1 - y0) <= 1) {
            // Ends side by side: the line is its ends.
            set(x0, y0, color);
            set(x1, y1, color);
            return;
        }
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            set(x0, y0, color);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

private:
    // Finite and not absurdly far off the image, so that a pixel number is
    // an int.
    static bool near(QPointF p) { return std::abs(p.x()) < 1e9 && std::abs(p.y()) < 1e9; }
    // floor for such numbers, without a call.
    static int floorOf(double v)
    {
        const int i = int(v);
        return i - (v < double(i));
    }
    void set(int x, int y, QRgb color)
    {
        if (unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h))
            reinterpret_cast<QRgb *>(m_bits + std::ptrdiff_t(y) * m_stride)[x] = color;
    }
    // Widens touched() by the box of pixels from (x0, y0) to (x1, y1),
    // cut to the image.
    void touch(int x0, int y0, int x1, int y1)
    {
        m_x0 = std::max(0, std::min(m_x0, std::min(x0, x1)));
        m_y0 = std::max(0, std::min(m_y0, std::min(y0, y1)));
        m_x1 = std::min(m_w - 1, std::max(m_x1, std::max(x0, x1)));
        m_y1 = std::min(m_h - 1, std::max(m_y1, std::max(y0, y1)));
    }

    QImage m_image;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_w = 0, m_h = 0;
    bool m_used = false;
    int m_x0 = INT_MAX, m_y0 = INT_MAX, m_x1 = -1, m_y1 = -1; // touched(), inclusive
};

} // namespace host
