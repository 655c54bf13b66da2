/*
 * Holds the grid's out-of-line steps and the pixel layer's reset. The templated build() counts
 * items per cell into m_cellStart one slot ahead of each cell, then calls setExtent() first and
 * fill() last. fill() turns those counts into offsets and lays the item numbers out cell by cell.
 * query() reads the cells around a rectangle, adds the large items, and hands the numbers back in
 * ascending order.
 */
#include "host/ui/view_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace host {

void ItemGrid::clear()
{
    m_cols = m_rows = 0;
    m_cellStart.clear();
    m_cellItems.clear();
    m_large.clear();
    m_count = 0;
}

void ItemGrid::build(const std::vector<QRectF> &bounds)
{
    build(bounds.size(), [&](std::size_t i) { return bounds[i]; });
}

void ItemGrid::setExtent(const QRectF &extent)
{
    m_extent = extent;
    // About four items a cell, at most a million cells.
    const double cells = std::clamp(double(m_count) / 4.0, 1.0, 1e6);
    const double w = std::max(m_extent.width(), 1e-9), h = std::max(m_extent.height(), 1e-9);
    const double side = std::sqrt(w * h / cells);
    m_cols = int(std::clamp(std::ceil(w / side), 1.0, 4096.0));
    m_rows = int(std::clamp(std::ceil(h / side), 1.0, 4096.0));
    m_cellW = w / m_cols;
    m_cellH = h / m_rows;
    // The extra slot lets counts be kept at cell + 1, so that the prefix sum in fill() leaves each
    // cell's start in its own slot and the total in the last.
    m_cellStart.assign(size_t(m_cols) * size_t(m_rows) + 1, 0);
}

bool ItemGrid::fill(const std::vector<std::int32_t> &cellOf, const std::atomic<bool> *stop)
{
    // Counts [0, 2, 0, 3] become [0, 2, 2, 5]; cell c's items then lie from m_cellStart[c] up to
    // m_cellStart[c + 1].
    for (size_t c = 1; c < m_cellStart.size(); ++c)
        m_cellStart[c] += m_cellStart[c - 1];
    m_cellItems.resize(m_cellStart.back());
    // Items are placed in ascending order, so each cell's list is ascending too.
    std::vector<std::uint32_t> next(m_cellStart.begin(), m_cellStart.end() - 1);
    for (size_t i = 0; i < cellOf.size(); ++i) {
        if (i % kGridBlock == 0 && stop && stop->load(std::memory_order_relaxed))
            return false;
        if (cellOf[i] >= 0)
            m_cellItems[next[size_t(cellOf[i])]++] = std::uint32_t(i);
    }
    return true;
}

bool ItemGrid::coversMost(const QRectF &r) const
{
    // With no grid the caller is told to go through every item.
    if (m_cols == 0)
        return true;
    const QRectF in = r.normalized().intersected(m_extent);
    return in.width() * in.height() >= 0.5 * m_extent.width() * m_extent.height();
}

void ItemGrid::query(const QRectF &rect, std::vector<std::uint32_t> &out) const
{
    out.clear();
    if (m_cols == 0) {
        out = m_large;
        return;
    }
    // Items sit in the cell of their centre and are at most a cell wide, so widening by half a
    // cell reaches any whose box meets the rectangle.
    const QRectF r = rect.normalized().adjusted(-m_cellW / 2, -m_cellH / 2, m_cellW / 2, m_cellH / 2);
    const double x0 = m_extent.left(), y0 = m_extent.top();
    const int c0 = std::clamp(int(std::floor((r.left() - x0) / m_cellW)), 0, m_cols - 1);
    const int c1 = std::clamp(int(std::floor((r.right() - x0) / m_cellW)), 0, m_cols - 1);
    const int r0 = std::clamp(int(std::floor((r.top() - y0) / m_cellH)), 0, m_rows - 1);
    const int r1 = std::clamp(int(std::floor((r.bottom() - y0) / m_cellH)), 0, m_rows - 1);
    // Clamping alone would still pick the edge cells for a rectangle wholly outside the extent;
    // then only the large items are returned.
    if (r.right() >= x0 && r.left() <= m_extent.right() && r.bottom() >= y0 && r.top() <= m_extent.bottom())
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) {
                const size_t c = size_t(y) * size_t(m_cols) + size_t(x);
                out.insert(out.end(), m_cellItems.begin() + m_cellStart[c], m_cellItems.begin() + m_cellStart[c + 1]);
            }
    out.insert(out.end(), m_large.begin(), m_large.end());
    // Drawn in file order, as without the grid: many items through a mark
    // per item, few by sorting.
    if (out.size() * 16 < m_count) {
        std::sort(out.begin(), out.end());
        return;
    }
    std::vector<std::uint64_t> marks((m_count + 63) / 64, 0);
    for (std::uint32_t i : out)
        marks[i / 64] |= std::uint64_t(1) << (i % 64);
    out.clear();
    for (size_t w = 0; w < marks.size(); ++w)
        for (std::uint64_t m = marks[w]; m; m &= m - 1)
            out.push_back(std::uint32_t(w * 64 + size_t(std::countr_zero(m))));
}

void PixelLayer::reset(const QSize &size)
{
    if (m_image.size() != size || m_image.format() != QImage::Format_ARGB32_Premultiplied) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
    } else if (const QRect t = touched(); !t.isEmpty()) {
        // Only what the last use set.
        for (int y = t.top(); y <= t.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(m_image.scanLine(y)) + t.left(), t.width(), QRgb(0));
    }
    // m_x1 < m_x0 makes touched() empty.
    m_x0 = m_y0 = INT_MAX;
    m_x1 = m_y1 = -1;
    // set() and Dots write through these, so they must be taken again whenever the image is
    // replaced.
    m_bits = m_image.bits();
    m_stride = m_image.bytesPerLine();
    m_w = m_image.width();
    m_h = m_image.height();
    m_used = false;
}

} // namespace host
