/*
 * Turns a list of drawing primitives into a placeable Windows metafile in memory, and can save it
 * to a file. Writer maps world coordinates onto a signed 16-bit grid whose long side is 10,000
 * units plus a margin. It emits records through Records, which collects 16-bit words and fills in
 * each record's size afterwards, while ObjectTable hands out the slot numbers that SELECTOBJECT
 * and DELETEOBJECT records refer to. run() writes the setup records, a null brush, the records for
 * each primitive, the deletes of the objects still selected and the end record. assemble() then
 * puts the placeable and standard headers in front, taking sizes and the object count from the
 * finished records.
 */
#include "host/wmf_writer.h"

#include "host/wmf_records.h"
#include "platform/codepage.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <vector>

namespace host {

namespace {

// Length in metafile units given to the longer side of the primitives' bounding box; the shorter
// side scales by the same factor.
constexpr double kLongSide = 10000.0;
// Blank units added on each side, so the picture is the scaled box plus 200 units in each
// direction.
constexpr int kMargin = 100;
// Written into the placeable header; a full long side of 10,000 + 200 units then measures about
// 7.1 inches.
constexpr int kUnitsPerInch = 1440;

using namespace wmf;

// Calls must come as begin(), the parameter writers, then end(), one record at a time: begin()
// remembers where the record starts and end() fills in its size, so an unfinished record would be
// overwritten.
class Records {
public:
    void begin(std::uint16_t function)
    {
        // Two placeholder words for the 32-bit record size in words, then the function number;
        // end() overwrites the placeholders.
        m_start = m_words.size();
        m_words.push_back(0);
        m_words.push_back(0); // size, filled by end()
        m_words.push_back(function);
    }
    // Keeps the low 16 bits of a signed value, so -5 goes in as 0xFFFB; coordinates are clamped
    // before they get here.
    void word(int v) { m_words.push_back(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void uword(std::uint16_t v) { m_words.push_back(v); }
    void dword(std::uint32_t v)
    {
        // Low word first, as the metafile's little-endian 32-bit fields require.
        m_words.push_back(static_cast<std::uint16_t>(v & 0xffff));
        m_words.push_back(static_cast<std::uint16_t>(v >> 16));
    }
    void bytes(const QByteArray &b) // padded to a whole word
    {
        // Packs two bytes per word with the first byte low; an odd count gets a zero high byte, so
        // "ABC" becomes 0x4241, 0x0043.
        for (qsizetype i = 0; i < b.size(); i += 2) {
            const auto lo = static_cast<std::uint8_t>(b[i]);
            const auto hi = i + 1 < b.size() ? static_cast<std::uint8_t>(b[i + 1]) : 0;
            m_words.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
        }
    }
    void end()
    {
        // The size counts every word from the size field through the last parameter, so a record
        // without parameters such as META_EOF is 3 words.
        const std::uint32_t size = static_cast<std::uint32_t>(m_words.size() - m_start);
        m_words[m_start] = static_cast<std::uint16_t>(size & 0xffff);
        m_words[m_start + 1] = static_cast<std::uint16_t>(size >> 16);
        // The largest record is needed by the standard header.
        m_maxRecord = std::max(m_maxRecord, size);
    }
    const std::vector<std::uint16_t> &words() const { return m_words; }
    std::uint32_t maxRecord() const { return m_maxRecord; }

private:
    std::vector<std::uint16_t> m_words;
    size_t m_start = 0;
    std::uint32_t m_maxRecord = 0;
};

// The metafile's object table: an object takes the lowest free slot.
class ObjectTable {
public:
    // Reuses the lowest released slot before growing. For example, with slots 0 and 1 in use and 1
    // released, the next create() returns 1.
    int create()
    {
        for (size_t i = 0; i < m_used.size(); ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                return static_cast<int>(i);
            }
        m_used.push_back(true);
        return static_cast<int>(m_used.size() - 1);
    }
    // The table never shrinks; because slots are reused first, size() is the peak number of
    // objects alive at once, which goes into the header.
    void release(int index) { m_used[static_cast<size_t>(index)] = false; }
    int size() const { return static_cast<int>(m_used.size()); }

private:
    std::vector<bool> m_used;
};

// COLORREF layout: red in the low byte, then green, then blue, with alpha dropped; qRgb(0x12,
// 0x34, 0x56) becomes 0x00563412.
std::uint32_t colorRef(QRgb c)
{
    return static_cast<std::uint32_t>(qRed(c)) | (static_cast<std::uint32_t>(qGreen(c)) << 8)
           | (static_cast<std::uint32_t>(qBlue(c)) << 16);
}

// Coordinates must fit a signed 16-bit field. NaN and infinities become 0, and other values are
// limited to ±32000 and rounded, so 40000.6 gives 32000.
int clamp16(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::lround(std::clamp(v, -32000.0, 32000.0)));
}

class Writer {
public:
    explicit Writer(const Primitives &prims) : m_prims(prims)
    {
        const QRectF box = boundsOf(prims);
        // x is measured from the box's left and y from its bottom, because y() mirrors the axis.
        m_x0 = box.left();
        m_y1 = box.bottom();
        const double longSide = std::max(box.width(), box.height());
        // A zero-size box keeps scale 1. For example, a 200 x 50 box gives scale 50, width 10200
        // and height 2700.
        m_scale = longSide > 0 ? kLongSide / longSide : 1.0;
        m_width = static_cast<int>(std::ceil(box.width() * m_scale)) + 2 * kMargin;
        m_height = static_cast<int>(std::ceil(box.height() * m_scale)) + 2 * kMargin;
    }

