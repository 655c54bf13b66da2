/*
 * Builds an axis-aligned world box by widening it point by point. Each primitive becomes a few
 * corner points: the full square around a circle or arc, or the four corners of an estimated text
 * box. boundsOf runs one builder over a whole list.
 */
#include "host/primitives.h"

#include <algorithm>
#include <cmath>

namespace host {

void BoundsBuilder::add(const QPointF &pt)
{
    // Points with NaN or infinite coordinates are skipped, so they never widen the box or stop it
    // from staying empty.
    if (!std::isfinite(pt.x()) || !std::isfinite(pt.y()))
        return;
    if (!m_any) {
        m_x0 = m_x1 = pt.x();
        m_y0 = m_y1 = pt.y();
        m_any = true;
        return;
    }
    m_x0 = std::min(m_x0, pt.x());
    m_x1 = std::max(m_x1, pt.x());
    m_y0 = std::min(m_y0, pt.y());
    m_y1 = std::max(m_y1, pt.y());
}

void BoundsBuilder::add(const Primitive &p)
{
    switch (p.kind) {
    case Primitive::Kind::Polyline:
        for (const QPointF &pt : p.points)
            add(pt);
        break;
    case Primitive::Kind::Circle:
    case Primitive::Kind::Arc:
        // An arc is boxed as its whole circle, so its box can be larger than the arc itself.
        add(p.center - QPointF(p.radius, p.radius));
        add(p.center + QPointF(p.radius, p.radius));
        break;
    case Primitive::Kind::Text: {
        // Each character is taken as 0.8 of the height wide: height 2.5, width factor 1 and "ABCD"
        // give a length of 8.
        const double len = p.height * p.widthFactor * 0.8 * p.text.size();
        const double a = p.rotation * M_PI / 180.0;
        // Most texts are not turned: no trigonometry for them.
        const double c = a == 0 ? 1.0 : std::cos(a), s = a == 0 ? 0.0 : std::sin(a);
        const QPointF dir(c, s);
        const QPointF up(-s, c);
        add(p.position);
        add(p.position + dir * len);
        add(p.position + up * p.height);
        add(p.position + dir * len + up * p.height);
        break;
    }
    }
}

QRectF BoundsBuilder::rect() const
{
    // With nothing added, an empty QRectF comes back, and callers can test isEmpty() first.
    if (!m_any)
        return QRectF();
    return QRectF(QPointF(m_x0, m_y0), QPointF(m_x1, m_y1));
}

QRectF boundsOf(const Primitives &primitives)
{
    BoundsBuilder b;
    for (const Primitive &p : primitives)
        b.add(p);
    return b.rect();
}

} // namespace host
