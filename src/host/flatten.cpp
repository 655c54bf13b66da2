/*
 * Turns one drawing object into polylines, arcs and texts handed to a FlatSink, expanding block
 * references into the objects inside them with their transform, layer, colour and linetype. A
 * Flattener keeps State between calls: the sink and top object of the current call, one scratch
 * geometry per nesting level, and a cache of blocks whose objects are read once when a block is
 * drawn a second time. flatten() first tries a short lane for plain objects. Otherwise
 * flattenOne() resolves layer, colour and linetype and passes the object to flattenInsert(), which
 * recurses, or to emitShape(), whose emit helpers map points into world coordinates. ItemSink
 * turns the pieces into DrawItems, which visiblePrimitives() filters by layer and colours, while
 * plainText() strips text formatting codes.
 */
#include "host/flatten.h"

#include <QLineF>

#include <unordered_map>

#include <cstring>

#include <cmath>

namespace host {

namespace {

struct QStringHasher {
    // Lets QString key the block cache, using Qt's own qHash.
    size_t operator()(const QString &s) const noexcept { return qHash(s); }
};

// flattenInsert() draws nothing at or past this depth, which also stops a block that references
// itself.
constexpr int kMaxBlockDepth = 16;
constexpr double kDeg = M_PI / 180.0;

// How an object's lines are dashed (see DrawItem).
struct LineStyle {
    // ByLayer leaves linetype empty and names the layer in linetypeLayer; other values name the
    // linetype itself.
    QString linetype;
    LayerId linetypeLayer = NoLayer;
    double scale = 1;
};

// A block as references draw it, looked up once a flattening.
// What an object inside a block reads as: read once for every reference
// to the block once it is drawn a second time.
struct Read {
    EntityGeometry geometry;
    LayerId layer = NoLayer;
    QString plain; // a text's characters without its formatting codes
};

struct BlockUse {
    std::vector<EntityId> inside;
    Point base;
    // Counts the block's references drawn so far; the second one makes flattenInsert() fill read.
    int uses = 0;
    std::vector<Read> read; // by inside's order once kept; never changed then
};

// At most this many objects of blocks are kept read (some dozen MB).
constexpr size_t kMaxKeptReads = 100000;

} // namespace

struct Flattener::State {
    // Layer "0" is looked up once by name, and objects inside blocks on it take the reference's
    // layer.
    explicit State(const Drawing &d) : drawing(d), layer0(d.findLayer(QStringLiteral("0"))) {}

    const Drawing &drawing;
    const LayerId layer0;
    FlatSink *sink = nullptr;
    // The object flatten() was called for; every piece is reported under it.
    EntityId top = NoEntity;
    LayerId topLayer = NoLayer;
    LineStyle style = {}; // of the object being flattened
    // One geometry per nesting level, kept with their lists' room.
    std::vector<std::unique_ptr<EntityGeometry>> geometries;
    int nesting = 0;
    bool plainLane = true; // see Flattener::flatten
    // local is filled by bulgePolyline() and mapped by emitPolyline(); both are reused for every
    // object.
    std::vector<QPointF> local, mapped; // scratch points
    // Filled on first use of each name and never emptied while the Flattener lives.
    std::unordered_map<QString, BlockUse, QStringHasher> blocks;
    // Total objects held in all blocks' read lists, bounded by kMaxKeptReads.
    size_t keptReads = 0;

    BlockUse &block(const QString &name)
    {
        auto it = blocks.find(name);
        if (it == blocks.end())
            it = blocks.emplace(name, BlockUse{drawing.blockEntities(name), drawing.blockBasePoint(name), 0, {}}).first;
        return it->second;
    }
};

namespace {

using Context = Flattener::State;

// What a block reference hands down to the objects inside it.
struct Inherit {
    QTransform transform;   // block coordinates to world
    LayerId layer = NoLayer; // the reference's layer (for objects on "0")
    int color = 256;         // the reference's colour (for ByBlock)
    LineStyle style;         // the reference's linetype (for ByBlock)
    int depth = 0;
};

bool isSimilarity(const QTransform &t, double *scale, bool *mirrored)
{
    // Takes the linear part row by row: both rows must have the same length and be perpendicular,
    // within a relative 1e-9. Example: a 90° turn with scale 2 has rows (0,2) and (-2,0), giving
    // scale 2 and determinant 4, not mirrored. scale(2,1) fails, and its arcs are drawn as
    // polylines.
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double s1 = std::hypot(a, b), s2 = std::hypot(c, d);
    const double dot = a * c + b * d;
    if (s1 <= 0 || std::abs(s1 - s2) > 1e-9 * std::max(s1, s2) || std::abs(dot) > 1e-9 * s1 * s2)
        return false;
    *scale = s1;
    *mirrored = a * d - b * c < 0;
    return true;
}

double textWidth(const QString &text, double height, double widthFactor)
{
    // An estimate without fonts: characters in the wide ranges count a full height, others 0.7 of
    // it. Example: "AB" at height 2.5 and factor 1 is 1.4 × 2.5 = 3.5.
    double w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u < 0xFF61) || (u >= 0xFFE0);
        w += wide ? 1.0 : 0.7;
    }
    return w * height * widthFactor;
}

