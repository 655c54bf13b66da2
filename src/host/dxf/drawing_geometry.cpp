// What a view needs to draw objects: geometry and colours.
#include "host/dxf/drawing_impl.h"
#include "host/dxf/model_helpers.h"
#include "host/dxf/undo_log.h"
#include "host/dxf/error_texts.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

namespace host {

using namespace dxf;

namespace {

// The types a view meets a million times, told apart by a number.
enum class Type {
    Line, LwPolyline, Polyline, Circle, Arc, Text, MText, Attrib, AttDef, Insert, Dimension, Solid,
    Trace, Face3d, Leader, Point, Spline, Vertex, Seqend, Viewport, Hatch, Ellipse, Other
};

constexpr const char *kTypeNames[] = {
    "LINE",  "LWPOLYLINE", "POLYLINE", "CIRCLE", "ARC",    "TEXT",   "MTEXT",    "ATTRIB",
    "ATTDEF", "INSERT",    "DIMENSION", "SOLID", "TRACE",  "3DFACE", "LEADER",   "POINT",
    "SPLINE", "VERTEX",    "SEQEND",   "VIEWPORT", "HATCH", "ELLIPSE",
};
static_assert(std::size(kTypeNames) == size_t(Type::Other));

// The names of the types, each made once, so that an object's type is a
// shared string, not a new one.
const std::vector<QString> &knownTypes()
{
    // Over characters that live as long as the program: copies share no
    // count, so threads reading objects at once do not meet on one.
    static const std::vector<std::u16string> wide = [] {
        std::vector<std::u16string> v;
        for (const char *n : kTypeNames)
            v.emplace_back(n, n + std::strlen(n));
        return v;
    }();
    static const std::vector<QString> known = [] {
        std::vector<QString> v;
        for (const std::u16string &w : wide)
            v.push_back(QString::fromRawData(reinterpret_cast<const QChar *>(w.data()), qsizetype(w.size())));
        return v;
    }();
    return known;
}

// The type's name as a shared string, and its number.
QString typeName(std::string_view type, Type &kind)
{
    const char *const *names = kTypeNames;
    constexpr size_t count = std::size(kTypeNames);
    const std::vector<QString> &known = knownTypes();
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
    const auto same = [&](const char *name) {
        for (size_t k = 1; k < type.size(); ++k)
            if (upper(type[k]) != name[k])
                return false;
        return true;
    };
    // Only names of the same length and first letter are compared whole.
    if (!type.empty()) {
        const char first = upper(type[0]);
        for (size_t i = 0; i < count; ++i)
            if (size_t(known[i].size()) == type.size() && names[i][0] == first && same(names[i])) {
                kind = Type(i);
                return known[i];
            }
    }
    kind = Type::Other;
    return QString::fromLatin1(type.data(), qsizetype(type.size())).toUpper();
}

// The powers of ten a double holds exactly.
constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The codes whose values an object's geometry reads as reals.
constexpr auto kReadAsReal = [] {
    std::array<bool, 256> real{};
    for (const int c : {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33, 40, 41, 42, 43, 44, 45, 50, 51, 210, 220, 230})
        real[size_t(c)] = true;
    return real;
}();

// A real value.  A plain decimal of an ASCII file ("-12.5", "40.0", at
// most 15 significant digits and 22 after the point) is read straight from
// its digits: the digits as an integer divided by a power of ten, both
// exact, is one correctly rounded division and so the very double the
// general reading gives.  Anything else goes the general way.
double realOf(std::string_view rec, const Group &gr, Format fmt)
{
    if (fmt == Format::Ascii) {
        const double *const tens = kTens;
        const char *p = rec.data() + gr.valBegin;
        const char *e = rec.data() + gr.valEnd;
        while (p < e && (*p == ' ' || *p == '\t'))
            ++p;
        while (e > p && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r'))
            --e;
        bool negative = false;
        if (p < e && (*p == '-' || *p == '+')) {
            negative = *p == '-';
            ++p;
        }
        // The digits before and after the point, leading zeros left out.
        std::uint64_t digits = 0;
        int significant = 0, count = 0, after = 0;
        const auto take = [&](int &counter) {
            for (; p < e && static_cast<unsigned char>(*p - '0') < 10; ++p, ++count, ++counter) {
                if (digits == 0 && *p == '0')
                    continue;
                digits = digits * 10 + std::uint64_t(*p - '0');
                ++significant;
            }
        };
        int before = 0;
        take(before);
        if (p < e && *p == '.') {
            ++p;
            take(after);
        }
        if (p == e && count > 0 && significant <= 15 && after <= 22) {
            const double v = double(digits) / tens[after];
            return negative ? -v : v;
        }
    }
    return realValue(rec, gr, fmt).value_or(0);
}

} // namespace

void Drawing::setBeforeChange(std::function<void()> hook)
{
    d->beforeChange = std::move(hook);
}

EntityGeometry Drawing::entityGeometry(EntityId entity) const
{
    EntityGeometry g;
    readEntityGeometry(entity, g);
    return g;
}

namespace {

// The groups of an ASCII record one after another, read as they are met
// and not kept: what scanGroups finds, without its list.
struct AsciiGroups {
    const char *base;
    size_t n;
    size_t pos = 0;