    QByteArray run()
    {
        // Window origin 0,0 with an extent equal to the header's width and height, so the picture
        // fills the frame the placeable header gives.
        rec(META_SETMAPMODE, {8}); // MM_ANISOTROPIC
        rec(META_SETWINDOWORG, {0, 0});
        // Parameters go in reverse order (height before width), as in every record here; ELLIPSE
        // and ARC likewise take bottom, right, top, left.
        rec(META_SETWINDOWEXT, {m_height, m_width});
        rec(META_SETBKMODE, {1}); // TRANSPARENT
        rec(META_SETTEXTALIGN, {24}); // TA_BASELINE | TA_LEFT

        // The null brush is selected before any drawing so that circles and polygons stay
        // unfilled.
        const int brush = m_objects.create();
        m_r.begin(META_CREATEBRUSHINDIRECT);
        m_r.uword(1); // BS_NULL
        m_r.dword(0);
        m_r.uword(0);
        m_r.end();
        rec(META_SELECTOBJECT, {brush});

        for (const Primitive &p : m_prims)
            draw(p);
        if (m_prims.empty()) {
            // An empty picture: readers size the picture by what is drawn, so
            // draw its diagonal with the null pen.
            m_r.begin(META_CREATEPENINDIRECT);
            m_r.uword(5); // PS_NULL
            m_r.word(0);
            m_r.word(0);
            m_r.dword(0);
            m_r.end();
            m_pen = m_objects.create();
            rec(META_SELECTOBJECT, {m_pen});
            // Two points, from corner (0,0) to (width, height).
            rec(META_POLYLINE, {2, 0, 0, m_width, m_height});
        }

        // Only the pen and font still selected remain here; earlier ones were deleted as they were
        // replaced.
        if (m_pen >= 0)
            rec(META_DELETEOBJECT, {m_pen});
        if (m_font >= 0)
            rec(META_DELETEOBJECT, {m_font});
        rec(META_DELETEOBJECT, {brush});
        m_r.begin(META_EOF);
        m_r.end();
        return assemble();
    }

private:
    // Shorthand for a record whose parameters are all signed 16-bit words in the given order.
    void rec(std::uint16_t function, std::initializer_list<int> params)
    {
        m_r.begin(function);
        for (int v : params)
            m_r.word(v);
        m_r.end();
    }

    int x(double wx) const { return clamp16((wx - m_x0) * m_scale + kMargin); }
    // Mirrored about the box's bottom so that larger world y is higher on the page. With box top
    // 0, height 50 and scale 50, world y 50 maps to 100 and world y 0 maps to 2600.
    int y(double wy) const { return clamp16((m_y1 - wy) * m_scale + kMargin); }
    // Distances are only scaled, never shifted.
    int len(double d) const { return clamp16(d * m_scale); }

    // A new pen is made only when the colour changes. It is selected before the old one is
    // deleted, and it is created before the old slot is released, so the two never share a slot.
    void usePen(QRgb color)
    {
        if (m_pen >= 0 && m_penColor == color)
            return;
        const int pen = m_objects.create();
        m_r.begin(META_CREATEPENINDIRECT);
        m_r.uword(0); // PS_SOLID
        m_r.word(0);  // width: one device pixel
        m_r.word(0);
        m_r.dword(colorRef(color));
        m_r.end();
        rec(META_SELECTOBJECT, {pen});
        if (m_pen >= 0) {
            rec(META_DELETEOBJECT, {m_pen});
            m_objects.release(m_pen);
        }
        m_pen = pen;
        m_penColor = color;
    }