void arcPoints(std::vector<QPointF> &pts, const QPointF &center, double r, double a0Deg, double a1Deg)
{
    // The sweep runs counter-clockwise in (0, 360], so equal angles make a full circle and 350 to
    // 10 sweeps 20.
    double sweep = a1Deg - a0Deg;
    while (sweep <= 0)
        sweep += 360;
    // Each segment spans at most 6°, with at least 4 segments, and the n + 1 points include both
    // ends. Example: 0 to 90 gives n = 15 and 16 points.
    const int n = std::max(4, static_cast<int>(std::ceil(sweep / 6.0)));
    for (int i = 0; i <= n; ++i) {
        const double a = (a0Deg + sweep * i / n) * kDeg;
        pts.emplace_back(center.x() + r * std::cos(a), center.y() + r * std::sin(a));
    }
}

// The points of a polyline with bulges, in its own coordinates, into pts.
void bulgePolyline(const EntityGeometry &g, bool mirror, std::vector<QPointF> &pts)
{
    pts.clear();
    const size_t n = g.points.size();
    // A closed polyline has one more segment, from the last point back to the first.
    const size_t segments = g.closed ? n : (n ? n - 1 : 0);
    for (size_t i = 0; i < n; ++i) {
        const QPointF p(mirror ? -g.points[i].x : g.points[i].x, g.points[i].y);
        // Repeated points are dropped so no zero-length pieces are emitted.
        if (pts.empty() || pts.back() != p)
            pts.push_back(p);
        if (i >= segments)
            continue;
        // Missing bulges count as straight. Mirroring x reverses each arc's direction, hence the
        // negated bulge.
        double bulge = i < g.bulges.size() ? g.bulges[i] : 0.0;
        if (mirror)
            bulge = -bulge;
        if (std::abs(bulge) < 1e-9)
            continue;
        const Point &qn = g.points[(i + 1) % n];
        const QPointF q(mirror ? -qn.x : qn.x, qn.y);
        const double chord = QLineF(p, q).length();
        if (chord <= 0)
            continue;
        // Example: bulge 1 on a chord of 2 gives theta = π, r = 1 and h = 0, a half circle centred
        // on the chord's midpoint.
        const double theta = 4 * std::atan(bulge); // included angle, + = counter-clockwise
        const double r = chord / (2 * std::sin(std::abs(theta) / 2));
        const QPointF mid = (p + q) / 2;
        const QPointF dir = (q - p) / chord;
        const QPointF normal(-dir.y(), dir.x());
        const double h = r * std::cos(theta / 2) * (bulge > 0 ? 1 : -1);
        // Centre lies left of the chord for a counter-clockwise arc.
        const QPointF c = mid + normal * h;
        const double a0 = std::atan2(p.y() - c.y(), p.x() - c.x());
        // Only the inner points are added. Each arc's end is the next vertex, pushed by the next
        // iteration or, for the closing segment, already the first point.
        const int steps = std::max(2, static_cast<int>(std::ceil(std::abs(theta) / (6 * kDeg))));
        for (int k = 1; k < steps; ++k) {
            const double a = a0 + theta * k / steps;
            pts.emplace_back(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        }
    }
    // A closed outline whose last vertex repeats the first loses the copy.
    if (g.closed && pts.size() > 1 && pts.front() == pts.back())
        pts.pop_back();
}

// True when text is name (ASCII), ignoring its case or not.
template <size_t N>
bool sameAscii(const QString &text, const char (&name)[N], bool ignoringCase)
{
    // N counts the literal's terminating NUL. Only the text is upper-cased, so name must be
    // written in capitals.
    constexpr qsizetype n = qsizetype(N - 1);
    if (text.size() != n)
        return false;
    const QChar *c = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t u = c[i].unicode();
        if (ignoringCase && u >= 'a' && u <= 'z')
            u = char16_t(u - 32);
        if (u != char16_t(name[i]))
            return false;
    }
    return true;
}

// The kinds of objects that are drawn, told apart with one comparison of
// names each.
enum class Kind { Line, Polyline, Circle, Arc, Text, MText, Insert, Dimension, Solid, Face3d, Leader, Point, Other };