    [[gnu::always_inline]] bool next(Group &g)
    {
        if (!nextCode(g))
            return false;
        finish(g);
        return true;
    }

    // A code as most files write it, right-aligned in three columns ("  0",
    // " 10", "330") before its line ending: its number, nl set to the
    // '\n'; -1 for anything else.  quickGroupCode takes the same codes
    // without branches, which pays in the reader; here, between reals whose
    // digits are read one by one, these branches are about 5% faster.
    [[gnu::always_inline]] static int threeColumnCode(const char *p, const char *end, const char *&nl)
    {
        if (end - p < 5)
            return -1;
        const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
        const char c0 = p[0], c1 = p[1], c2 = p[2];
        if (!digit(c2))
            return -1;
        int value = c2 - '0';
        if (c0 == ' ') {
            if (c1 != ' ') {
                if (!digit(c1))
                    return -1;
                value += 10 * (c1 - '0');
            }
        } else if (digit(c0) && digit(c1)) {
            value += 100 * (c0 - '0') + 10 * (c1 - '0');
        } else {
            return -1;
        }
        if (p[3] == '\n') {
            nl = p + 3;
            return value;
        }
        if (p[3] == '\r' && p[4] == '\n') {
            nl = p + 4;
            return value;
        }
        return -1;
    }

    // The group's code alone; its value is then read by finish() or real().
    [[gnu::always_inline]] bool nextCode(Group &g)
    {
        if (pos >= n)
            return false;
        g.begin = std::uint32_t(pos);
        const char *nl = nullptr;
        int quick = threeColumnCode(base + pos, base + n, nl);
        if (quick < 0)
            quick = quickGroupCode(base + pos, base + n, nl);
        if (quick >= 0) {
            g.code = quick;
        } else {
            nl = static_cast<const char *>(std::memchr(base + pos, '\n', n - pos));
            if (!nl)
                return false;
            const auto code = parseInt(std::string_view(base + pos, size_t(nl - base) - pos));
            if (!code)
                return false;
            g.code = int(*code);
        }
        pos = size_t(nl - base) + 1;
        g.valBegin = std::uint32_t(pos);
        return true;
    }

    // The value's line of the group nextCode() gave.
    [[gnu::always_inline]] void finish(Group &g)
    {
        const char *nl2 = findNewline(base + pos, base + n);
        const size_t lineEnd = nl2 ? size_t(nl2 - base) : n;
        size_t valEnd = lineEnd;
        if (valEnd > pos && base[valEnd - 1] == '\r')
            --valEnd;
        g.valEnd = std::uint32_t(valEnd);
        pos = nl2 ? lineEnd + 1 : n;
        g.end = std::uint32_t(pos);
    }

