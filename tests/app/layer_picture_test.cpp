// The pictures of the layer window: the metafiles the drawing host exports,
// painted by the program and compared with libwmf's reading of the same file
// and with the host's own geometry; damaged files neither crash nor paint
// outside the picture.
#include "tools/layer_picture.h"

#include "host/wmf_writer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds a polyline primitive from the given points. With closed set, the host is expected to join
// the last point back to the first; the border rectangle in scene() relies on this and lists only
// four corners.
host::Primitive polyline(std::vector<QPointF> pts, QRgb color, bool closed = false)
{
    host::Primitive p;
    p.kind = host::Primitive::Kind::Polyline;
    p.points = std::move(pts);
    p.closed = closed;
    p.color = color;
    return p;
}

// Builds a Circle or an Arc primitive. The angles are in degrees, as the tests' cos/sin sampling
// shows. The default 0 to 360 gives a full turn, so a circle needs no angles.
host::Primitive round(host::Primitive::Kind kind, QPointF c, double r, QRgb color, double a0 = 0,
                      double a1 = 360)
{
    host::Primitive p;
    p.kind = kind;
    p.center = c;
    p.radius = r;
    p.startAngle = a0;
    p.endAngle = a1;
    p.color = color;
    return p;
}

// A pixel near `at` (within two pixels) in the colour: full channels bright,
// empty channels dark (the picture is painted on black).
bool drawnNear(const QImage &img, QPointF at, QRgb color)
{
    // Scans the 5 x 5 window around the rounded point and skips pixels outside the image. A point
    // passes if any pixel there has each channel on the right side of the colour. For example,
    // magenta (255,0,255) accepts (120,30,200) but not (120,70,200).
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(int(std::lround(at.x())) + dx, int(std::lround(at.y())) + dy);
            if (!img.rect().contains(p))
                continue;
            const QRgb v = img.pixel(p);
            const int want[3] = {qRed(color), qGreen(color), qBlue(color)};
            const int got[3] = {qRed(v), qGreen(v), qBlue(v)};
            bool ok = true;
            for (int k = 0; k < 3; ++k)
                ok = ok && (want[k] > 128 ? got[k] > 90 : got[k] < 60);
            if (ok)
                return true;
        }
    return false;
}

// Is true only if every pixel of the 5 x 5 window inside the image is pure black, with alpha
// ignored by the mask. Pixels outside the image count as blank.
bool blankNear(const QImage &img, QPointF at)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p(int(std::lround(at.x())) + dx, int(std::lround(at.y())) + dy);
            if (img.rect().contains(p) && (img.pixel(p) & 0xffffff) != 0)
                return false;
        }
    return true;
}

// Shares the world-to-logical mapping and one scene among the tests. Both the painted picture and
// the libwmf reading come from the same primitives.
class LayerPictureTest : public ::testing::Test {
protected:
    // World box (0,0)-(200,100): the writer maps x to 100 + 50 x and y to
    // 100 + 50 (100 - y) in a frame of 10200 x 5200 units.
    static QPointF logical(QPointF w) { return {100 + 50 * w.x(), 100 + 50 * (100 - w.y())}; }
    // 10200 x 5200 units times 0.1 gives the 1020 x 520 render size. For example, world (200,100)
    // maps to logical (10100,100) and then to pixel (1010,10).
    static constexpr double kPixelsPerUnit = 0.1; // the rendering: 1020 x 520

    // Holds a white closed border on the world box, a green diagonal, and a yellow peak at
    // (60,95). It also holds a blue circle, and a magenta arc whose missing part lies below its
    // centre.
    host::Primitives scene() const
    {
        return {polyline({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, qRgb(255, 255, 255), true),
                polyline({{10, 10}, {190, 90}}, qRgb(0, 255, 0)),
                polyline({{20, 80}, {60, 95}, {100, 80}}, qRgb(255, 255, 0)),
                round(host::Primitive::Kind::Circle, {60, 50}, 30, qRgb(0, 0, 255)),
                round(host::Primitive::Kind::Arc, {150, 40}, 25, qRgb(255, 0, 255), 30, 160)};
    }
};

// The placeable header's frame, not the rendered size, defines sizeTwips.
TEST_F(LayerPictureTest, SizeIsThePlaceableFrame)
{
    const auto picture = tools::LayerPicture::fromBytes(host::placeableWmf(scene()));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->sizeTwips(), QSize(10200, 5200));
}