// Kinds that readPlainGeometry() reports map directly, and None falls back to Other.
Kind kindOf(PlainKind k)
{
    switch (k) {
    case PlainKind::Line: return Kind::Line;
    case PlainKind::Circle: return Kind::Circle;
    case PlainKind::Arc: return Kind::Arc;
    case PlainKind::LwPolyline: return Kind::Polyline;
    case PlainKind::Text: return Kind::Text;
    case PlainKind::None: break;
    }
    return Kind::Other;
}

Kind kindOf(const QString &t)
{
    if (t.isEmpty())
        return Kind::Other;
    const auto is = [&](const auto &name) { return sameAscii(t, name, false); };
    // Switching on the first character leaves at most three exact, case-sensitive comparisons per
    // name. ATTRIB draws as text and TRACE as a solid.
    switch (t.front().unicode()) {
    case 'L': return is("LINE") ? Kind::Line : is("LWPOLYLINE") ? Kind::Polyline : is("LEADER") ? Kind::Leader : Kind::Other;
    case 'P': return is("POLYLINE") ? Kind::Polyline : is("POINT") ? Kind::Point : Kind::Other;
    case 'C': return is("CIRCLE") ? Kind::Circle : Kind::Other;
    case 'A': return is("ARC") ? Kind::Arc : is("ATTRIB") ? Kind::Text : Kind::Other;
    case 'T': return is("TEXT") ? Kind::Text : is("TRACE") ? Kind::Solid : Kind::Other;
    case 'M': return is("MTEXT") ? Kind::MText : Kind::Other;
    case 'I': return is("INSERT") ? Kind::Insert : Kind::Other;
    case 'D': return is("DIMENSION") ? Kind::Dimension : Kind::Other;
    case 'S': return is("SOLID") ? Kind::Solid : Kind::Other;
    case '3': return is("3DFACE") ? Kind::Face3d : Kind::Other;
    default: return Kind::Other;
    }
}

// linetype points at ctx.style's string, which flattenOne() replaces when it returns. A sink must
// copy it during the call, as ItemSink::push() does.
ItemLook lookOf(const Context &ctx, LayerId layer, int color)
{
    ItemLook look;
    look.entity = ctx.top;
    look.layer = layer;
    look.topLayer = ctx.topLayer;
    look.color = color;
    look.linetype = &ctx.style.linetype;
    look.linetypeLayer = ctx.style.linetypeLayer;
    look.linetypeScale = ctx.style.scale;
    return look;
}

void emitPolyline(Context &ctx, const Inherit &in, LayerId layer, int color, const QPointF *local, size_t count,
                  bool closed)
{
    const QPointF *world = local;
    // Points pass through untouched under an identity transform. Otherwise they are mapped into
    // the shared mapped buffer, which the next call overwrites.
    if (!in.transform.isIdentity()) {
        ctx.mapped.resize(count);
        for (size_t i = 0; i < count; ++i)
            ctx.mapped[i] = in.transform.map(local[i]);
        world = ctx.mapped.data();
    }
    ctx.sink->polyline(lookOf(ctx, layer, color), world, count, closed);
}

void emitArc(Context &ctx, const Inherit &in, LayerId layer, int color, QPointF center, double r,
             double a0, double a1, bool full)
{
    double scale = 1;
    bool mirrored = false;
    // Under a similarity an arc stays an arc: its centre is mapped, its radius scaled and its
    // angles turned by the transform's rotation.
    if (isSimilarity(in.transform, &scale, &mirrored)) {
        const QPointF c = in.transform.map(center);
        double start = a0, end = a1;
        if (!in.transform.isIdentity()) {
            // The rotation is read from the transform's first row, in degrees.
            const double rot = std::atan2(in.transform.m12(), in.transform.m11()) / kDeg;
            if (!mirrored) {
                start = a0 + rot;
                end = a1 + rot;
            } else {
                // A mirror turns the direction round: the arc runs from the
                // image of its end to the image of its start.
                const QPointF s = in.transform.map(center + QPointF(std::cos(a1 * kDeg), std::sin(a1 * kDeg)) * r);
                const QPointF e = in.transform.map(center + QPointF(std::cos(a0 * kDeg), std::sin(a0 * kDeg)) * r);
                start = std::atan2(s.y() - c.y(), s.x() - c.x()) / kDeg;
                end = std::atan2(e.y() - c.y(), e.x() - c.x()) / kDeg;
            }
        }
        ctx.sink->arc(lookOf(ctx, layer, color), c, r * scale, start, end, full);
        return;
    }
    // Under any other transform the arc is split into points in block coordinates, and each point
    // is mapped.
    std::vector<QPointF> pts;
    // A full circle is sampled from 0 to 360 whatever its stored angles.
    arcPoints(pts, center, r, full ? 0 : a0, full ? 360 : a1);
    emitPolyline(ctx, in, layer, color, pts.data(), pts.size(), full);
}