    void draw(const Primitive &p)
    {
        switch (p.kind) {
        case Primitive::Kind::Polyline:
            drawPolyline(p);
            break;
        case Primitive::Kind::Circle:
            usePen(p.color);
            // The circle's bounding box in the order bottom, right, top, left. Because y()
            // mirrors, center.y - radius gives the larger metafile y.
            rec(META_ELLIPSE, {y(p.center.y() - p.radius), x(p.center.x() + p.radius),
                               y(p.center.y() + p.radius), x(p.center.x() - p.radius)});
            break;
        case Primitive::Kind::Arc: {
            usePen(p.color);
            // Angles are in degrees. For center (0,0), radius 10 and angles 0 to 90, s = (10,0)
            // and e = (0,10). The record takes the end point, the start point and then the box,
            // each as y before x.
            const double a0 = p.startAngle * M_PI / 180.0;
            const double a1 = p.endAngle * M_PI / 180.0;
            const QPointF s = p.center + QPointF(std::cos(a0), std::sin(a0)) * p.radius;
            const QPointF e = p.center + QPointF(std::cos(a1), std::sin(a1)) * p.radius;
            rec(META_ARC, {y(e.y()), x(e.x()), y(s.y()), x(s.x()), y(p.center.y() - p.radius),
                           x(p.center.x() + p.radius), y(p.center.y() + p.radius),
                           x(p.center.x() - p.radius)});
            break;
        }
        case Primitive::Kind::Text:
            drawText(p);
            break;
        }
    }

    void drawPolyline(const Primitive &p)
    {
        // Fewer than two points draws nothing and creates no pen.
        if (p.points.size() < 2)
            return;
        usePen(p.color);
        // A record holds at most 32,767 points; long polylines are split.
        const size_t chunk = 8000;
        size_t i = 0;
        while (i + 1 < p.points.size()) {
            const size_t n = std::min(chunk, p.points.size() - i);
            // Only an unsplit closed polyline becomes a POLYGON; split pieces are polylines, and
            // the closing edge is drawn afterwards.
            const bool whole = i == 0 && n == p.points.size();
            m_r.begin(whole && p.closed ? META_POLYGON : META_POLYLINE);
            m_r.word(static_cast<int>(n));
            for (size_t k = i; k < i + n; ++k) {
                m_r.word(x(p.points[k].x()));
                m_r.word(y(p.points[k].y()));
            }
            m_r.end();
            // Neighbouring pieces share one point so there is no gap: 10,000 points give pieces
            // 0..7999 and 7999..9999, and the loop then stops at i = 9999.
            i += n - 1;
        }
        // The closing edge from the last point back to the first is needed only when a closed line
        // was split, i.e. it has more than 8000 points.
        if (p.closed && p.points.size() > chunk) {
            m_r.begin(META_POLYLINE);
            m_r.word(2);
            m_r.word(x(p.points.back().x()));
            m_r.word(y(p.points.back().y()));
            m_r.word(x(p.points.front().x()));
            m_r.word(y(p.points.front().y()));
            m_r.end();
        }
    }