    // The value of the group nextCode() gave as a real, read in the same
    // pass that finds its line's end: a plain decimal ending its line is
    // taken as realOf takes it (the same digits, the same division), all
    // else is finished and handed to realOf.
    [[gnu::always_inline]] double real(Group &g)
    {
        const char *p = base + pos;
        const char *const e = base + n;
        while (p < e && (*p == ' ' || *p == '\t'))
            ++p;
        bool negative = false;
        if (p < e && (*p == '-' || *p == '+')) {
            negative = *p == '-';
            ++p;
        }
        // (Leading zeros leave the digits at 0 and are not significant.)
        // The loop over the digits is written out wherever a real is read:
        // each place then has branches of its own, which learn how many
        // digits the values read there have (a sixth less time than one
        // loop called from everywhere).
        std::uint64_t digits = 0;
        int significant = 0, count = 0, after = 0;
        const auto take = [&] [[gnu::always_inline]] {
            const char *const from = p;
            for (; p < e && static_cast<unsigned char>(*p - '0') < 10; ++p) {
                digits = digits * 10 + std::uint64_t(*p - '0');
                significant += digits != 0;
            }
            count += int(p - from);
            return int(p - from);
        };
        take();
        if (p < e && *p == '.') {
            ++p;
            after = take();
        }
        const char *valEnd = p;
        if (p < e && *p == '\r')
            ++p;
        if (p < e && *p == '\n' && count > 0 && significant <= 15 && after <= 22) {
            g.valEnd = std::uint32_t(valEnd - base);
            pos = size_t(p - base) + 1;
            g.end = std::uint32_t(pos);
            const double v = double(digits) / kTens[after];
            return negative ? -v : v;
        }
        finish(g);
        return realOf(std::string_view(base, n), g, Format::Ascii);
    }
};

// The groups of a binary record, scanned into a list first.
struct ListedGroups {
    const std::vector<Group> &groups;
    size_t at = 0;