void emitText(Context &ctx, const Inherit &in, LayerId layer, int color, QPointF pos,
              double height, double rotationDeg, double widthFactor, const QString &text)
{
    if (text.isEmpty() || height <= 0)
        return;
    if (in.transform.isIdentity()) {
        ctx.sink->text(lookOf(ctx, layer, color), pos, height, rotationDeg, widthFactor, text);
        return;
    }
    // The text's base and up directions, one unit each, are mapped; their images give the new
    // rotation, the height scale sy and the width scale sx. Example: xScale 2, yScale 1 and no
    // rotation give sx = 2 and sy = 1, so the height stays and the width factor doubles.
    const QPointF position = in.transform.map(pos);
    const QPointF dirEnd = in.transform.map(pos + QPointF(std::cos(rotationDeg * kDeg), std::sin(rotationDeg * kDeg)));
    const QPointF upEnd = in.transform.map(pos + QPointF(-std::sin(rotationDeg * kDeg), std::cos(rotationDeg * kDeg)));
    const double rotation = std::atan2(dirEnd.y() - position.y(), dirEnd.x() - position.x()) / kDeg;
    const double sx = QLineF(position, dirEnd).length();
    const double sy = QLineF(position, upEnd).length();
    ctx.sink->text(lookOf(ctx, layer, color), position, height * sy, rotation,
                   sy > 0 ? widthFactor * sx / sy : widthFactor, text);
}

// Declared ahead since flattenInsert() and flattenOne() call each other.
void flattenOne(Context &ctx, EntityId e, const Inherit &in, const Read *read = nullptr);
// The pieces of an object of any kind but INSERT and DIMENSION, in its
// effective layer and colour (its linetype in ctx.style).
void emitShape(Context &ctx, const Inherit &in, LayerId layer, int color, Kind kind, const EntityGeometry &g,
               bool mirror, const QString *plain);

void flattenText(Context &ctx, const Inherit &in, LayerId layer, int color, const EntityGeometry &g,
                 bool mirror, bool mtext, const QString *plain)
{
    // Kept reads bring their plain text already stripped.
    const QString text = plain ? *plain : plainText(g.text, mtext);
    // Texts with no height are drawn 2.5 high.
    const double h = g.height > 0 ? g.height : 2.5;
    // A mirrored text reads along the reflected direction, so 30° becomes 150°.
    const double rot = mirror ? 180 - g.rotation : g.rotation;
    // (Most texts are not turned: no trigonometry for them.)
    const QPointF dir(rot == 0 ? 1.0 : std::cos(rot * kDeg), rot == 0 ? 0.0 : std::sin(rot * kDeg));
    const QPointF up(-dir.y(), dir.x());
    auto mirrored = [&](const Point &p) { return QPointF(mirror ? -p.x : p.x, p.y); };
    const QPointF ins = g.points.empty() ? QPointF() : mirrored(g.points.front());
    if (!mtext) {
        QPointF pos = ins;
        const double w = textWidth(text, h, g.widthFactor);
        const bool aligned = g.hAlign != 0 || g.vAlign != 0;
        // For aligned texts other than hAlign 3 and 5, the position is worked back from the
        // alignment point using the estimated width and the height. Example: with hAlign 2 and
        // width 3.5, the text starts 3.5 back along its direction from that point.
        if (aligned && g.hAlign != 3 && g.hAlign != 5) {
            const QPointF a = mirrored(g.alignPoint);
            pos = a;
            if (g.hAlign == 1 || g.hAlign == 4)
                pos -= dir * (w / 2);
            else if (g.hAlign == 2)
                pos -= dir * w;
            if (g.hAlign == 4 || g.vAlign == 2)
                pos -= up * (h / 2);
            else if (g.vAlign == 3)
                pos -= up * h;
        }
        emitText(ctx, in, layer, color, pos, h, rot, g.widthFactor, text);
        return;
    }
    // MTEXT is laid out line by line from the newlines plainText() makes. Attachments 1 to 9 give
    // a row and a column, and other values act as 1.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int attach = g.hAlign >= 1 && g.hAlign <= 9 ? g.hAlign : 1;
    const int row = (attach - 1) / 3; // 0 top, 1 middle, 2 bottom
    const int col = (attach - 1) % 3; // 0 left, 1 centre, 2 right
    const double spacing = h * 5.0 / 3.0;
    const double total = h + spacing * (lines.size() - 1);
    double firstBase = 0; // offset of the first base line along up
    if (row == 0)
        firstBase = -h;
    else if (row == 1)
        firstBase = total / 2 - h;
    else
        firstBase = total - h;
    for (int i = 0; i < lines.size(); ++i) {
        // Each line is measured and drawn with width factor 1.
        const double w = textWidth(lines[i], h, 1.0);
        QPointF pos = ins + up * (firstBase - spacing * i);
        if (col == 1)
            pos -= dir * (w / 2);
        else if (col == 2)
            pos -= dir * w;
        emitText(ctx, in, layer, color, pos, h, rot, 1.0, lines[i]);
    }
}