TEST_F(LayerPictureTest, PaintsTheHostsGeometryInItsColours)
{
    const auto picture = tools::LayerPicture::fromBytes(host::placeableWmf(scene()));
    ASSERT_TRUE(picture.has_value());
    const QImage img = picture->render(QSize(1020, 520), Qt::black);
    // Maps world coordinates to pixels through logical(). For example, the yellow peak (60,95)
    // maps to (3100,350) and then to pixel (310,35).
    const auto px = [](QPointF w) { return logical(w) * kPixelsPerUnit; };
    // The arc runs counter-clockwise from 30 to 160 degrees; the rest of its
    // circle stays empty.
    for (double a = 35; a <= 155; a += 10)
        EXPECT_TRUE(drawnNear(img, px(QPointF(150 + 25 * std::cos(a * M_PI / 180), 40 + 25 * std::sin(a * M_PI / 180))),
                              qRgb(255, 0, 255)))
            << "arc at " << a;
    // These angles lie on the part of the arc's circle outside 30 to 160 degrees. They must be
    // black; if the arc were drawn clockwise or as a full circle, these checks would fail.
    for (double a = 200; a <= 340; a += 20)
        EXPECT_TRUE(blankNear(img, px(QPointF(150 + 25 * std::cos(a * M_PI / 180), 40 + 25 * std::sin(a * M_PI / 180)))))
            << "no arc at " << a;
    // A circle stays round: its points at every angle are drawn.
    for (double a = 0; a < 360; a += 15)
        EXPECT_TRUE(drawnNear(img, px(QPointF(60 + 30 * std::cos(a * M_PI / 180), 50 + 30 * std::sin(a * M_PI / 180))),
                              qRgb(0, 0, 255)))
            << "circle at " << a;
    // Up is up: the yellow peak is near the top of the picture.
    EXPECT_TRUE(drawnNear(img, px(QPointF(60, 95)), qRgb(255, 255, 0)));
    // (60,5) is where the peak would land if y were not flipped, at about pixel (310,485), clear
    // of the circle and the border.
    EXPECT_TRUE(blankNear(img, px(QPointF(60, 5))));
}

