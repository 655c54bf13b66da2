// Dashed lines as the CAD application draws them: the pattern of the
// object's linetype (ByLayer through its layer), scaled by $LTSCALE and the
// object's own linetype scale, laid along the line from its start.
#pragma once

#include "host/flatten.h"

#include <QPolygonF>
#include <QString>

#include <map>
#include <vector>

class QPainter;

namespace host {

// The linetypes of one drawing as read at one time.
class LinetypeTable {
public:
    void read(const Drawing &drawing);
    // The pattern to draw an item with (lengths in drawing units, scaled),
    // or null for a solid line.
    const std::vector<double> *patternOf(const Drawing &drawing, const DrawItem &item,
                                         std::vector<double> &scratch) const;
    // The same for a linetype name (empty: the one of linetypeLayer) and
    // the object's linetype scale.
    const std::vector<double> *patternOf(const Drawing &drawing, const QString &linetype, LayerId linetypeLayer,
                                         double linetypeScale, std::vector<double> &scratch) const;
    double ltscale() const { return m_ltscale; }
    // The pattern of a linetype as the table gives it (null: solid), and
    // that pattern times $LTSCALE and the object's scale, into scratch.
    const std::vector<double> *basePattern(const QString &linetype) const;
    const std::vector<double> *scaled(const std::vector<double> *base, double linetypeScale,
                                      std::vector<double> &scratch) const;

private:
    std::map<QString, std::vector<double>> m_patterns; // upper-case names
    double m_ltscale = 1;
};

// Lays the pattern along the points (closed: back to the first point too)
// and appends the dashes; a dot is a dash of two equal points.  Returns
// false, appending nothing, when the line would need more than maxDashes
// pieces (drawn solid then, its dashes too small to see).
bool dashPolyline(const std::vector<QPointF> &points, bool closed, const std::vector<double> &pattern,
                  std::vector<QPolygonF> &out, size_t maxDashes = 20000);

// Draws the points dashed with the painter's pen and transform; solid where
// the pattern repeats in less than a pixel or two.
void drawDashed(QPainter &painter, const std::vector<QPointF> &points, bool closed,
                const std::vector<double> &pattern, double pixelsPerUnit);

} // namespace host