void flattenInsert(Context &ctx, const Inherit &in, LayerId layer, int color, const EntityGeometry &g,
                   bool mirror, bool dimension)
{
    // References past the depth limit, or naming no block, draw nothing.
    if (in.depth >= kMaxBlockDepth || g.blockName.isEmpty())
        return;
    BlockUse &block = ctx.block(g.blockName);
    if (block.inside.empty())
        return;
    const Drawing &d = ctx.drawing;
    // The second reference to a block reads all its objects once, provided the total kept stays
    // within kMaxKeptReads. If it does not, the block is never kept, as uses is past 2 afterwards.
    // Until then, each reference reads its objects one by one.
    if (++block.uses == 2 && block.read.empty() && ctx.keptReads + block.inside.size() <= kMaxKeptReads) {
        // Drawn again: its objects are read once for all references.
        std::vector<Read> read(block.inside.size());
        for (size_t k = 0; k < read.size(); ++k) {
            const EntityId e = block.inside[k];
            d.readEntityGeometry(e, read[k].geometry);
            read[k].layer = d.entityLayerId(e);
            const Kind kind = kindOf(read[k].geometry.type);
            if (kind == Kind::Text || kind == Kind::MText)
                read[k].plain = plainText(read[k].geometry.text, kind == Kind::MText);
        }
        ctx.keptReads += read.size();
        block.read = std::move(read);
    }
    const Point base = block.base;
    const QPointF ins = g.points.empty() ? QPointF() : QPointF(g.points.front().x, g.points.front().y);
    // Counts are clamped to 1 through 1000, so a zero or negative count still draws one copy.
    const int cols = std::clamp(g.columns, 1, 1000);
    const int rows = std::clamp(g.rows, 1, 1000);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // A dimension's block stays in the reference's parent coordinates, since local is left
            // as identity.
            QTransform local;
            if (!dimension) {
                // OCS mirror, then insertion, rotation, array offset, scale, base.
                if (mirror)
                    local.scale(-1, 1);
                local.translate(ins.x(), ins.y());
                local.rotate(g.rotation);
                local.translate(c * g.columnSpacing, r * g.rowSpacing);
                local.scale(g.xScale, g.yScale);
                // Qt applies these calls to a point last first: a block point is moved by -base,
                // scaled, offset to its array cell, rotated, moved to the insertion point and
                // lastly mirrored.
                local.translate(-base.x, -base.y);
            }
            Inherit child;
            // With Qt's row vectors, local acts first and the parent's transform after it.
            child.transform = local * in.transform;
            child.layer = layer;
            child.color = color;
            // ctx.style here is this reference's own linetype, which its ByBlock objects take.
            child.style = ctx.style;
            child.depth = in.depth + 1;
            for (size_t k = 0; k < block.inside.size(); ++k)
                flattenOne(ctx, block.inside[k], child, block.read.empty() ? nullptr : &block.read[k]);
        }
    }
}

