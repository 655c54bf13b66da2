// What keeps the view fluid on large drawings: a grid that finds the items
// in a part of the space without looking at the others, and a plain raster
// that sets the pixels of objects only a few pixels large (a line of pixels
// for a short line, one pixel for what is smaller than a pixel) instead of
// stroking them.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QRgb>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    void clear();
    // The items whose box may meet r, in ascending order.
    void query(const QRectF &r, std::vector<std::uint32_t> &out) const;
    // True when r covers so much of the grid that going through every item
    // costs less than a query.
    bool coversMost(const QRectF &r) const;

private:
    bool place(const QRectF &box, std::int32_t &cell) const;
    void setExtent(const QRectF &extent);
    void fill(const std::vector<std::int32_t> &cellOf);

    QRectF m_extent;
    int m_cols = 0, m_rows = 0;
    double m_cellW = 1, m_cellH = 1;
    std::vector<std::uint32_t> m_cellStart; // m_cols * m_rows + 1 offsets into m_cellItems
    std::vector<std::uint32_t> m_cellItems;
    std::vector<std::uint32_t> m_large;
    std::size_t m_count = 0;
};

template <typename BoxOf>
void ItemGrid::build(std::size_t count, BoxOf boxOf)
{
    clear();
    m_count = count;
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF r = QRectF(boxOf(i)).normalized();
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right())
            || !std::isfinite(r.bottom()))
            continue;
        if (!any) {
            x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
            any = true;
        } else {
            x0 = std::min(x0, r.left()), y0 = std::min(y0, r.top());
            x1 = std::max(x1, r.right()), y1 = std::max(y1, r.bottom());
        }
    }
    if (!any)
        return;
    setExtent(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
    // An item goes to the cell of its centre when it is no larger than a
    // cell; a query widened by half a cell then finds it.
    std::vector<std::int32_t> cellOf(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        if (!place(QRectF(boxOf(i)).normalized(), cellOf[i]))
            m_large.push_back(std::uint32_t(i));
        else
            ++m_cellStart[std::size_t(cellOf[i]) + 1];
    }
    fill(cellOf);
}

// Pixels set straight into an image of the widget's size, composed over the
// painted frame at the end.
class PixelLayer {
public:
    // An empty (transparent) layer of that size.
    void reset(const QSize &size);
    bool used() const { return m_used; }
    const QImage &image() const { return m_image; }
    void dot(QPointF at, QRgb color);
    // A line of pixels between two device points (no antialiasing).
    void line(QPointF a, QPointF b, QRgb color);

private:
    void set(int x, int y, QRgb color)
    {
        if (unsigned(x) < unsigned(m_w) && unsigned(y) < unsigned(m_h))
            reinterpret_cast<QRgb *>(m_bits + std::ptrdiff_t(y) * m_stride)[x] = color;
    }

    QImage m_image;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_w = 0, m_h = 0;
    bool m_used = false;
};

} // namespace host