TEST_F(LayerPictureTest, AgreesWithLibwmfOnTheSameFile)
{
    // The comparison needs libwmf's converter, so the test is skipped rather than failed when it
    // is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("wmf2svg")).isEmpty())
        GTEST_SKIP() << "wmf2svg (libwmf-bin) is not installed";
    QTemporaryDir dir;
    const QString wmf = dir.filePath(QStringLiteral("p.wmf"));
    const QString svgPath = dir.filePath(QStringLiteral("p.svg"));
    QString error;
    // The same scene is written to disk, because wmf2svg reads a file.
    ASSERT_TRUE(host::writePlaceableWmf(wmf, scene(), &error));
    QProcess conv;
    conv.start(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svgPath, wmf});
    ASSERT_TRUE(conv.waitForFinished(30000));
    ASSERT_EQ(conv.exitCode(), 0) << conv.readAllStandardError().toStdString();
    QFile f(svgPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(f.readAll());

    struct Shape {
        std::vector<QPointF> points;
        QRgb color;
    };
    std::vector<Shape> shapes;
    // Captures the element type, the points attribute and the stroke colour. Only elements whose
    // style lists a stroke after the points are matched.
    const QRegularExpression polylineRe(
        QStringLiteral("<(polyline|polygon) points=\"([^\"]*)\"[^>]*stroke:([#a-z0-9]+)"));
    for (auto it = polylineRe.globalMatch(svg); it.hasNext();) {
        const auto m = it.next();
        Shape s{{}, QColor::fromString(m.captured(3)).rgb()};
        // Points come as "x,y" pairs separated by spaces. Any pair that does not split into two
        // parts is dropped.
        for (const QString &pair : m.captured(2).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList xy = pair.split(QLatin1Char(','));
            if (xy.size() == 2)
                s.points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
        }
        // A polygon closes itself in SVG, so its first point is repeated to let its closing edge
        // be sampled too.
        if (m.captured(1) == QLatin1String("polygon") && !s.points.empty())
            s.points.push_back(s.points.front());
        shapes.push_back(s);
    }
    const QRegularExpression ellipseRe(QStringLiteral(
        "<ellipse cx=\"([-0-9.]+)\" cy=\"([-0-9.]+)\" rx=\"([-0-9.]+)\" ry=\"([-0-9.]+)\"[^>]*stroke:([#a-z0-9]+)"));
    for (auto it = ellipseRe.globalMatch(svg); it.hasNext();) {
        const auto m = it.next();
        Shape s{{}, QColor::fromString(m.captured(5)).rgb()};
        // Samples the ellipse every 15 degrees, 25 points from 0 through 360, so that consecutive
        // points form short chords along it.
        for (int a = 0; a <= 360; a += 15)
            s.points.emplace_back(m.captured(1).toDouble() + m.captured(3).toDouble() * std::cos(a * M_PI / 180),
                                  m.captured(2).toDouble() + m.captured(4).toDouble() * std::sin(a * M_PI / 180));
        shapes.push_back(s);
    }
    // At least four shapes must be parsed: the border, the two polylines and the circle. This
    // keeps a changed SVG layout from passing silently.
    ASSERT_GE(shapes.size(), 4u) << svg.toStdString();

    // libwmf fits what is drawn (the white border) to its page; map its
    // coordinates back through the border's box.
    double u0 = 1e9, v0 = 1e9, u1 = -1e9, v1 = -1e9;
    // Every shape lies inside the border, so the bounding box of all the points is the border's
    // box in libwmf's page coordinates.
    for (const Shape &s : shapes)
        for (const QPointF &p : s.points) {
            u0 = std::min(u0, p.x());
            v0 = std::min(v0, p.y());
            u1 = std::max(u1, p.x());
            v1 = std::max(v1, p.y());
        }
    const auto toImage = [&](QPointF p) {
        // Stretches that box onto logical 100 to 10100 and 100 to 5100, the border's place in the
        // writer's frame. The left edge u0 therefore lands on pixel x 10.
        const double lx = 100 + (p.x() - u0) / (u1 - u0) * 10000;
        const double ly = 100 + (p.y() - v0) / (v1 - v0) * 5000;
        return QPointF(lx, ly) * kPixelsPerUnit;
    };
    const auto picture = tools::LayerPicture::fromBytes(host::placeableWmf(scene()));
    ASSERT_TRUE(picture.has_value());
    const QImage img = picture->render(QSize(1020, 520), Qt::black);
    int checked = 0;
    for (const Shape &s : shapes)
        for (size_t i = 0; i + 1 < s.points.size(); ++i)
            for (double t = 0; t < 1.0; t += 0.1) {
                // Samples ten points per segment, t from 0 to 0.9; the next segment's start covers
                // the end point.
                const QPointF at = toImage(s.points[i] * (1 - t) + s.points[i + 1] * t);
                // Corners of the border and crossings may take another colour.
                if (s.color == qRgb(255, 255, 255) && (at.x() < 12 || at.x() > 1008 || at.y() < 12 || at.y() > 508))
                    continue;
                EXPECT_TRUE(drawnNear(img, at, s.color)) << "libwmf shape point " << at.x() << "," << at.y();
                ++checked;
            }
    // Requiring more than 100 checks keeps the test from passing when parsing finds few segments.
    // The circle alone gives 240 samples.
    EXPECT_GT(checked, 100);
}

