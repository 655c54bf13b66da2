/*
 * Reads placeable Windows metafiles and draws them with QPainter. fromBytes checks the 22-byte
 * placeable header and the 18-byte standard header. It keeps only the records that follow them,
 * together with the header's frame, and derives the twips size from the frame and the units per
 * inch. paint hands those records to the local Player, which walks them in order, keeps the
 * metafile's object table and the selected pen, brush, font and text state, and maps logical
 * coordinates onto the target. It does this through a transform placed in front of the painter's
 * own.
 */
#include "tools/layer_picture.h"

#include "host/wmf_records.h"
#include "platform/codepage.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

namespace tools {

namespace {

// The placeable header comes before the standard header; fromBytes drops both, so Player offsets
// start at the first record.
constexpr int kPlaceableSize = 22;
constexpr int kHeaderSize = 18;

using namespace host::wmf;

// Reads a little-endian word; a position whose two bytes are not both inside the array gives 0, so
// truncated data reads as zeros instead of past the end.
std::uint16_t u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 1 >= b.size())
        return 0;
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// Low word first; a half outside the array counts as 0.
std::uint32_t u32(const QByteArray &b, qsizetype at)
{
    return u16(b, at) | (std::uint32_t(u16(b, at + 2)) << 16);
}

// The low byte is red, then green, then blue: 0x0000FF gives pure red. The top byte is ignored.
QColor fromColorRef(std::uint32_t c)
{
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

struct Pen {
    int style = 0; // PS_SOLID; 5 PS_NULL
    int width = 0; // logical units; 0 one device pixel
    QColor color = Qt::black;
};
struct Brush {
    int style = 0; // BS_SOLID; 1 BS_NULL
    QColor color = Qt::white;
};
struct Font {
    int height = 0;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 0;
    QString face;
};
// Other stands for created objects that are never drawn with; it only holds a table slot, so the
// indices of later objects stay aligned.
struct Other {};
using Object = std::variant<std::monostate, Pen, Brush, Font, Other>;

// One record's parameters: 16-bit words after the function number.
class Params {
public:
    Params(const QByteArray &data, qsizetype start, qsizetype words)
        : m_data(data), m_start(start), m_words(words)
    {
    }
    qsizetype count() const { return m_words; }
    // Indices past the record's parameter count read 0, so a short record never picks up words of
    // the next one; s sign-extends, u does not.
    int s(qsizetype i) const { return i < m_words ? std::int16_t(u16(m_data, m_start + 2 * i)) : 0; }
    int u(qsizetype i) const { return i < m_words ? u16(m_data, m_start + 2 * i) : 0; }
    std::uint32_t dword(qsizetype i) const { return std::uint32_t(u(i)) | (std::uint32_t(u(i + 1)) << 16); }
    // Returns at most the bytes left in the record from fromWord on; a start at or past the
    // record's end gives an empty array.
    QByteArray bytes(qsizetype fromWord, qsizetype n) const
    {
        const qsizetype at = m_start + 2 * fromWord;
        n = std::min(n, 2 * (m_words - fromWord));
        if (n <= 0)
            return QByteArray();
        return m_data.mid(at, n);
    }

private:
    // Held by reference: a Params must not outlive the array it reads.
    const QByteArray &m_data;
    qsizetype m_start;
    qsizetype m_words;
};

class Player {
public:
    Player(QPainter &p, const QRect &frame) : m_p(p), m_ext(frame.size()), m_org(frame.topLeft()) {}

    // A record's first dword is its size in 16-bit words, counting the three header words (size
    // and function number). A record of size 5 therefore carries two parameter words, and the next
    // one starts ten bytes further on. Reading stops at META_EOF, at a size under 3, or at a size
    // that would run past the data.
    void run(const QByteArray &data, const QRectF &target)
    {
        m_target = target;
        // The painter's transform on entry; every mapping is composed in front of it, and it is
        // put back at the end.
        m_base = m_p.transform();
        applyMapping();
        m_p.setRenderHint(QPainter::Antialiasing, true);
        m_p.setRenderHint(QPainter::TextAntialiasing, true);
        // Until a brush is selected, shapes are drawn without fill; the default pen is solid
        // black, one device pixel wide.
        m_p.setBrush(Qt::NoBrush);
        selectPen();
        qsizetype pos = 0;
        while (pos + 6 <= data.size()) {
            const std::uint32_t size = u32(data, pos);
            const std::uint16_t function = u16(data, pos + 4);
            if (size < 3 || qsizetype(size) * 2 > data.size() - pos)
                break;
            if (function == META_EOF)
                break;
            record(function, Params(data, pos + 6, qsizetype(size) - 3));
            pos += qsizetype(size) * 2;
        }
        m_p.setTransform(m_base);
    }

private:
    // The window origin maps to the target's top-left and the window extent to its size. Example:
    // extent 1000 by 500, origin (0,0), target 500 by 250 at (10,10) give sx = sy = 0.5, and
    // logical (1000,500) lands on (510,260). A negative extent gives a negative scale and flips
    // that axis.
    void applyMapping()
    {
        const double sx = m_ext.width() != 0 ? m_target.width() / m_ext.width() : 1.0;
        const double sy = m_ext.height() != 0 ? m_target.height() / m_ext.height() : 1.0;
        m_logical = QTransform(sx, 0, 0, sy, m_target.left() - m_org.x() * sx,
                               m_target.top() - m_org.y() * sy);
        m_p.setTransform(m_logical * m_base);
    }

    // A created object takes the lowest free slot, one emptied by META_DELETEOBJECT or else a new
    // one at the end. This keeps each index equal to the one that META_SELECTOBJECT records use.
    int addObject(Object o)
    {
        for (size_t i = 0; i < m_objects.size(); ++i)
            if (std::holds_alternative<std::monostate>(m_objects[i])) {
                m_objects[i] = std::move(o);
                return int(i);
            }
        m_objects.push_back(std::move(o));
        return int(m_objects.size() - 1);
    }

    // Style 5 draws no outline. Widths 0 and 1 become a cosmetic one-pixel pen at any scale, while
    // wider pens scale with the mapping. Styles 1 to 4 give dashed or dotted lines, and any other
    // value keeps a solid line.
    void selectPen()
    {
        if (m_pen.style == 5) {
            m_p.setPen(Qt::NoPen);
            return;
        }
        QPen pen(m_pen.color);
        if (m_pen.width <= 1) {
            pen.setCosmetic(true);
            pen.setWidthF(1.0);
        } else {
            pen.setWidthF(m_pen.width);
        }
        static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                              Qt::DashDotLine, Qt::DashDotDotLine};
        if (m_pen.style >= 0 && m_pen.style < 5)
            pen.setStyle(styles[m_pen.style]);
        m_p.setPen(pen);
    }

    void selectBrush()
    {
        if (m_brush.style == 1)
            m_p.setBrush(Qt::NoBrush);
        else
            m_p.setBrush(m_brush.color);
    }

    // Reads n x,y pairs from word first on; n is cut to the pairs the record holds, and a zero or
    // negative count gives an empty polygon.
    static QPolygonF points(const Params &a, qsizetype first, int n)
    {
        QPolygonF poly;
        n = int(std::min<qsizetype>(n, (a.count() - first) / 2));
        poly.reserve(std::max(0, n));
        for (int i = 0; i < n; ++i)
            poly.append(QPointF(a.s(first + 2 * i), a.s(first + 2 * i + 1)));
        return poly;
    }

    // Example: bottom 100, right 200, top 10, left 20 give the rectangle from (20,10) to
    // (200,100); normalized keeps it valid when the words are swapped.
    static QRectF box(const Params &a, qsizetype at) // bottom, right, top, left
    {
        return QRectF(QPointF(a.s(at + 3), a.s(at + 2)), QPointF(a.s(at + 1), a.s(at))).normalized();
    }

    void record(std::uint16_t function, const Params &a)
    {
        switch (function) {
        case META_SETWINDOWORG:
            // These records store y before x, hence the swapped words; META_MOVETO and META_LINETO
            // do the same.
            m_org = QPoint(a.s(1), a.s(0));
            applyMapping();
            break;
        case META_SETWINDOWEXT:
            // An extent with a zero side is ignored, which keeps the previous mapping.
            if (a.s(0) != 0 && a.s(1) != 0) {
                m_ext = QSize(a.s(1), a.s(0));
                applyMapping();
            }
            break;
        case META_SETTEXTALIGN:
            m_textAlign = a.u(0);
            break;
        case META_SETTEXTCOLOR:
            m_textColor = fromColorRef(a.dword(0));
            break;
        case META_CREATEPENINDIRECT:
            // Words: style, x width, a y width that is not read, then the colour dword at word 3.
            addObject(Pen{a.u(0), a.s(1), fromColorRef(a.dword(3))});
            break;
        case META_CREATEBRUSHINDIRECT:
            addObject(Brush{a.u(0), fromColorRef(a.dword(1))});
            break;
        case META_CREATEFONTINDIRECT: {
            Font f;
            f.height = a.s(0);
            f.width = a.s(1);
            f.escapement = a.s(2);
            // Word 3 is not read. The bytes from word 5 on hold italic, underline, strike-out,
            // charset, four more bytes, then a face name of up to 32 bytes that ends at its first
            // NUL.
            f.weight = a.s(4);
            const QByteArray rest = a.bytes(5, 8 + 32);
            if (rest.size() >= 8) {
                f.italic = rest[0] != 0;
                f.underline = rest[1] != 0;
                f.strikeOut = rest[2] != 0;
                f.charset = std::uint8_t(rest[3]);
                QByteArray face = rest.mid(8);
                const qsizetype nul = face.indexOf('\0');
                if (nul >= 0)
                    face.truncate(nul);
                // Charset 128 decodes through platform::fromAnsi and any other as Latin-1;
                // drawText makes the same choice for strings.
                f.face = f.charset == 128 ? platform::fromAnsi(face) : QString::fromLatin1(face);
            }
            addObject(f);
            break;
        }
        case META_CREATEPALETTE:
        case META_CREATEPATTERNBRUSH:
        case META_DIBCREATEPATTERNBRUSH:
        case META_CREATEREGION:
            addObject(Other{});
            break;
        case META_SELECTOBJECT: {
            const size_t i = size_t(a.u(0));
            // An index outside the table is ignored; selecting an empty slot or an Other object
            // changes nothing.
            if (i >= m_objects.size())
                break;
            const Object &o = m_objects[i];
            if (const auto *pen = std::get_if<Pen>(&o)) {
                m_pen = *pen;
                selectPen();
            } else if (const auto *brush = std::get_if<Brush>(&o)) {
                m_brush = *brush;
                selectBrush();
            } else if (const auto *font = std::get_if<Font>(&o)) {
                // The font is only stored; the next META_TEXTOUT lays it out.
                m_font = *font;
            }
            break;
        }
        case META_DELETEOBJECT: {
            const size_t i = size_t(a.u(0));
            if (i < m_objects.size())
                m_objects[i] = std::monostate{};
            break;
        }
        case META_MOVETO:
            m_at = QPointF(a.s(1), a.s(0));
            break;
        case META_LINETO: {
            const QPointF to(a.s(1), a.s(0));
            m_p.drawLine(m_at, to);
            m_at = to;
            break;
        }
        case META_POLYLINE:
            // The count word comes first and the pairs follow from word 1; a polygon is filled
            // with the current brush.
            m_p.drawPolyline(points(a, 1, a.s(0)));
            break;
        case META_POLYGON:
            m_p.drawPolygon(points(a, 1, a.s(0)));
            break;
        case META_RECTANGLE:
            m_p.drawRect(box(a, 0));
            break;
        case META_ELLIPSE:
            m_p.drawEllipse(box(a, 0));
            break;
        case META_ARC:
            drawArc(a);
            break;
        case META_TEXTOUT: {
            const int n = a.s(0);
            if (n <= 0)
                break;
            // The string is padded to whole words, so the coordinates follow after (n + 1) / 2
            // words, y first. Example: n = 3 takes two words, putting y at word 3 and x at word 4.
            const qsizetype words = (n + 1) / 2;
            const QByteArray bytes = a.bytes(1, n);
            drawText(bytes, QPointF(a.s(1 + words + 1), a.s(1 + words)));
            break;
        }
        default:
            break; // mapping mode, background mode and the rest: nothing to draw
        }
    }

    // The record holds the end point and the start point (each y before x), then the box from word
    // 4. Each point's angle is taken around the box centre with each axis divided by the box's
    // side. The arc runs counter-clockwise from start to end: start 350 and end 10 give a span of
    // 20 degrees, and equal angles give a full ellipse. Qt takes sixteenths of a degree.
    void drawArc(const Params &a)
    {
        const QRectF r = box(a, 4);
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const QPointF c = r.center();
        const auto angle = [&](double x, double y) {
            // Counter-clockwise as seen, with y growing downwards.
            return std::atan2(-(y - c.y()) / r.height(), (x - c.x()) / r.width()) * 180.0 / M_PI;
        };
        const double start = angle(a.s(3), a.s(2));
        const double end = angle(a.s(1), a.s(0));
        double span = std::fmod(end - start + 720.0, 360.0);
        if (span <= 1e-9)
            span = 360.0;
        m_p.drawArc(r, int(std::lround(start * 16)), int(std::lround(span * 16)));
    }

    void drawText(const QByteArray &bytes, const QPointF &at)
    {
        const QString text = m_font.charset == 128 ? platform::fromAnsi(bytes) : QString::fromLatin1(bytes);
        // Fonts are laid out at a fixed pixel size and scaled to the
        // metafile's units, so small logical sizes keep their precision.
        constexpr double kLayoutSize = 100.0;
        QFont font(m_font.face.isEmpty() ? QStringLiteral("Arial") : m_font.face);
        font.setPixelSize(int(kLayoutSize));
        font.setWeight(QFont::Weight(std::clamp(m_font.weight, 1, 1000)));
        font.setItalic(m_font.italic);
        font.setUnderline(m_font.underline);
        font.setStrikeOut(m_font.strikeOut);
        const QFontMetricsF fm(font);
        // A negative height is a character height: scale = em / 100 against the 100-pixel layout
        // font, so -12 gives 0.12. A positive height is matched to the font's full line height
        // instead, and zero falls back to 12 units.
        double em = std::abs(m_font.height);
        if (em == 0)
            em = 12;
        double scale = em / kLayoutSize;
        if (m_font.height > 0) // a cell height: ascent and descent together
            scale = m_font.height / fm.height();
        double stretch = 1.0;
        // A nonzero width stretches the text horizontally until the average character is that many
        // logical units wide.
        if (m_font.width != 0 && fm.averageCharWidth() > 0)
            stretch = std::abs(m_font.width) / (fm.averageCharWidth() * scale);

        const double width = fm.horizontalAdvance(text);
        double x = 0;
        // Masked with 6, a value of 2 aligns right and 6 centres against the string's width;
        // masked with 24, 0 aligns the top, 8 the bottom, and 24 the baseline. Offsets are in
        // layout pixels, before scaling.
        switch (m_textAlign & 6) {
        case 2: x = -width; break;      // TA_RIGHT
        case 6: x = -width / 2; break;  // TA_CENTER
        default: break;                 // TA_LEFT
        }
        double y = 0;
        switch (m_textAlign & 24) {
        case 0: y = fm.ascent(); break;   // TA_TOP
        case 8: y = -fm.descent(); break; // TA_BOTTOM
        default: break;                   // TA_BASELINE
        }
        // The text colour is set as the pen, so save and restore bring the selected pen back for
        // later shapes.
        m_p.save();
        m_p.translate(at);
        // Escapement turns counter-clockwise, while Qt turns clockwise with y growing down, hence
        // the minus: 900 makes the text read upwards.
        m_p.rotate(-m_font.escapement / 10.0);
        m_p.scale(scale * stretch, scale);
        m_p.setFont(font);
        m_p.setPen(m_textColor);
        m_p.drawText(QPointF(x, y), text);
        m_p.restore();
    }

    QPainter &m_p;
    QRectF m_target;
    QTransform m_base;
    QTransform m_logical;
    QSize m_ext;
    QPoint m_org;
    std::vector<Object> m_objects;
    Pen m_pen;
    Brush m_brush;
    Font m_font;
    int m_textAlign = 0;
    QColor m_textColor = Qt::black;
    QPointF m_at;
};

} // namespace