void flattenOne(Context &ctx, EntityId e, const Inherit &in, const Read *read)
{
    const Drawing &d = ctx.drawing;
    // The geometry as kept, or read into this nesting level's lists that
    // keep their room.
    if (size_t(ctx.nesting) >= ctx.geometries.size())
        ctx.geometries.push_back(std::make_unique<EntityGeometry>());
    // Each nesting level reads into its own geometry, held through a pointer so it stays put when
    // a deeper level grows the vector. The outer reference's geometry is still read after its
    // nested objects return.
    EntityGeometry &scratch = *ctx.geometries[size_t(ctx.nesting)];
    // Lowers the level again on every return.
    struct Nest {
        int &n;
        ~Nest() { --n; }
    } nest{++ctx.nesting};
    if (!read)
        d.readEntityGeometry(e, scratch);
    const EntityGeometry &g = read ? read->geometry : scratch;
    if (g.invisible)
        return;
    // Layer "0" inside a block takes the reference's layer; ByBlock takes its colour.
    LayerId layer = read ? read->layer : e == ctx.top ? ctx.topLayer : d.entityLayerId(e);
    const bool onLayer0 = in.depth > 0 && layer != NoLayer && layer == ctx.layer0;
    if (onLayer0 && in.layer != NoLayer)
        layer = in.layer;
    int color = g.color;
    // Colour 0 takes the reference's colour inside a block and 7 at the top level. Colour 256 on
    // layer "0" inside a block also takes the reference's colour, and any value outside 1 to 256
    // becomes 7.
    if (color == 0)
        color = in.depth > 0 ? in.color : 7;
    if (color == 256 && onLayer0)
        color = in.color;
    if (color < 1 || color > 256)
        color = 7;
    // ByLayer dashes as the (effective) layer, ByBlock as the reference; at
    // the top level ByBlock is drawn solid.
    LineStyle style;
    const QString &linetype = g.linetype;
    style.scale = g.linetypeScale;
    // BYLAYER and BYBLOCK are matched in any case.
    if (sameAscii(linetype, "BYLAYER", true)) {
        style.linetypeLayer = layer;
    } else if (sameAscii(linetype, "BYBLOCK", true)) {
        if (in.depth > 0) {
            style.linetype = in.style.linetype;
            style.linetypeLayer = in.style.linetypeLayer;
            // Scales multiply down the nesting: 0.5 inside a reference of 2 dashes at 1.
            style.scale *= in.style.scale;
        } else {
            style.linetype = QStringLiteral("CONTINUOUS");
        }
    } else {
        style.linetype = linetype;
    }
    // The caller's style is put back on every return, so pieces the caller emits afterwards keep
    // its linetype.
    struct Restore {
        Context &c;
        LineStyle saved;
        ~Restore() { c.style = saved; }
    } restore{ctx, ctx.style};
    ctx.style = style;

    // A negative extrusion z mirrors the object's x.
    const bool mirror = g.extrusion.z < 0;
    const Kind kind = kindOf(g.type);
    switch (kind) {
    case Kind::Insert:
        flattenInsert(ctx, in, layer, color, g, mirror, false);
        // Only ATTRIB sub-objects are drawn, with the reference's inherited values rather than the
        // block's transform.
        for (EntityId a : d.subEntities(e))
            if (d.entityType(a) == QLatin1String("ATTRIB"))
                flattenOne(ctx, a, in);
        break;
    case Kind::Dimension:
        // Dimensions ignore the mirror and draw their block untransformed.
        flattenInsert(ctx, in, layer, color, g, false, true);
        break;
    default:
        emitShape(ctx, in, layer, color, kind, g, mirror, read ? &read->plain : nullptr);
        break;
    }
}

void emitShape(Context &ctx, const Inherit &in, LayerId layer, int color, Kind kind, const EntityGeometry &g,
               bool mirror, const QString *plain)
{
    auto pt = [&](size_t i) {
        const Point &p = g.points[i];
        // x is negated when mirrored, except for lines, whose points are taken as they are.
        return QPointF(mirror && kind != Kind::Line ? -p.x : p.x, p.y);
    };

    switch (kind) {
    case Kind::Line:
        if (g.points.size() >= 2) {
            const QPointF two[2] = {pt(0), pt(1)};
            emitPolyline(ctx, in, layer, color, two, 2, false);
        }
        break;
    case Kind::Polyline: {
        // bulgePolyline() fills ctx.local, which is read right here before anything else reuses
        // it.
        bulgePolyline(g, mirror, ctx.local);
        const std::vector<QPointF> &pts = ctx.local;
        if (pts.size() >= 2) {
            emitPolyline(ctx, in, layer, color, pts.data(), pts.size(), g.closed);
        } else if (pts.size() == 1) {
            const QPointF two[2] = {pts[0], pts[0]};
            emitPolyline(ctx, in, layer, color, two, 2, false);
        }
        break;
    }
    case Kind::Circle:
        if (!g.points.empty() && g.radius > 0)
            emitArc(ctx, in, layer, color, pt(0), g.radius, 0, 360, true);
        break;
    case Kind::Arc:
        if (!g.points.empty() && g.radius > 0) {
            double a0 = g.startAngle, a1 = g.endAngle;
            // Mirroring reflects angles to 180 - a and swaps the ends to keep counter-clockwise
            // order, so 30 to 90 becomes 90 to 150.
            if (mirror) {
                a0 = 180 - g.endAngle;
                a1 = 180 - g.startAngle;
            }
            emitArc(ctx, in, layer, color, pt(0), g.radius, a0, a1, false);
        }
        break;
    case Kind::Text:
    case Kind::MText:
        flattenText(ctx, in, layer, color, g, mirror, kind == Kind::MText, plain);
        break;
    case Kind::Insert:
    case Kind::Dimension:
        break; // (made by flattenOne)
    case Kind::Solid:
        // The third and fourth points are swapped so the outline runs round the quad; three points
        // make a triangle.
        if (g.points.size() >= 3) {
            QPointF pts[4] = {pt(0), pt(1), pt(2), pt(2)};
            size_t n = 3;
            if (g.points.size() >= 4) {
                pts[2] = pt(3);
                pts[3] = pt(2);
                n = 4;
            }
            emitPolyline(ctx, in, layer, color, pts, n, true);
        }
        break;
    case Kind::Face3d:
    case Kind::Leader: {
        // Faces and leaders are never mirrored. A face is closed and a leader is not.
        std::vector<QPointF> pts;
        for (size_t i = 0; i < g.points.size(); ++i)
            pts.push_back(QPointF(g.points[i].x, g.points[i].y));
        if (pts.size() >= 2)
            emitPolyline(ctx, in, layer, color, pts.data(), pts.size(), kind == Kind::Face3d);
        break;
    }
    case Kind::Point:
        // A point is drawn as a zero-length two-point polyline.
        if (!g.points.empty()) {
            const QPointF two[2] = {pt(0), pt(0)};
            emitPolyline(ctx, in, layer, color, two, 2, false);
        }
        break;
    case Kind::Other:
        break;
    }
}