    bool next(Group &g)
    {
        if (at >= groups.size())
            return false;
        g = groups[at++];
        return true;
    }
    bool nextCode(Group &g) { return next(g); }
    void finish(Group &) {}
    double real(const Group &g) { return realOf(bytes, g, fmt); }
    std::string_view bytes;
    Format fmt;
};

// Everything but the lists' room back to its default.
void resetGeometry(EntityGeometry &g)
{
    g.points.clear();
    g.bulges.clear();
    g.closed = false;
    g.radius = 0;
    g.startAngle = 0;
    g.endAngle = 360;
    g.text.resize(0); // (its room kept for the next text)
    g.height = 0;
    g.rotation = 0;
    g.widthFactor = 1;
    g.hAlign = g.vAlign = 0;
    g.alignPoint = Point();
    g.boxWidth = 0;
    g.blockName.clear();
    g.xScale = g.yScale = g.zScale = 1;
    g.columns = g.rows = 1;
    g.columnSpacing = g.rowSpacing = 0;
    g.extrusion = Point{0, 0, 1};
    g.invisible = false;
    g.color = 256;
    g.linetypeScale = 1;
    static const QString byLayer = QStringLiteral("BYLAYER");
    g.linetype = byLayer;
}

template <typename Groups>
void readGeometry(const Drawing &drawing, const Drawing::Impl *d, EntityId entity, std::string_view bytes,
                  Groups &groups, EntityGeometry &g)
{
    resetGeometry(g);
    Group gr;
    const std::string_view type = groups.next(gr) ? trimmed(stringValue(bytes, gr, d->fmt)) : std::string_view();
    Type kind = Type::Other;
    g.type = typeName(type, kind);
    Point pt[4];
    bool have[4] = {false, false, false, false};
    double v40 = 0, v41 = 1, v42 = 1, v43 = 1, v44 = 0, v45 = 0, v50 = 0, v51 = 360;
    bool h41 = false;
    int i70 = 0, i71 = 0, i72 = 0, i73 = 0, i74 = 0;
    const bool lw = kind == Type::LwPolyline;
    const bool spline = kind == Type::Spline;
    QString text3;
    std::string raw1;
    std::string raw3;
    bool in102 = false;
    // 62, 6 and 48 count in the AcDbEntity subclass, or before the first
    // subclass marker when there is none (as entityColor reads them).
    struct Common {
        Group color, linetype, scale;
        bool hasColor = false, hasLinetype = false, hasScale = false;
    } before, inEntity;
    Common *common = &before;
    bool entityMarker = false;
    while (groups.nextCode(gr)) {
        const int c = gr.code;
        if (c >= 1000)
            break;
        // The values of the real codes read here are read as they are
        // found; the others' lines first.
        double value = 0;
        if (c >= 0 && c < 256 && kReadAsReal[size_t(c)])
            value = groups.real(gr);
        else
            groups.finish(gr);
        if (c == 102) {
            const std::string_view v = trimmed(stringValue(bytes, gr, d->fmt));
            in102 = !v.empty() && v.front() == '{';
            continue;
        }
        if (in102)
            continue;
        if (c == 100) {
            if (!entityMarker && trimmed(stringValue(bytes, gr, d->fmt)) == "AcDbEntity") {
                entityMarker = true;
                common = &inEntity;
            } else {
                common = nullptr;
            }
            continue;
        }
        if (common && (c == 62 || c == 6 || c == 48)) {
            bool &has = c == 62 ? common->hasColor : c == 6 ? common->hasLinetype : common->hasScale;
            if (!has) {
                has = true;
                (c == 62 ? common->color : c == 6 ? common->linetype : common->scale) = gr;
            }
        }
        auto real = [&] { return value; };
        auto integer = [&] { return intIn(intValue(bytes, gr, d->fmt), INT_MIN, INT_MAX, 0); };
        if ((lw || spline) && (c == 10 || c == 20 || c == 30 || c == 42)) {
            if (c == 10) {
                g.points.push_back(Point{real(), 0, 0});
                g.bulges.push_back(0);
            } else if (!g.points.empty()) {
                if (c == 20)
                    g.points.back().y = real();
                else if (c == 30)
                    g.points.back().z = real();
                else
                    g.bulges.back() = real();
            }
            continue;
        }
        if (c >= 10 && c <= 13) {
            pt[c - 10].x = real();
            have[c - 10] = true;
        } else if (c >= 20 && c <= 23) {
            pt[c - 20].y = real();
        } else if (c >= 30 && c <= 33) {
            pt[c - 30].z = real();
        } else {
            switch (c) {
            case 1: raw1 = std::string(stringValue(bytes, gr, d->fmt)); break;
            case 2: if (g.blockName.isEmpty()) g.blockName = d->decode(stringValue(bytes, gr, d->fmt)); break;
            case 3: raw3.append(stringValue(bytes, gr, d->fmt)); break;
            case 40: v40 = real(); break;
            case 41: v41 = real(); h41 = true; break;
            case 42: v42 = real(); break;
            case 43: v43 = real(); break;
            case 44: v44 = real(); break;
            case 45: v45 = real(); break;
            case 50: v50 = real(); break;
            case 51: v51 = real(); break;
            case 60: g.invisible = integer() == 1; break;
            case 70: i70 = integer(); break;
            case 71: i71 = integer(); break;
            case 72: i72 = integer(); break;
            case 73: i73 = integer(); break;
            case 74: i74 = integer(); break;
            case 210: g.extrusion.x = real(); break;
            case 220: g.extrusion.y = real(); break;
            case 230: g.extrusion.z = real(); break;
            default: break;
            }
        }
    }
    const Common &found = entityMarker ? inEntity : before;
    if (found.hasColor)
        g.color = std::abs(intIn(intValue(bytes, found.color, d->fmt), -256, 256, 256));
    if (found.hasLinetype) {
        // Objects that name their linetype mostly name the same one.
        thread_local std::string lastRaw;
        thread_local QString lastName;
        const std::string_view raw = stringValue(bytes, found.linetype, d->fmt);
        if (lastName.isNull() || raw != lastRaw) {
            lastRaw.assign(raw);
            lastName = d->decode(raw);
        }
        g.linetype = lastName;
    }
    if (found.hasScale) {
        const auto v = realValue(bytes, found.scale, d->fmt);
        g.linetypeScale = v && std::isfinite(*v) && *v > 0 ? *v : 1.0;
    }
    auto use = [&](int n) {
        for (int k = 0; k < n; ++k)
            g.points.push_back(pt[k]);
    };
    if (kind == Type::Line) {
        use(2);
    } else if (kind == Type::Point) {
        use(1);
    } else if (kind == Type::Circle) {
        use(1);
        g.radius = v40;
    } else if (kind == Type::Arc) {
        use(1);
        g.radius = v40;
        g.startAngle = v50;
        g.endAngle = v51;
    } else if (kind == Type::Text || kind == Type::Attrib || kind == Type::AttDef) {
        use(1);
        g.height = v40;
        g.rotation = v50;
        g.widthFactor = h41 ? v41 : 1;
        g.hAlign = i72;
        g.vAlign = kind == Type::Text ? i73 : i74;
        g.alignPoint = have[1] ? pt[1] : pt[0];
        d->codec->decodeInto(raw1, g.text);
        g.blockName.clear();
    } else if (kind == Type::MText) {
        use(1);
        g.height = v40;
        g.boxWidth = h41 ? v41 : 0;
        g.hAlign = i71;
        g.rotation = have[1] ? std::atan2(pt[1].y, pt[1].x) * 180.0 / M_PI : v50;
        g.text = d->decode(raw3 + raw1);
    } else if (kind == Type::Insert) {
        use(1);
        g.xScale = h41 ? v41 : 1;
        g.yScale = v42;
        g.zScale = v43;
        g.rotation = v50;
        g.columns = std::max(1, i70);
        g.rows = std::max(1, i71);
        g.columnSpacing = v44;
        g.rowSpacing = v45;
    } else if (kind == Type::Solid || kind == Type::Trace || kind == Type::Face3d) {
        use(have[3] ? 4 : 3);
    } else if (lw) {
        g.closed = i70 & 1;
    } else if (kind == Type::Polyline) {
        g.closed = i70 & 1;
        for (EntityId v : drawing.subEntities(entity)) {
            const Parsed vp = parseEntity(*d, v);
            if (!ieq(typeOf(*d, vp), "VERTEX"))
                continue;
            Point q;
            double bulge = 0;
            int flags = 0;
            for (const Group &gr : vp.gs) {
                if (gr.code >= 1000)
                    break;
                const double r = (gr.code == 10 || gr.code == 20 || gr.code == 30 || gr.code == 42)
                                     ? realOf(vp.bytes, gr, d->fmt)
                                     : 0;
                if (gr.code == 10) q.x = r;
                else if (gr.code == 20) q.y = r;
                else if (gr.code == 30) q.z = r;
                else if (gr.code == 42) bulge = r;
                else if (gr.code == 70) flags = intIn(intValue(vp.bytes, gr, d->fmt), INT_MIN, INT_MAX, 0);
            }
            if (flags & 16) // spline frame control point
                continue;
            g.points.push_back(q);
            g.bulges.push_back(bulge);
        }
    } else if (!spline) {
        for (int k = 0; k < 4; ++k)
            if (have[k])
                g.points.push_back(pt[k]);
    }
}

} // namespace

void Drawing::readEntityGeometry(EntityId entity, EntityGeometry &g) const
{
    const std::string_view bytes = d->recBytes(d->ent(entity).rec);
    // ASCII records, nearly all there are, are read in one pass over their
    // lines.
    if (d->fmt == Format::Ascii) {
        AsciiGroups groups{bytes.data(), bytes.size()};
        readGeometry(*this, d.get(), entity, bytes, groups, g);
        return;
    }
    thread_local std::vector<Group> scanned;
    scanGroups(bytes, d->fmt, scanned);
    ListedGroups groups{scanned, 0, bytes, d->fmt};
    readGeometry(*this, d.get(), entity, bytes, groups, g);
}

PlainKind Drawing::readPlainGeometry(EntityId entity, EntityGeometry &g) const
{
    if (d->fmt != Format::Ascii)
        return PlainKind::None;
    const Ent &ent = d->ent(entity);
    const std::string_view bytes = d->recBytes(ent.rec);
    AsciiGroups groups{bytes.data(), bytes.size()};
    Group gr;
    if (!groups.next(gr) || gr.code != 0)
        return PlainKind::None;
    // The type as writers spell it; any other spelling goes the long way.
    const std::string_view type = bytes.substr(gr.valBegin, gr.valEnd - gr.valBegin);
    PlainKind kind = PlainKind::None;
    Type t = Type::Other;
    if (type == "LINE")
        kind = PlainKind::Line, t = Type::Line;
    else if (type == "TEXT")
        kind = PlainKind::Text, t = Type::Text;
    else if (type == "CIRCLE")
        kind = PlainKind::Circle, t = Type::Circle;
    else if (type == "ARC")
        kind = PlainKind::Arc, t = Type::Arc;
    else if (type == "LWPOLYLINE")
        kind = PlainKind::LwPolyline, t = Type::LwPolyline;
    else
        return PlainKind::None;
    resetGeometry(g);
    g.type = knownTypes()[size_t(t)];
    const bool lw = kind == PlainKind::LwPolyline;
    const bool text = kind == PlainKind::Text;
    const bool arc = kind == PlainKind::Arc;
    // The groups are read as readGeometry reads them; a group it would
    // read for some other purpose than these kinds' (a colour, a linetype,
    // a group it reads but these kinds do not have) ends the short pass.
    // A colour counts as readGeometry takes it: the first in the AcDbEntity
    // subclass, or before the first subclass marker when there is none.
    int colorBefore = 256, colorInEntity = 256;
    bool hasBefore = false, hasInEntity = false, entityMarker = false, inCommon = true;
    Point pt[2];
    bool have1 = false, h41 = false;
    double v40 = 0, v41 = 1, v50 = 0, v51 = 360;
    int i70 = 0, i72 = 0, i73 = 0;
    std::string_view raw1;
    const auto integer = [&] {
        groups.finish(gr);
        return intIn(intValue(bytes, gr, d->fmt), INT_MIN, INT_MAX, 0);
    };
    // The common part, as the reading of the file found it, passed over:
    // of its groups only the subclass marker counts here.
    if (ent.common > groups.pos && ent.common <= bytes.size() && d->recs[size_t(ent.rec)].edit < 0) {
        groups.pos = ent.common;
        entityMarker = inCommon = true;
    }
    while (groups.nextCode(gr)) {
        const int c = gr.code;
        if (c >= 1000)
            break;
        switch (c) {
        // Handle, owner, subclass markers, layer (known already), space,
        // lineweight, layout, true colour and transparency (drawn by 62
        // alone), plot style, material, shadows, thickness.
        case 5: case 8: case 39: case 67: case 284: case 330: case 347: case 360: case 370: case 390:
        case 410: case 420: case 430: case 440:
            groups.finish(gr);
            break;
        case 100:
            groups.finish(gr);
            if (!entityMarker) {
                // (As most files write it, compared without trimming.)
                const std::string_view marker(bytes.data() + gr.valBegin, gr.valEnd - gr.valBegin);
                inCommon = marker == "AcDbEntity" || trimmed(marker) == "AcDbEntity";
            } else {
                inCommon = false;
            }
            entityMarker = entityMarker || inCommon;
            break;
        case 62: {
            groups.finish(gr);
            bool &has = entityMarker ? hasInEntity : hasBefore;
            if (inCommon && !has) {
                has = true;
                (entityMarker ? colorInEntity : colorBefore) =
                    std::abs(intIn(intValue(bytes, gr, d->fmt), -256, 256, 256));
            }
            break;
        }
        case 10:
            if (lw) {
                g.points.push_back(Point{groups.real(gr), 0, 0});
                g.bulges.push_back(0);
            } else {
                pt[0].x = groups.real(gr);
            }
            break;
        case 20:
        case 30: {
            const double v = groups.real(gr);
            if (lw) {
                if (!g.points.empty())
                    (c == 20 ? g.points.back().y : g.points.back().z) = v;
            } else {
                (c == 20 ? pt[0].y : pt[0].z) = v;
            }
            break;
        }
        case 11: case 21: case 31: {
            if (kind != PlainKind::Line && !text)
                return PlainKind::None;
            const double v = groups.real(gr);
            (c == 11 ? pt[1].x : c == 21 ? pt[1].y : pt[1].z) = v;
            have1 = have1 || c == 11;
            break;
        }
        case 40:
            if (kind == PlainKind::Line)
                return PlainKind::None;
            v40 = groups.real(gr);
            break;
        case 41:
            if (!lw && !text)
                return PlainKind::None;
            v41 = groups.real(gr);
            h41 = true;
            break;
        case 42: {
            if (!lw)
                return PlainKind::None;
            const double v = groups.real(gr);
            if (!g.points.empty())
                g.bulges.back() = v;
            break;
        }
        case 38: case 43: case 70: case 90: case 91:
            if (!lw)
                return PlainKind::None;
            if (c == 70)
                i70 = integer();
            else
                groups.finish(gr);
            break;
        case 50:
        case 51: {
            if (!arc && !text)
                return PlainKind::None;
            const double v = groups.real(gr);
            (c == 50 ? v50 : v51) = v;
            break;
        }
        case 1: case 7: case 71: case 72: case 73:
            if (!text)
                return PlainKind::None;
            if (c == 1) {
                groups.finish(gr);
                raw1 = stringValue(bytes, gr, d->fmt);
            } else if (c == 72) {
                i72 = integer();
            } else if (c == 73) {
                i73 = integer();
            } else {
                groups.finish(gr);
            }
            break;
        case 210: g.extrusion.x = groups.real(gr); break;
        case 220: g.extrusion.y = groups.real(gr); break;
        case 230: g.extrusion.z = groups.real(gr); break;
        default:
            return PlainKind::None;
        }
    }
    // Turned over: drawn mirrored, the long way.
    if (g.extrusion.z < 0)
        return PlainKind::None;
    if (entityMarker ? hasInEntity : hasBefore)
        g.color = entityMarker ? colorInEntity : colorBefore;
    switch (kind) {
    case PlainKind::Line:
        g.points.push_back(pt[0]);
        g.points.push_back(pt[1]);
        break;
    case PlainKind::Circle:
    case PlainKind::Arc:
        g.points.push_back(pt[0]);
        g.radius = v40;
        if (arc) {
            g.startAngle = v50;
            g.endAngle = v51;
        }
        break;
    case PlainKind::Text:
        g.points.push_back(pt[0]);
        g.height = v40;
        g.rotation = v50;
        g.widthFactor = h41 ? v41 : 1;
        g.hAlign = i72;
        g.vAlign = i73;
        g.alignPoint = have1 ? pt[1] : pt[0];
        d->codec->decodeInto(raw1, g.text);
        break;
    case PlainKind::LwPolyline:
        g.closed = i70 & 1;
        break;
    case PlainKind::None:
        break;
    }
    return kind;
}

int Drawing::effectiveColor(EntityId entity, int blockColor) const
{
    int c = entityColor(entity);
    if (c == 256) {
        const LayerId l = entityLayerId(entity);
        c = l == NoLayer ? 7 : layerColor(l);
    } else if (c == 0) {
        c = blockColor;
    }
    if (c < 1 || c > 255)
        c = 7;
    return c;
}

std::uint32_t Drawing::aciToRgb(int aci)
{
    static const std::uint32_t fixed[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                            0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    static const std::uint32_t grays[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
    if (aci < -255 || aci > 255)
        return fixed[7];
    if (aci < 0)
        aci = -aci;
    if (aci < 10)
        return fixed[aci];
    if (aci >= 250)
        return aci <= 255 ? grays[aci - 250] : 0xFFFFFF;
    // 10..249: 24 hues 15 degrees apart, five shades, full and half saturation.
    static const double value[5] = {255, 165, 127, 76, 38};
    const int hue = (aci - 10) / 10;
    const int k = aci % 10;
    const double v = value[k / 2];
    const double minC = (k % 2) ? v / 2 : 0;
    const double h = hue * 15.0 / 60.0; // sector position 0..6
    const int sector = int(h);
    const double f = h - sector;
    const double up = minC + (v - minC) * f;
    const double down = v - (v - minC) * f;
    double r = 0, gg = 0, b = 0;
    switch (sector % 6) {
    case 0: r = v; gg = up; b = minC; break;
    case 1: r = down; gg = v; b = minC; break;
    case 2: r = minC; gg = v; b = up; break;
    case 3: r = minC; gg = down; b = v; break;
    case 4: r = up; gg = minC; b = v; break;
    default: r = v; gg = minC; b = down; break;
    }
    return (std::uint32_t(r) << 16) | (std::uint32_t(gg) << 8) | std::uint32_t(b);
}

} // namespace host
