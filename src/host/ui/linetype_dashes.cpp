/*
 * Turns a drawing's linetypes into scaled dash patterns and lays them along polylines.
 * LinetypeTable::read must run first: it copies the drawing's patterns and its $LTSCALE. patternOf
 * then resolves an empty linetype through the layer, finds the base pattern by name and scales it
 * into the caller's scratch vector, returning that vector's address, so the result holds only
 * until scratch changes. dashPolyline cuts the points into pieces, where an element of zero or
 * more draws, a negative one skips and zero is a dot; drawDashed draws those pieces or falls back
 * to the solid line.
 */
#include "host/ui/linetype_dashes.h"

#include <QLineF>
#include <QPainter>

#include <cmath>

namespace host {

void LinetypeTable::read(const Drawing &drawing)
{
    m_patterns = drawing.linetypePatterns();
    const auto ltscale = drawing.headerReal(QStringLiteral("$LTSCALE"));
    // A missing, zero or negative $LTSCALE counts as 1.
    m_ltscale = ltscale && *ltscale > 0 ? *ltscale : 1.0;
}

const std::vector<double> *LinetypeTable::patternOf(const Drawing &drawing, const DrawItem &item,
                                                    std::vector<double> &scratch) const
{
    return patternOf(drawing, item.linetype, item.linetypeLayer, item.linetypeScale, scratch);
}

const std::vector<double> *LinetypeTable::patternOf(const Drawing &drawing, const QString &linetype,
                                                    LayerId linetypeLayer, double linetypeScale,
                                                    std::vector<double> &scratch) const
{
    QString name = linetype;
    if (name.isEmpty()) {
        // An empty name with no layer, or with a layer the drawing lacks, means a solid line.
        if (linetypeLayer == NoLayer || !drawing.layerExists(linetypeLayer))
            return nullptr;
        name = drawing.layerLinetype(linetypeLayer);
    }
    return scaled(basePattern(name), linetypeScale, scratch);
}

const std::vector<double> *LinetypeTable::basePattern(const QString &linetype) const
{
    if (m_patterns.empty() || linetype.isEmpty())
        return nullptr;
    // Names are matched by upper-casing them, as the table's keys are kept.
    const auto it = m_patterns.find(linetype.toUpper());
    // A linetype with an empty pattern is drawn solid too.
    if (it == m_patterns.end() || it->second.empty())
        return nullptr;
    return &it->second;
}

const std::vector<double> *LinetypeTable::scaled(const std::vector<double> *base, double linetypeScale,
                                                 std::vector<double> &scratch) const
{
    if (!base)
        return nullptr;
    // Example: $LTSCALE 2 and an object scale of 0.5 give 1, so {0.5, -0.25} stays {0.5, -0.25};
    // an object scale of zero or less counts as 1.
    const double scale = m_ltscale * (linetypeScale > 0 ? linetypeScale : 1.0);
    scratch.resize(base->size());
    for (size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = (*base)[i] * scale;
    return &scratch;
}

bool dashPolyline(const std::vector<QPointF> &points, bool closed, const std::vector<double> &pattern,
                  std::vector<QPolygonF> &out, size_t maxDashes)
{
    double period = 0;
    for (double v : pattern)
        period += std::abs(v);
    // Fewer than two points, no pattern, or a period that is not positive (all dots, or NaN) gives
    // nothing, and the caller draws solid.
    if (points.size() < 2 || pattern.empty() || !(period > 0))
        return false;
    double length = 0;
    const size_t n = points.size();
    const size_t segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i)
        length += QLineF(points[i], points[(i + 1) % n]).length();
    // The piece count is estimated as periods along the line times elements per period: a 100-unit
    // line with period 2 and 4 elements needs about 200. A non-finite length also gives nothing.
    if (!std::isfinite(length) || length / period * static_cast<double>(pattern.size()) > static_cast<double>(maxDashes))
        return false;

    size_t element = 0;
    double left = std::abs(pattern[0]); // of the current element
    QPolygonF dash;
    auto penDown = [&] { return pattern[element] >= 0; };
    for (size_t s = 0; s < segments; ++s) {
        const QPointF a = points[s];
        const QPointF b = points[(s + 1) % n];
        const double segLength = QLineF(a, b).length();
        double at = 0;
        while (true) {
            // A drawing element opens its dash where the walk stands on this segment.
            if (penDown() && dash.isEmpty())
                dash << a + (b - a) * (segLength > 0 ? at / segLength : 0);
            if (pattern[element] == 0) {
                // A dot: a dash without length.
                dash << dash.front();
                out.push_back(dash);
                dash.clear();
                element = (element + 1) % pattern.size();
                left = std::abs(pattern[element]);
                continue;
            }
            // Walks the smaller of what is left of the element and of the segment.
            const double step = std::min(left, segLength - at);
            at += step;
            left -= step;
            // The tolerance, relative to the period, keeps rounding from leaving a sliver of an
            // element for the next segment.
            if (left > 1e-12 * period) {
                // The segment ends inside this element.
                if (penDown())
                    dash << b;
                break;
            }
            if (penDown()) {
                dash << a + (b - a) * (segLength > 0 ? at / segLength : 0);
                out.push_back(dash);
                dash.clear();
            }
            element = (element + 1) % pattern.size();
            left = std::abs(pattern[element]);
            // When the element ends exactly at the segment's end, the next element starts on the
            // next segment.
            if (at >= segLength)
                break;
        }
    }
    // A dash still open when the line ends is kept if it has two points.
    if (dash.size() >= 2)
        out.push_back(dash);
    return true;
}

void drawDashed(QPainter &painter, const std::vector<QPointF> &points, bool closed,
                const std::vector<double> &pattern, double pixelsPerUnit)
{
    double period = 0;
    for (double v : pattern)
        period += std::abs(v);
    std::vector<QPolygonF> dashes;
    // Dashes only when one period spans at least two pixels: a period of 0.5 at 3 pixels per unit
    // is 1.5 pixels and draws solid, as does a line dashPolyline refuses.
    if (period * pixelsPerUnit >= 2.0 && dashPolyline(points, closed, pattern, dashes)) {
        for (const QPolygonF &d : dashes) {
            // A two-point dash of equal points is a dot.
            if (d.size() == 2 && d[0] == d[1])
                painter.drawPoint(d[0]);
            else
                painter.drawPolyline(d);
        }
        return;
    }
    const QPolygonF poly(points.begin(), points.end());
    if (closed)
        painter.drawPolygon(poly);
    else
        painter.drawPolyline(poly);
}

} // namespace host