// Makes DrawItems of the pieces.
class ItemSink : public FlatSink {
public:
    // Every piece becomes one DrawItem carrying the look's fields. Points are copied, since the
    // caller's buffers are reused.
    explicit ItemSink(std::vector<DrawItem> &out) : m_out(out) {}
    void polyline(const ItemLook &look, const QPointF *points, size_t count, bool closed) override
    {
        Primitive p;
        p.kind = Primitive::Kind::Polyline;
        p.closed = closed;
        p.points.assign(points, points + count);
        push(look, std::move(p));
    }
    void arc(const ItemLook &look, QPointF center, double radius, double startAngle, double endAngle,
             bool full) override
    {
        Primitive p;
        p.kind = full ? Primitive::Kind::Circle : Primitive::Kind::Arc;
        p.center = center;
        p.radius = radius;
        p.startAngle = startAngle;
        p.endAngle = endAngle;
        push(look, std::move(p));
    }
    void text(const ItemLook &look, QPointF position, double height, double rotation, double widthFactor,
              const QString &text) override
    {
        Primitive p;
        p.kind = Primitive::Kind::Text;
        p.position = position;
        p.height = height;
        p.rotation = rotation;
        p.widthFactor = widthFactor;
        p.text = text;
        push(look, std::move(p));
    }

private:
    void push(const ItemLook &look, Primitive &&p)
    {
        DrawItem item;
        item.entity = look.entity;
        item.layer = look.layer;
        item.topLayer = look.topLayer;
        item.color = look.color;
        // The linetype string is copied out of ctx.style while it still belongs to this object.
        item.linetype = look.linetype ? *look.linetype : QString();
        item.linetypeLayer = look.linetypeLayer;
        item.linetypeScale = look.linetypeScale;
        item.primitive = std::move(p);
        m_out.push_back(std::move(item));
    }

    std::vector<DrawItem> &m_out;
};

} // namespace

Flattener::Flattener(const Drawing &drawing) : m_state(std::make_unique<State>(drawing)) {}

Flattener::~Flattener() = default;

void Flattener::flatten(EntityId entity, FlatSink &sink)
{
    State &s = *m_state;
    // Per-call state is reset, while the block cache and scratch buffers are kept for later calls.
    s.sink = &sink;
    s.top = entity;
    s.topLayer = s.drawing.entityLayerId(entity);
    s.style = LineStyle();
    s.nesting = 0;
    if (s.plainLane) {
        // Most objects are lines, circles, arcs, polylines and texts drawn
        // in their layer's linetype: read in a shorter pass, drawn with
        // none of the steps that change nothing for them.
        if (s.geometries.empty())
            s.geometries.push_back(std::make_unique<EntityGeometry>());
        EntityGeometry &g = *s.geometries.front();
        // Objects the short read rejects, reported as None, take the full path below.
        const PlainKind plain = s.drawing.readPlainGeometry(entity, g);
        if (plain != PlainKind::None) {
            // A default Inherit: identity transform and depth 0.
            static const Inherit top;
            // The plain lane draws in the top layer's linetype.
            s.style.linetypeLayer = s.topLayer;
            // (ByBlock at the top level, and what is no colour, is white.)
            const int color = g.color >= 1 && g.color <= 256 ? g.color : 7;
            emitShape(s, top, s.topLayer, color, kindOf(plain), g, false, nullptr);
            return;
        }
    }
    // flattenOne() handles every object when the lane is off or rejects it.
    flattenOne(s, entity, Inherit());
}

void Flattener::setPlainLane(bool on)
{
    m_state->plainLane = on;
}

// A new Flattener each call, so no block reads are shared between calls.
void flattenEntity(const Drawing &drawing, EntityId entity, std::vector<DrawItem> &out)
{
    ItemSink sink(out);
    Flattener(drawing).flatten(entity, sink);
}