TEST_F(LayerPictureTest, TextIsDrawnUprightFromItsBaseLine)
{
    host::Primitive t;
    t.kind = host::Primitive::Kind::Text;
    t.position = QPointF(20, 40);
    t.height = 20;
    t.text = QStringLiteral("壁WALL");
    t.color = qRgb(255, 255, 255);
    // The border is green, so the red-and-blue test below counts only the white text.
    const host::Primitives prims = {polyline({{0, 0}, {200, 0}, {200, 100}, {0, 100}}, qRgb(0, 255, 0), true), t};
    const auto picture = tools::LayerPicture::fromBytes(host::placeableWmf(prims));
    ASSERT_TRUE(picture.has_value());
    const QImage img = picture->render(QSize(1020, 520), Qt::black);
    // White pixels above the base line (y 40 .. 60 in the world), none below it.
    int above = 0, below = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qRed(img.pixel(x, y)) > 150 && qBlue(img.pixel(x, y)) > 150) {
                // Inverts logical() for y. For example, pixel row 300 gives logical 3000, then
                // (3000 - 100) / 50 = 58, so world y is 42.
                const double wy = 100 - (y / kPixelsPerUnit - 100) / 50;
                (wy >= 35 ? above : below) += 1;
            }
    // The cut at 35 leaves five world units under the base line at 40 for anti-aliased edges.
    EXPECT_GT(above, 200);
    // Text drawn hanging below the base line, or upside down, would put most white pixels below
    // 35.
    EXPECT_LT(below, above / 20 + 5);
}

struct Damage {
    const char *name;
    std::function<void(QByteArray &)> apply;
    // readable is whether fromBytes must still return a picture after the damage.
    bool readable;
};

// Lets gtest print a case by its name.
std::ostream &operator<<(std::ostream &os, const Damage &d)
{
    return os << d.name;
}

// Writes v as a little-endian 16-bit word at at and at+1; both must already be inside b.
void put16(QByteArray &b, qsizetype at, int v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

class DamagedPicture : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPicture, IsRefusedOrPaintedWithoutHarm)
{
    host::Primitive t;
    t.kind = host::Primitive::Kind::Text;
    t.position = QPointF(20, 40);
    t.height = 5;
    t.text = QStringLiteral("AB");
    // Holds one polyline and one text, so the damaged file contains both records that the cases
    // below look for.
    QByteArray b = host::placeableWmf({polyline({{0, 0}, {10, 10}, {20, 0}}, qRgb(255, 0, 0)), t});
    GetParam().apply(b);
    const auto picture = tools::LayerPicture::fromBytes(b);
    // A damaged header must be refused. Damaged records must still parse, and rendering them must
    // return without crashing.
    EXPECT_EQ(picture.has_value(), GetParam().readable);
    if (picture)
        picture->render(QSize(64, 64), Qt::black); // must simply return
}

// Offsets: placeable header 22 bytes, metafile header 18; the first record
// (SETMAPMODE) at 40.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPicture,
    ::testing::Values(
        Damage{"Empty", [](QByteArray &b) { b.clear(); }, false},
        Damage{"HeaderOnly", [](QByteArray &b) { b.truncate(30); }, false},
        Damage{"WrongKey", [](QByteArray &b) { b[0] = 'X'; }, false},
        Damage{"WrongChecksum", [](QByteArray &b) { b[20] = char(b[20] ^ 0x55); }, false},
        Damage{"TruncatedRecords", [](QByteArray &b) { b.truncate(b.size() / 2 + 1); }, true},
        Damage{"RecordSizeZero", [](QByteArray &b) { put16(b, 40, 0); }, true},
        Damage{"RecordSizeHuge", [](QByteArray &b) { put16(b, 40, 0xffff); put16(b, 42, 0x7fff); }, true},
        Damage{"PointCountTooLarge",
               [](QByteArray &b) {
                   // The word after this pair is overwritten to claim far more points than the
                   // record holds. If the pair is not found, the bytes stay as they are.
                   const qsizetype at = b.indexOf(QByteArray("\x25\x03", 2)); // POLYLINE
                   if (at > 0)
                       put16(b, at + 2, 30000);
               },
               true},
        Damage{"TextLengthTooLarge",
               [](QByteArray &b) {
                   const qsizetype at = b.indexOf(QByteArray("\x21\x05", 2)); // TEXTOUT
                   if (at > 0)
                       put16(b, at + 2, 32000);
               },
               true},
        Damage{"SelectsMissingObjects",
               [](QByteArray &b) {
                   // Every match is patched. The search resumes two bytes further on, so the word
                   // just written is not found again.
                   for (qsizetype at = b.indexOf(QByteArray("\x2d\x01", 2)); at > 0;
                        at = b.indexOf(QByteArray("\x2d\x01", 2), at + 2))
                       put16(b, at + 2, 0x7fff);
               },
               true}),
    [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

} // namespace