std::optional<LayerPicture> LayerPicture::load(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return std::nullopt;
    }
    return fromBytes(f.readAll(), error);
}

std::optional<LayerPicture> LayerPicture::fromBytes(const QByteArray &data, QString *error)
{
    const auto fail = [error](const char *why) -> std::optional<LayerPicture> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    // The first dword must be the placeable key, and the eleventh word must equal the XOR of the
    // ten words before it. The box words are signed and the units per inch unsigned; zero units or
    // an empty box fail.
    if (data.size() < kPlaceableSize + kHeaderSize || u32(data, 0) != 0x9AC6CDD7u)
        return fail("not a placeable metafile");
    std::uint16_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= u16(data, i);
    if (sum != u16(data, 20))
        return fail("damaged metafile header");
    const int left = std::int16_t(u16(data, 6));
    const int top = std::int16_t(u16(data, 8));
    const int right = std::int16_t(u16(data, 10));
    const int bottom = std::int16_t(u16(data, 12));
    const int inch = u16(data, 14);
    if (inch == 0 || right <= left || bottom <= top)
        return fail("metafile without a size");
    const int type = u16(data, kPlaceableSize);
    const int headerWords = u16(data, kPlaceableSize + 2);
    if ((type != 1 && type != 2) || headerWords != 9)
        return fail("damaged metafile header");

    LayerPicture p;
    p.m_data = data.mid(kPlaceableSize + kHeaderSize);
    // QRect's bottom-right is inclusive, so subtracting one keeps the width at right - left and
    // the height at bottom - top.
    p.m_frame = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // Example: 2000 units wide at 1000 units per inch gives 2880 twips.
    p.m_sizeTwips = QSize(int(std::lround((right - left) * 1440.0 / inch)),
                          int(std::lround((bottom - top) * 1440.0 / inch)));
    return p;
}

void LayerPicture::paint(QPainter &painter, const QRectF &target) const
{
    // The Player changes pen, brush, render hints and transform; save and restore hand them back
    // to the caller.
    painter.save();
    Player(painter, m_frame).run(m_data, target);
    painter.restore();
}

QImage LayerPicture::render(const QSize &size, const QColor &background) const
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The fill comes first, so areas the metafile leaves undrawn show the background.
    image.fill(background);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace tools