QString plainText(const QString &text, bool mtext)
{
    // Most texts hold no formatting code: they are their own plain text.
    bool codes = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // MTEXT codes start with a backslash or brace, and TEXT codes with a percent sign.
        if (mtext ? (u == '\\' || u == '{' || u == '}') : u == '%') {
            codes = true;
            break;
        }
    }
    if (!codes)
        return text;
    // What a code stands for is never longer than the code: the plain text
    // is written into a string of the text's length, cut at the end.
    const qsizetype n = text.size();
    // Each code writes no more characters than it consumes, so the write pointer never passes the
    // read index.
    QString out(n, Qt::Uninitialized);
    QChar *w = out.data();
    const QChar *t = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (!mtext) {
            // %%c, %%d and %%p become U+2205, the degree sign and the plus-minus sign, and %%%
            // becomes a single percent. %%u, %%o and %%k are dropped, and any other %% is copied
            // as it is.
            if (c == QLatin1Char('%') && i + 2 < n && t[i + 1] == QLatin1Char('%')) {
                const QChar k = t[i + 2].toLower();
                if (k == QLatin1Char('c')) { *w++ = QChar(0x2205); i += 2; continue; }
                if (k == QLatin1Char('d')) { *w++ = QChar(0x00B0); i += 2; continue; }
                if (k == QLatin1Char('p')) { *w++ = QChar(0x00B1); i += 2; continue; }
                if (k == QLatin1Char('%')) { *w++ = QLatin1Char('%'); i += 2; continue; }
                if (k == QLatin1Char('u') || k == QLatin1Char('o') || k == QLatin1Char('k')) { i += 2; continue; }
            }
            *w++ = c;
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        // A backslash at the very end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            *w++ = c;
            continue;
        }
        const QChar k = t[++i];
        switch (k.unicode()) {
        // \P and \X break the line, \~ becomes a space, and an escaped backslash or brace stands
        // for itself. L, O and K, in either case, are dropped.
        case 'P': case 'X': *w++ = QLatin1Char('\n'); break;
        case '~': *w++ = QLatin1Char(' '); break;
        case '\\': case '{': case '}': *w++ = k; break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
        // Example: \S1#2; gives 1/2. Setting i to the ';' lets the loop step past it, and with no
        // ';' the rest of the text is copied.
        case 'S': { // stacked fraction up to ';'
            qsizetype j = i + 1;
            for (; j < n && t[j] != QLatin1Char(';'); ++j)
                *w++ = t[j] == QLatin1Char('^') || t[j] == QLatin1Char('#') ? QLatin1Char('/') : t[j];
            i = j;
            break;
        }
        case 'U': // \U+XXXX
            // Needs '+' and four more characters; otherwise, or when they are not hex, the U is
            // kept and the rest copied as plain characters. Example: \U+0041 gives A.
            if (i + 5 < n && t[i + 1] == QLatin1Char('+')) {
                bool ok = false;
                const uint code = text.mid(i + 2, 4).toUInt(&ok, 16);
                if (ok) {
                    *w++ = QChar(static_cast<char16_t>(code));
                    i += 5;
                    break;
                }
            }
            *w++ = k;
            break;
        default: { // \f...; \H...; \C...; and the like
            // Codes taking an argument are dropped up to and including their ';', or to the end
            // when none follows. Any other letter is kept without its backslash.
            if (QStringLiteral("fFHhWwQqTtAaCcp").contains(k)) {
                while (i + 1 < n && t[i + 1] != QLatin1Char(';'))
                    ++i;
                ++i;
            } else {
                *w++ = k;
            }
        }
        }
    }
    // Cut to what was written.
    out.truncate(w - out.constData());
    return out;
}

bool layerVisible(const Drawing &drawing, LayerId layer)
{
    // Pieces with no layer are always shown.
    if (layer == NoLayer)
        return true;
    return drawing.layerOn(layer) && !drawing.layerFrozen(layer);
}

QRgb itemColor(const Drawing &drawing, const DrawItem &item)
{
    int aci = item.color;
    // 256 takes the layer's colour, or 7 without a layer, and alpha is set fully opaque.
    if (aci == 256)
        aci = item.layer != NoLayer ? drawing.layerColor(item.layer) : 7;
    return static_cast<QRgb>(0xff000000u | Drawing::aciToRgb(aci));
}

Primitives visiblePrimitives(const Drawing &drawing, const std::vector<EntityId> &entities)
{
    Primitives out;
    std::vector<DrawItem> items;
    ItemSink sink(items);
    // One Flattener serves all objects, so blocks referenced twice are read once.
    Flattener flattener(drawing);
    for (EntityId e : entities) {
        if (!drawing.entityExists(e))
            continue;
        items.clear();
        flattener.flatten(e, sink);
        for (DrawItem &item : items) {
            // A piece is dropped when its own layer is off or frozen, or when the top object's
            // layer is frozen. A top layer that is only off does not hide pieces on other layers.
            if (!layerVisible(drawing, item.layer)
                || (item.topLayer != NoLayer && drawing.layerFrozen(item.topLayer)))
                continue;
            item.primitive.color = itemColor(drawing, item);
            out.push_back(std::move(item.primitive));
        }
    }
    return out;
}

} // namespace host
