// Reduces the objects of a drawing to flat primitives (primitives.h): block
// references are expanded with their transformation, polyline arcs and
// transformed circles become point lists, texts get their base-line start.
#pragma once

#include "host/dxf/drawing.h"
#include "host/primitives.h"

#include <QTransform>

#include <memory>
#include <vector>

namespace host {

// One primitive with what decides its colour and visibility when drawn.
struct DrawItem {
    EntityId entity = NoEntity; // the top-level object it belongs to
    LayerId layer = NoLayer;    // the layer it is drawn on (layer "0" in a
                                // block takes the reference's layer)
    LayerId topLayer = NoLayer; // the top-level object's layer
    int color = 256;            // 1..255, or 256: the colour of `layer`
    // The linetype to draw with: a name of the table, or empty for the
    // linetype of `linetypeLayer` (ByLayer, read when drawing); and the
    // object's own linetype scale (group 48, times the reference's for ByBlock).
    QString linetype;
    LayerId linetypeLayer = NoLayer;
    double linetypeScale = 1;
    Primitive primitive;        // primitive.color is not set here
};

// What a flat piece is drawn with, as FlatSink receives it.
struct ItemLook {
    EntityId entity = NoEntity;
    LayerId layer = NoLayer;
    LayerId topLayer = NoLayer;
    int color = 256;
    const QString *linetype = nullptr; // empty: ByLayer through linetypeLayer
    LayerId linetypeLayer = NoLayer;
    double linetypeScale = 1;
};

// Receives the pieces of objects in world coordinates as they are made (a
// view keeps them in its own compact form, without a Primitive each).
class FlatSink {
public:
    virtual ~FlatSink() = default;
    virtual void polyline(const ItemLook &look, const QPointF *points, size_t count, bool closed) = 0;
    // full: a circle (angles 0 and 360).
    virtual void arc(const ItemLook &look, QPointF center, double radius, double startAngle, double endAngle,
                     bool full) = 0;
    virtual void text(const ItemLook &look, QPointF position, double height, double rotation, double widthFactor,
                      const QString &text) = 0;
};

// Reads one top-level object after another, reusing what reading needs
// (one per thread: it keeps scratch lists).
class Flattener {
public:
    explicit Flattener(const Drawing &drawing);
    ~Flattener();
    void flatten(EntityId entity, FlatSink &sink);
    // Whether the commonest objects are read the short way (see
    // Drawing::readPlainGeometry); on unless turned off, which changes
    // nothing in what is made: to compare both ways.
    void setPlainLane(bool on);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Appends the primitives of one top-level object.
void flattenEntity(const Drawing &drawing, EntityId entity, std::vector<DrawItem> &out);

// The text of a TEXT or MTEXT value without its formatting codes; lines of
// MTEXT separated by '\n'.
QString plainText(const QString &text, bool mtext);

// True when the layer is drawn: on and thawed.
bool layerVisible(const Drawing &drawing, LayerId layer);

// The RGB a draw item is painted in (colour 256 resolved by its layer).
QRgb itemColor(const Drawing &drawing, const DrawItem &item);

// Primitives of the objects, each in its effective colour, leaving out those
// on layers that are off or frozen (as the CAD application exports them).
Primitives visiblePrimitives(const Drawing &drawing, const std::vector<EntityId> &entities);

} // namespace host