    void drawText(const Primitive &p)
    {
        if (p.text.isEmpty())
            return;
        // Only printable ASCII, 0x20..0x7E, counts as plain; any control or wider character sends
        // the text through the code-page conversion.
        bool ascii = true;
        for (QChar c : p.text)
            if (c.unicode() > 0x7e || c.unicode() < 0x20)
                ascii = false;
        // Texts go in the code page of the CAD machines (Shift-JIS); a text of
        // plain ASCII is written as such.
        QByteArray encoded;
        int charset = 0; // ANSI_CHARSET
        if (ascii) {
            encoded = p.text.toLatin1();
        } else {
            encoded = platform::toAnsi(p.text);
            charset = 128; // SHIFTJIS_CHARSET
        }
        // Caps the TEXTOUT record's size.
        if (encoded.size() > 4000)
            encoded.truncate(4000);

        usePen(p.color);
        // m_textColorSet makes the first text write its colour even when that colour equals the
        // initial 0; after that, the colour is written only on change.
        if (m_textColor != p.color || !m_textColorSet) {
            m_r.begin(META_SETTEXTCOLOR);
            m_r.dword(colorRef(p.color));
            m_r.end();
            m_textColor = p.color;
            m_textColorSet = true;
        }
        // A negative height in the font record asks for the character (em) height. The 1.4 factor
        // turns the cap height into an em height, and the minimum of 1 keeps a tiny text from
        // meaning height 0.
        const int h = std::max(1, len(p.height * 1.4)); // em height from cap height
        // Escapement is in tenths of a degree; fmod keeps the rotation within ±360, so 450 becomes
        // 90, giving 900.
        const int escapement = clamp16(std::fmod(p.rotation, 360.0) * 10.0);
        const int font = m_objects.create();
        m_r.begin(META_CREATEFONTINDIRECT);
        m_r.word(-h);
        // Width 0 leaves the width to the font. Otherwise it is half the height times the width
        // factor, so h 100 with factor 0.8 gives 40.
        m_r.word(p.widthFactor != 1.0 ? std::max(1, clamp16(h * 0.5 * p.widthFactor)) : 0);
        m_r.word(escapement);
        m_r.word(escapement);
        m_r.word(400); // FW_NORMAL
        // The remaining font fields are single bytes, followed by the NUL-terminated face name;
        // bytes() pads the whole run to a word.
        QByteArray lf;
        lf += char(0); // italic
        lf += char(0); // underline
        lf += char(0); // strike out
        lf += char(charset);
        lf += char(0); // out precision
        lf += char(0); // clip precision
        lf += char(0); // quality
        lf += char(0); // pitch and family
        QByteArray face = charset == 128 ? QByteArray("MS Gothic") : QByteArray("Arial");
        face += char(0);
        lf += face;
        m_r.bytes(lf);
        m_r.end();
        // Same order as usePen: select the new font, then delete and release the old one.
        rec(META_SELECTOBJECT, {font});
        if (m_font >= 0) {
            rec(META_DELETEOBJECT, {m_font});
            m_objects.release(m_font);
        }
        m_font = font;

        m_r.begin(META_TEXTOUT);
        // Byte count, then the bytes padded to a word, then y and x of the start point on the
        // baseline.
        m_r.word(static_cast<int>(encoded.size()));
        m_r.bytes(encoded);
        m_r.word(y(p.position.y()));
        m_r.word(x(p.position.x()));
        m_r.end();
    }

    QByteArray assemble() const
    {
        QByteArray out;
        auto put16 = [&out](std::uint16_t v) {
            out += char(v & 0xff);
            out += char(v >> 8);
        };
        auto put32 = [&](std::uint32_t v) {
            put16(static_cast<std::uint16_t>(v & 0xffff));
            put16(static_cast<std::uint16_t>(v >> 16));
        };
        // Placeable header.
        std::uint16_t head[10] = {0xCDD7, 0x9AC6, 0, 0, 0,
                                  static_cast<std::uint16_t>(m_width),
                                  static_cast<std::uint16_t>(m_height),
                                  kUnitsPerInch, 0, 0};
        // The checksum is the XOR of the ten placeable-header words before it.
        std::uint16_t sum = 0;
        for (std::uint16_t w : head)
            sum ^= w;
        for (std::uint16_t w : head)
            put16(w);
        put16(sum);
        // Standard header.
        const auto &words = m_r.words();
        put16(1);      // memory metafile
        put16(9);      // header size in words
        put16(0x0300); // version
        // Size in words of the standard header plus the records, excluding the placeable header.
        put32(static_cast<std::uint32_t>(words.size() + 9));
        // Number of object slots, which is the peak count alive at once.
        put16(static_cast<std::uint16_t>(m_objects.size()));
        put32(m_r.maxRecord());
        put16(0);
        for (std::uint16_t w : words)
            put16(w);
        return out;
    }

    const Primitives &m_prims;
    Records m_r;
    ObjectTable m_objects;
    double m_x0 = 0, m_y1 = 0, m_scale = 1;
    int m_width = 0, m_height = 0;
    int m_pen = -1;
    QRgb m_penColor = 0;
    int m_font = -1;
    QRgb m_textColor = 0;
    bool m_textColorSet = false;
};

} // namespace

// Builds the whole file in memory; no file is touched.
QByteArray placeableWmf(const Primitives &primitives)
{
    return Writer(primitives).run();
}

bool writePlaceableWmf(const QString &path, const Primitives &primitives, QString *error)
{
    const QByteArray data = placeableWmf(primitives);
    // Written beside the target and renamed over it: a failed write leaves
    // no half-written file.  No flush to disk: pictures are made again
    // whenever they are needed, and a layer window writes one per layer.
    const QString temporary = path + QStringLiteral(".part");
    QFile file(temporary);
    const auto fail = [&](const QString &why) {
        // error may be null, in which case the message is dropped.
        if (error)
            *error = why;
        file.close();
        QFile::remove(temporary);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(file.errorString());
    // A short write counts as a failure; flush() hands Qt's buffer to the system so write errors
    // show up here.
    if (file.write(data) != data.size() || !file.flush())
        return fail(file.errorString());
    file.close();
    // On failure the system's message for errno becomes the error and the .part file is removed.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

} // namespace host
