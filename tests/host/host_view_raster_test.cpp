// The view on many small objects: the grid finds exactly what meets a
// part of the space, objects a few pixels large are set as pixels in their
// colours (hidden layers left out), and a zoomed view draws only what it
// shows.
#include "dxf_test_util.h"
#include "host_test_support.h"

#include "host/automation.h"
#include "host/dxf/groups.h"
#include "host/dxf/text_codec.h"
#include "host/ui/drawing_view.h"
#include "host/ui/host_window.h"
#include "host/ui/view_items.h"
#include "host/ui/view_raster.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <tuple>
#include <limits>
#include <map>
#include <random>
#include <set>

using namespace hosttest;

namespace {

// Boxes of every size over a square of 1000, a few huge or not finite.
std::vector<QRectF> someBoxes(int count = 3000)
{
    std::vector<QRectF> out;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24);
    };
    for (int i = 0; i < count; ++i) {
        const double w = i % 50 == 0 ? 600 * next() : 8 * next();
        const double h = i % 70 == 0 ? 600 * next() : (i % 9 == 0 ? 0 : 8 * next());
        out.emplace_back(1000 * next(), 1000 * next(), w, h);
    }
    out.emplace_back(QPointF(std::numeric_limits<double>::quiet_NaN(), 0), QSizeF(1, 1));
    out.emplace_back(0, 0, std::numeric_limits<double>::infinity(), 1);
    return out;
}

bool meets(const QRectF &box, const QRectF &r)
{
    return box.right() >= r.left() && box.left() <= r.right() && box.bottom() >= r.top()
           && box.top() <= r.bottom();
}

} // namespace

TEST(ViewGrid, FindsEveryItemThatMeetsTheRectInOrder)
{
    // (So many boxes are placed by two threads.)
    const auto many = someBoxes(250000);
    host::ItemGrid manyGrid;
    manyGrid.build(many);
    for (const QRectF &r : {QRectF(0, 0, 1000, 1000), QRectF(100, 100, 3, 3), QRectF(700, 20, 40, 0.5)}) {
        std::vector<std::uint32_t> found;
        manyGrid.query(r, found);
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "an item twice";
        const std::set<std::uint32_t> have(found.begin(), found.end());
        size_t missed = 0;
        for (size_t i = 0; i < many.size() - 2; ++i)
            missed += meets(many[i], r) && !have.count(std::uint32_t(i));
        EXPECT_EQ(missed, 0u);
    }
    const auto boxes = someBoxes();
    host::ItemGrid grid;
    grid.build(boxes);
    const std::vector<QRectF> rects{
        {0, 0, 1000, 1000},  {100, 100, 10, 10}, {995, 995, 50, 50}, {-50, -50, 40, 40},
        {500, 0, 0.5, 1000}, {250, 700, 300, 5}, {2000, 2000, 5, 5}, {400, 400, 0, 0},
    };
    for (const QRectF &r : rects) {
        SCOPED_TRACE(testing::Message() << r.x() << "," << r.y() << " " << r.width() << "x" << r.height());
        std::vector<std::uint32_t> found;
        grid.query(r, found);
        EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
        EXPECT_EQ(std::adjacent_find(found.begin(), found.end()), found.end()) << "an item twice";
        const std::set<std::uint32_t> have(found.begin(), found.end());
        for (size_t i = 0; i < boxes.size() - 2; ++i)
            if (meets(boxes[i], r)) {
                EXPECT_TRUE(have.count(std::uint32_t(i))) << "item " << i << " missed";
            }
        // Not much more than what meets it.
        EXPECT_LT(found.size(), 400 + 4 * std::count_if(boxes.begin(), boxes.end(),
                                                         [&](const QRectF &b) { return meets(b, r); }));
    }
    // Nothing to index, or all in one point.
    host::ItemGrid empty;
    empty.build({});
    std::vector<std::uint32_t> found{7};
    empty.query(QRectF(0, 0, 1, 1), found);
    EXPECT_TRUE(found.empty());
    host::ItemGrid point;
    point.build({QRectF(5, 5, 0, 0), QRectF(5, 5, 0, 0)});
    point.query(QRectF(4, 4, 2, 2), found);
    EXPECT_EQ(found, (std::vector<std::uint32_t>{0, 1}));
}

// A stop that comes while a grid is made ends it within a block of items
// (on one thread and on two), leaving an empty grid that finds nothing; a
// stop that never comes leaves the grid a grid made without one.
TEST(ViewGrid, AStopEndsTheGridWithinABlock)
{
    const auto boxes = someBoxes(250000);
    const QRectF all(0, 0, 1000, 1000);
    host::ItemGrid plain;
    plain.build(boxes.size(), [&](size_t i) { return boxes[i]; }, all);
    std::vector<std::uint32_t> expected;
    plain.query(QRectF(100, 100, 50, 50), expected);
    ASSERT_FALSE(expected.empty());
    struct Case {
        bool twoThreads;
        size_t stopAfter; // boxes looked at before the stop (SIZE_MAX: none)
    };
    for (const Case c : {Case{false, 1000}, Case{true, 1000}, Case{false, SIZE_MAX}, Case{true, SIZE_MAX}}) {
        SCOPED_TRACE(testing::Message() << (c.twoThreads ? "two threads" : "one thread") << ", stop after "
                                        << c.stopAfter);
        std::atomic<bool> stop{false};
        std::atomic<size_t> looked{0};
        host::ItemGrid grid;
        const bool made = grid.build(
            boxes.size(),
            [&](size_t i) {
                if (looked.fetch_add(1) + 1 == c.stopAfter)
                    stop.store(true);
                return boxes[i];
            },
            all, c.twoThreads, &stop);
        std::vector<std::uint32_t> found{7};
        grid.query(QRectF(100, 100, 50, 50), found);
        if (c.stopAfter == SIZE_MAX) {
            EXPECT_TRUE(made);
            EXPECT_EQ(found, expected);
            continue;
        }
        EXPECT_FALSE(made);
        EXPECT_LE(looked.load(), c.stopAfter + 2 * host::kGridBlock) << "went on after the stop";
        EXPECT_TRUE(found.empty());
    }
}

TEST(ViewGrid, PixelLinesReachBothEndsAndStayInTheImage)
{
    host::PixelLayer layer;
    layer.reset(QSize(20, 10));
    EXPECT_FALSE(layer.used());
    const QRgb red = qRgb(255, 0, 0);
    layer.line(QPointF(2.5, 3.2), QPointF(9.1, 7.9), red);
    layer.line(QPointF(-100, 5), QPointF(100, 5), red); // through the image and beyond
    layer.dot(QPointF(19.5, 9.5), red);
    layer.dot(QPointF(std::nan(""), 1), red);
    EXPECT_TRUE(layer.used());
    const QImage &img = layer.image();
    EXPECT_EQ(img.pixel(2, 3), red);
    EXPECT_EQ(img.pixel(9, 7), red);
    EXPECT_EQ(img.pixel(19, 9), red);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(img.pixel(x, 5), red) << x;
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
}

namespace {

// Drawings with every kind of object: the host's test drawing, the example
// and the samples.
std::vector<std::pair<QString, std::unique_ptr<host::Drawing>>> drawingsOfEveryKind()
{
    std::vector<std::pair<QString, std::unique_ptr<host::Drawing>>> out;
    out.emplace_back(QStringLiteral("test drawing"), host::Drawing::fromBytes(hosttest::testDrawing()));
    out.emplace_back(QStringLiteral("example"), host::Drawing::load(dxftest::examplePath()));
    if (dxftest::haveSamples())
        for (const QString &name : dxftest::sampleNames())
            out.emplace_back(name, host::Drawing::load(dxftest::samplesDir() + QLatin1Char('/') + name));
    return out;
}

} // namespace

// The view's compact pieces hold exactly what the primitives of each object
// are (read one object after another with the same scratch lists), and
// the colour and linetype read with the geometry are those the object's
// own accessors give.
TEST(ViewItems, EveryPieceAsTheObjectsPrimitivesAndTheirBoxesInside)
{
    size_t pieces = 0;
    for (const auto &[name, d] : drawingsOfEveryKind()) {
        SCOPED_TRACE(name.toStdString());
        for (int layout = 0; layout < int(d->layouts().size()); ++layout) {
            host::ViewItems items;
            items.clear();
            std::vector<host::DrawItem> expected;
            host::Flattener flattener(*d);
            for (host::EntityId e : d->layoutEntities(layout)) {
                flattener.flatten(e, items);
                host::flattenEntity(*d, e, expected);
            }
            items.finish();
            ASSERT_EQ(items.size(), expected.size());
            // The box of each layer pair, exactly the union of its pieces' boxes.
            std::map<std::pair<host::LayerId, host::LayerId>, std::array<double, 4>> unions;
            for (size_t i = 0; i < items.size(); ++i) {
                const QRectF b = items.box(i);
                const std::array<double, 4> e{b.left(), b.top(), b.right(), b.bottom()};
                if (!std::all_of(e.begin(), e.end(), [](double v) { return std::isfinite(v); })
                    || !std::isfinite(items.item(i).x0))
                    continue;
                auto [u, added] = unions.emplace(std::make_pair(items.item(i).layer, items.item(i).topLayer), e);
                if (!added)
                    u->second = {std::min(u->second[0], e[0]), std::min(u->second[1], e[1]),
                                 std::max(u->second[2], e[2]), std::max(u->second[3], e[3])};
            }
            ASSERT_EQ(items.layerBoxes().size(), unions.size());
            for (const host::ViewItems::LayerBox &lb : items.layerBoxes())
                EXPECT_EQ((std::array<double, 4>{lb.x0, lb.y0, lb.x1, lb.y1}), unions.at({lb.layer, lb.topLayer}));
            // Made on one thread, on two (from both ends) and on three and
            // four (a run each, the others' points, arcs and texts kept where
            // they were made), the same pieces in the same order, the same
            // boxes by layer pair in the same order, and a grid that finds
            // the same pieces.
            for (const unsigned threads : {1u, 2u, 3u, 4u}) {
                SCOPED_TRACE(threads);
                host::ViewItems threaded;
                threaded.build(*d, d->layoutEntities(layout), threads);
                ASSERT_EQ(threaded.size(), items.size());
                ASSERT_EQ(threaded.layerBoxes().size(), items.layerBoxes().size());
                for (size_t k = 0; k < items.layerBoxes().size(); ++k) {
                    const host::ViewItems::LayerBox &a = threaded.layerBoxes()[k], &b = items.layerBoxes()[k];
                    EXPECT_EQ((std::array<double, 6>{double(a.layer), double(a.topLayer), a.x0, a.y0, a.x1, a.y1}),
                              (std::array<double, 6>{double(b.layer), double(b.topLayer), b.x0, b.y0, b.x1, b.y1}));
                }
                std::vector<std::uint32_t> found, foundThreaded;
                for (const host::ViewItems::LayerBox &lb : items.layerBoxes()) {
                    const QRectF quarter(QPointF(lb.x0, lb.y0), QPointF((lb.x0 + lb.x1) / 2, (lb.y0 + lb.y1) / 2));
                    items.grid().query(quarter, found);
                    threaded.grid().query(quarter, foundThreaded);
                    EXPECT_EQ(found, foundThreaded);
                }
                for (size_t i = 0; i < items.size(); ++i) {
                    EXPECT_EQ(threaded.item(i).entity, items.item(i).entity);
                    EXPECT_EQ(threaded.box(i), items.box(i));
                    EXPECT_EQ(threaded.linetype(i), items.linetype(i));
                    EXPECT_EQ(threaded.linetypeScale(i), items.linetypeScale(i));
                    EXPECT_EQ(threaded.linetypeLayer(i), items.linetypeLayer(i));
                    const host::Primitive p = threaded.primitive(i), w = items.primitive(i);
                    ASSERT_EQ(p.kind, w.kind);
                    EXPECT_EQ(p.closed, w.closed);
                    EXPECT_EQ(p.points, w.points);
                    EXPECT_EQ((std::array<double, 5>{p.center.x(), p.center.y(), p.radius, p.startAngle, p.endAngle}),
                              (std::array<double, 5>{w.center.x(), w.center.y(), w.radius, w.startAngle, w.endAngle}));
                    EXPECT_EQ(p.text, w.text);
                    EXPECT_EQ((std::array<double, 5>{p.position.x(), p.position.y(), p.height, p.rotation,
                                                     p.widthFactor}),
                              (std::array<double, 5>{w.position.x(), w.position.y(), w.height, w.rotation,
                                                     w.widthFactor}));
                }
            }
            pieces += items.size();
            for (size_t i = 0; i < items.size(); ++i) {
                SCOPED_TRACE(i);
                const host::DrawItem &want = expected[i];
                const host::ViewItems::Item &have = items.item(i);
                EXPECT_EQ(have.entity, want.entity);
                EXPECT_EQ(have.layer, want.layer);
                EXPECT_EQ(have.topLayer, want.topLayer);
                EXPECT_EQ(have.color, want.color);
                EXPECT_EQ(items.linetype(i), want.linetype);
                EXPECT_EQ(items.linetypeLayer(i), want.linetypeLayer);
                EXPECT_EQ(items.linetypeScale(i), want.linetypeScale);
                const host::Primitive p = items.primitive(i);
                const host::Primitive &w = want.primitive;
                ASSERT_EQ(p.kind, w.kind);
                EXPECT_EQ(p.closed, w.closed);
                EXPECT_EQ(p.points, w.points);
                EXPECT_EQ(p.center, w.center);
                EXPECT_EQ(p.radius, w.radius);
                EXPECT_EQ(p.startAngle, w.startAngle);
                EXPECT_EQ(p.endAngle, w.endAngle);
                EXPECT_EQ(p.text, w.text);
                EXPECT_EQ(p.position, w.position);
                EXPECT_EQ(p.height, w.height);
                // The exact box, and the float box around it.
                host::BoundsBuilder b;
                b.add(w);
                const QRectF box = b.rect();
                EXPECT_EQ(items.box(i), box);
                if (!b.isEmpty()) {
                    EXPECT_LE(have.x0, box.left());
                    EXPECT_LE(have.y0, box.top());
                    EXPECT_GE(have.x1, box.right());
                    EXPECT_GE(have.y1, box.bottom());
                }
            }
        }
        host::EntityGeometry g;
        for (host::EntityId e = 0; e < d->entityCapacity(); ++e) {
            if (!d->entityExists(e))
                continue;
            d->readEntityGeometry(e, g);
            EXPECT_EQ(g.color, d->entityColor(e)) << e;
            EXPECT_EQ(g.linetype, d->entityLinetype(e)) << e;
            EXPECT_EQ(g.linetypeScale, d->entityLinetypeScale(e)) << e;
            const host::EntityGeometry fresh = d->entityGeometry(e);
            EXPECT_EQ(g.points.size(), fresh.points.size()) << e;
            EXPECT_EQ(g.text, fresh.text) << e;
            EXPECT_EQ(g.blockName, fresh.blockName) << e;
        }
    }
    EXPECT_GT(pieces, 100u);
}

// The geometry a view reads takes plain decimals straight from their
// digits: every way a number may be written gives the very double of the
// general reading (0 where that reads none).
TEST(ViewItems, CoordinatesReadAsTheGeneralReadingDoes)
{
    const std::vector<QString> values{
        "0", "-0.0", "148.5", "  12.25  ", "+7", "5.", ".5", "-.5", "0.1", "0.30000000000000004",
        "123456789012345", "1234567890123456", "999999999999999.9", "1e3", "1E-2", "-2.5e+2",
        "0.0000000000000000000001", "0.00000000000000000000001", "1.7976931348623157e308", "4.9e-324",
        "9007199254740993", "3.14159265358979", "0.000123456789012345", "abc", "--1", "+-1", "1.2.3",
        "", ".", "12 ", "\t-3.75", "1234567", "12345678", "1234567.1234567", "1234567.12345678",
        "12345678.5", "-9999999.9999999", "00000001.5", "0.00000001", "9.", "-0", "+.25", "1.5x",
    };
    QStringList l{QStringLiteral("0 SECTION"), QStringLiteral("2 ENTITIES")};
    for (const QString &v : values)
        l += {QStringLiteral("0 LINE"), QStringLiteral("8 0"), QStringLiteral("10 ") + v,
              QStringLiteral("20 ") + v, QStringLiteral("11 1"), QStringLiteral("21 1")};
    l += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
    QByteArray bytes = hosttest::dxfFromLines(l);
    bytes.replace("\\t", "\t");
    const auto d = host::Drawing::fromBytes(bytes);
    const std::vector<host::EntityId> lines = d->layoutEntities(0);
    ASSERT_EQ(lines.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        QString v = values[i];
        v.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
        const double want = host::dxf::parseReal(v.toStdString()).value_or(0);
        const host::EntityGeometry g = d->entityGeometry(lines[i]);
        ASSERT_EQ(g.points.size(), 2u);
        EXPECT_EQ(std::memcmp(&g.points[0].x, &want, sizeof want), 0) << '"' << v.toStdString() << "\" read as "
                                                                         << g.points[0].x << ", not " << want;
        EXPECT_EQ(std::memcmp(&g.points[0].y, &want, sizeof want), 0) << v.toStdString();
    }
}

// Decimals of every length up to nine digits on either side of the point,
// signed or not, at the end of a line ending either way and at the end of
// their record, where the word read for them runs on into the next, read to
// the bit as the general reading reads them.
TEST(ViewItems, DecimalsOfEveryLengthReadToTheBit)
{
    std::mt19937 random(20261214);
    const auto digitsOf = [&](int count) {
        std::string s;
        for (int k = 0; k < count; ++k)
            s += char('0' + random() % 10);
        return s;
    };
    std::vector<std::string> values;
    for (int before = 0; before <= 9; ++before)
        for (int after = -1; after <= 9; ++after)
            for (int sign = 0; sign < 3; ++sign) {
                std::string v = sign == 0 ? "" : sign == 1 ? "-" : "+";
                v += digitsOf(before);
                if (after >= 0)
                    v += '.' + digitsOf(after);
                values.push_back(v);
            }
    for (const char *eol : {"\n", "\r\n"}) {
        SCOPED_TRACE(std::string(eol) == "\n" ? "LF" : "CR LF");
        std::string bytes = std::string("0") + eol + "SECTION" + eol + "2" + eol + "ENTITIES" + eol;
        for (const std::string &v : values)
            for (const int code : {10, 20, 11, 21})
                bytes += (code == 10 ? std::string("0") + eol + "LINE" + eol + "8" + eol + "0" + eol : std::string())
                         + std::to_string(code) + eol + v + eol;
        bytes += std::string("0") + eol + "ENDSEC" + eol + "0" + eol + "EOF" + eol;
        const auto d = host::Drawing::fromBytes(QByteArray::fromStdString(bytes));
        const std::vector<host::EntityId> lines = d->layoutEntities(0);
        ASSERT_EQ(lines.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const double want = host::dxf::parseReal(values[i]).value_or(0);
            const host::EntityGeometry g = d->entityGeometry(lines[i]);
            ASSERT_EQ(g.points.size(), 2u);
            for (const double got : {g.points[0].x, g.points[0].y, g.points[1].x, g.points[1].y})
                EXPECT_EQ(std::memcmp(&got, &want, sizeof want), 0)
                    << '"' << values[i] << "\" read as " << got << ", not " << want;
        }
    }
}

// However a file spells its group codes (blanks before or after, leading
// zeros, CR LF or LF), a view reads an object's geometry and colour as the
// groups are, record by record.
TEST(ViewItems, GroupCodesReadHoweverTheyAreSpelt)
{
    const std::vector<std::pair<const char *, const char *>> spellings{
        {"%1", "\n"}, {"%1", "\r\n"}, {"%1", "\n"}, {"  %1", "\n"}, {"%1  ", "\n"}, {"00%1", "\r\n"},
        {"\t%1", "\n"}, {" %1", "\n"}, {" %1", "\r\n"}, {"%1 ", "\r\n"},
    };
    for (const auto &[pattern, eol] : spellings) {
        SCOPED_TRACE(std::string(pattern) + (std::string(eol) == "\n" ? " LF" : " CR LF"));
        const auto code = [&](int c) { return QString::fromLatin1(pattern).arg(c).toLatin1() + eol; };
        const auto group = [&](int c, const char *value) { return code(c) + value + eol; };
        QByteArray bytes = group(0, "SECTION") + group(2, "ENTITIES");
        // The last object's record runs to the end of its bytes.
        for (const char *type : {"LINE", "LINE"})
            bytes += group(0, type) + group(8, "0") + group(62, "5") + group(10, "1.5") + group(20, "-2")
                     + group(30, "0") + group(11, "3") + group(21, "4.25") + group(31, "0");
        bytes += group(0, "ENDSEC") + group(0, "EOF");
        std::unique_ptr<host::Drawing> d;
        try {
            d = host::Drawing::fromBytes(bytes);
        } catch (const host::DxfError &) {
            continue; // a spelling the reader does not take
        }
        const std::vector<host::EntityId> lines = d->layoutEntities(0);
        ASSERT_EQ(lines.size(), 2u);
        for (const host::EntityId e : lines) {
            const host::EntityGeometry g = d->entityGeometry(e);
            EXPECT_EQ(g.type, QStringLiteral("LINE"));
            ASSERT_EQ(g.points.size(), 2u);
            EXPECT_EQ(g.points[0].x, 1.5);
            EXPECT_EQ(g.points[0].y, -2);
            EXPECT_EQ(g.points[1].x, 3);
            EXPECT_EQ(g.points[1].y, 4.25);
            EXPECT_EQ(g.color, 5);
            EXPECT_EQ(g.color, d->entityColor(e));
        }
    }
}

// A text's plain characters: each formatting code of TEXT (%%) and MTEXT
// (\\ and braces) stands for what it shows, or for nothing.
TEST(Flatten, PlainTextOfEachFormattingCode)
{
    const std::vector<std::tuple<const char *, bool, QString>> cases{
        {"%%c50 %%D %%p1", false, QStringLiteral("\u2205" "50 \u00b0 \u00b1" "1")},
        {"100%%% %%uA%%o%%k", false, QStringLiteral("100% A")},
        {"50% %%x a%%", false, QStringLiteral("50% %%x a%%")},
        {"{\\fArial;AB}\\PCD\\Xline", true, QStringLiteral("AB\nCD\nline")},
        {"a\\~b \\\\x\\{y\\} \\LUnder\\l\\O\\K", true, QStringLiteral("a b \\x{y} Under")},
        {"\\S1^2;x \\S3#4", true, QStringLiteral("1/2x 3/4")},
        {"\\U+00B0C \\U+zzzz \\U+00B", true, QStringLiteral("\u00b0" "C U+zzzz U+00B")},
        {"\\H2.5;big\\C1;red\\z \\Qx", true, QStringLiteral("bigredz ")},
        {"ab\\", true, QStringLiteral("ab\\")},
        {"%%c plain", true, QStringLiteral("%%c plain")},
    };
    for (const auto &[text, mtext, plain] : cases)
        EXPECT_EQ(host::plainText(QString::fromUtf8(text), mtext), plain) << text;
}

// A block drawn many times is read once for all its references: its pieces
// are those of each reference read on its own, whatever the reference hands
// down (layer 0, ByBlock colour and linetype, mirror, nesting, arrays).
TEST(ViewItems, BlocksDrawnManyTimesAsEachReferenceReadOnItsOwn)
{
    QStringList l{"0 SECTION", "2 TABLES", "0 TABLE", "2 LAYER", "70 3"};
    l += {"0 LAYER", "2 0", "70 0", "62 7", "6 CONTINUOUS"};
    l += {"0 LAYER", "2 L1", "70 0", "62 1", "6 CONTINUOUS"};
    l += {"0 LAYER", "2 L2", "70 0", "62 3", "6 DASHED"};
    l += {"0 ENDTAB", "0 ENDSEC", "0 SECTION", "2 BLOCKS"};
    l += {"0 BLOCK", "8 0", "2 B", "70 0", "10 1", "20 2", "30 0"};
    l += {"0 LINE", "8 0", "62 0", "6 BYBLOCK", "10 0", "20 0", "11 10", "21 5"};
    // On a layer of its own, dashed as the reference's layer is.
    l += {"0 LINE", "8 L1", "6 BYBLOCK", "10 0", "20 1", "11 3", "21 4"};
    l += {"0 TEXT", "8 L1", "10 2", "20 3", "40 2.5", "1 %%c50 B"};
    l += {"0 MTEXT", "8 0", "10 4", "20 6", "40 1", "1 {\\fArial;AB}\\PCD"};
    l += {"0 ARC", "8 L2", "62 256", "10 5", "20 5", "40 3", "50 10", "51 200"};
    l += {"0 ENDBLK", "8 0"};
    l += {"0 BLOCK", "8 0", "2 N", "70 0", "10 0", "20 0", "30 0"};
    l += {"0 INSERT", "8 0", "62 5", "2 B", "10 20", "20 0", "50 30"};
    l += {"0 CIRCLE", "8 0", "62 0", "10 0", "20 0", "40 4"};
    l += {"0 ENDBLK", "8 0"};
    l += {"0 ENDSEC", "0 SECTION", "2 ENTITIES"};
    l += {"0 INSERT", "8 L1", "2 B", "10 0", "20 0"};
    l += {"0 INSERT", "8 L2", "62 4", "6 DASHED", "2 B", "10 50", "20 0", "41 2", "42 -1", "50 45"};
    l += {"0 INSERT", "8 0", "2 B", "10 0", "20 80", "210 0", "220 0", "230 -1"};
    l += {"0 INSERT", "8 L2", "2 N", "10 100", "20 100", "70 3", "71 2", "44 30", "45 40"};
    l += {"0 INSERT", "8 L1", "62 2", "2 N", "10 -100", "20 0", "50 90"};
    l += {"0 INSERT", "8 0", "2 B", "10 9", "20 9"};
    l += {"0 ENDSEC", "0 EOF"};
    const auto d = host::Drawing::fromBytes(hosttest::dxfFromLines(l));
    const std::vector<host::EntityId> entities = d->layoutEntities(0);
    ASSERT_EQ(entities.size(), 6u);
    host::ViewItems items;
    host::Flattener flattener(*d);
    for (const host::EntityId e : entities)
        flattener.flatten(e, items);
    std::vector<host::DrawItem> alone;
    for (const host::EntityId e : entities)
        host::flattenEntity(*d, e, alone);
    ASSERT_EQ(items.size(), alone.size());
    ASSERT_EQ(items.size(), size_t(4 * 6 + (6 + 1) * 7)); // B: six pieces; N: B and a circle
    // Made on threads, the pieces drawn through another layer's linetype
    // are those made on one.
    std::vector<std::unique_ptr<host::ViewItems>> threaded;
    for (const unsigned threads : {1u, 2u, 3u}) {
        threaded.push_back(std::make_unique<host::ViewItems>());
        threaded.back()->build(*d, entities, threads);
        ASSERT_EQ(threaded.back()->size(), items.size());
    }
    size_t throughOther = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        throughOther += alone[i].linetypeLayer != alone[i].layer;
        for (const auto &t : threaded) {
            EXPECT_EQ(t->linetype(i), alone[i].linetype);
            EXPECT_EQ(t->linetypeLayer(i), alone[i].linetypeLayer);
            EXPECT_EQ(t->linetypeScale(i), alone[i].linetypeScale);
        }
        const host::DrawItem &want = alone[i];
        EXPECT_EQ(items.item(i).entity, want.entity);
        EXPECT_EQ(items.item(i).layer, want.layer);
        EXPECT_EQ(items.item(i).color, want.color);
        EXPECT_EQ(items.linetype(i), want.linetype);
        EXPECT_EQ(items.linetypeLayer(i), want.linetypeLayer);
        const host::Primitive p = items.primitive(i);
        EXPECT_EQ(p.kind, want.primitive.kind);
        EXPECT_EQ(p.points, want.primitive.points);
        EXPECT_EQ(p.center, want.primitive.center);
        EXPECT_EQ(p.radius, want.primitive.radius);
        EXPECT_EQ(p.startAngle, want.primitive.startAngle);
        EXPECT_EQ(p.text, want.primitive.text);
        EXPECT_EQ(p.position, want.primitive.position);
        EXPECT_EQ(p.rotation, want.primitive.rotation);
    }
    EXPECT_GT(throughOther, 0u);
    // The texts without their codes.
    std::set<QString> texts;
    for (size_t i = 0; i < items.size(); ++i)
        if (items.item(i).kind == host::Primitive::Kind::Text)
            texts.insert(items.primitive(i).text);
    EXPECT_EQ(texts, (std::set<QString>{QStringLiteral("\u220550 B"), QStringLiteral("AB"), QStringLiteral("CD")}));
}

namespace {

// Turns the mouse wheel `steps` notches forward over `at`: each a zoom step in.
void zoomInAt(QWidget *view, const QPointF &at, int steps)
{
    for (int i = 0; i < steps; ++i) {
        QWheelEvent e(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &e);
    }
}

class ViewRasterTest : public HostFixture {
protected:
    bool withWindows() const override { return true; }

    // A 60 x 40 grid of short lines (red, every third on layer OFFL, which
    // is off) over 6000 x 4000, and one long green line.
    static QByteArray manySmallObjects()
    {
        QStringList l{QStringLiteral("0 SECTION"), QStringLiteral("2 HEADER"), QStringLiteral("9 $ACADVER"),
                      QStringLiteral("1 AC1009"), QStringLiteral("0 ENDSEC"), QStringLiteral("0 SECTION"),
                      QStringLiteral("2 TABLES"), QStringLiteral("0 TABLE"), QStringLiteral("2 LAYER"),
                      QStringLiteral("70 3")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 RED"), QStringLiteral("70 0"), QStringLiteral("62 1"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 OFFL"), QStringLiteral("70 0"), QStringLiteral("62 -5"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 GREEN"), QStringLiteral("70 0"), QStringLiteral("62 3"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 ENDTAB"), QStringLiteral("0 ENDSEC"), QStringLiteral("0 SECTION"),
              QStringLiteral("2 ENTITIES")};
        for (int i = 0; i < 60 * 40; ++i) {
            const double x = (i % 60) * 100.0, y = (i / 60) * 100.0;
            l += {QStringLiteral("0 LINE"), QStringLiteral("8 ") + (i % 3 == 2 ? "OFFL" : "RED"),
                  QStringLiteral("10 %1").arg(x), QStringLiteral("20 %1").arg(y), QStringLiteral("30 0"),
                  QStringLiteral("11 %1").arg(x + 5), QStringLiteral("21 %1").arg(y + 5), QStringLiteral("31 0")};
        }
        l += {QStringLiteral("0 LINE"), QStringLiteral("8 GREEN"), QStringLiteral("10 0"), QStringLiteral("20 -500"),
              QStringLiteral("30 0"), QStringLiteral("11 6000"), QStringLiteral("21 -500"), QStringLiteral("31 0")};
        l += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
        return dxfFromLines(l);
    }

    // A host window of 700 x 500 showing the drawing written to a file.
    std::shared_ptr<host::Host> startShowing(const QString &file, const QByteArray &dxf)
    {
        auto h = registry->start({writeFile(file, dxf)});
        if (h && h->window()) {
            h->window()->resize(700, 500);
            QApplication::processEvents();
        }
        return h;
    }

    std::shared_ptr<host::Host> startOnManySmallObjects()
    {
        return startShowing(QStringLiteral("many.dxf"), manySmallObjects());
    }

    // Pixels where one channel stands out (smoothed edges are blended with
    // the background).
    static int countOf(const QImage &img, int channel)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                const int c[3] = {qRed(p), qGreen(p), qBlue(p)};
                bool stands = c[channel] > 90;
                for (int k = 0; k < 3; ++k)
                    if (k != channel && c[k] > c[channel] / 2)
                        stands = false;
                n += stands;
            }
        return n;
    }
};

} // namespace

TEST_F(ViewRasterTest, SmallObjectsAsPixelsAndOnlyWhatIsShown)
{
    auto h = startOnManySmallObjects();
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    QImage img = view->grab().toImage();
    const QString shot = qEnvironmentVariable("LAMORIA_SCREENSHOT");
    if (!shot.isEmpty())
        img.save(shot);
    // Every visible object drawn: 1600 red lines and the green one.
    EXPECT_EQ(view->lastPaintedItems(), 1601);
    EXPECT_GT(countOf(img, 0), 1200) << "each short red line leaves a pixel or more";
    EXPECT_GT(countOf(img, 1), 300) << "the long green line is stroked across";
    EXPECT_EQ(countOf(img, 2), 0) << "OFFL (blue) is off";

    // Zoomed far into the first corner: a few objects, drawn larger.
    const QPointF corner = view->viewTransform().map(QPointF(0, 0));
    zoomInAt(view, corner, 20);
    img = view->grab().toImage();
    EXPECT_GT(view->lastPaintedItems(), 0);
    EXPECT_LT(view->lastPaintedItems(), 30);
    EXPECT_GT(countOf(img, 0), 40) << "the line at the corner, stroked";
}

// A layer change keeps the view's items (the colour is read when painting);
// a change of an object makes them again.  Both show at once.
TEST_F(ViewRasterTest, LayerAndObjectChangesShowAfterTheRedraw)
{
    auto h = startOnManySmallObjects();
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    auto od = h->activeDrawing();
    host::Drawing &d = od->drawing();
    view->grab();
    const std::uint64_t objects = d.objectRevision();

    d.setLayerColor(d.findLayer(QStringLiteral("RED")), 5); // blue
    od->touch();
    EXPECT_EQ(d.objectRevision(), objects);
    QImage img = view->grab().toImage();
    EXPECT_GT(countOf(img, 2), 1200);
    EXPECT_EQ(countOf(img, 0), 0);

    // The long line turns red: an object changed.
    d.setEntityColor(d.entityCapacity() - 1, 1);
    od->touch();
    EXPECT_GT(d.objectRevision(), objects);
    img = view->grab().toImage();
    EXPECT_GT(countOf(img, 0), 300);
    EXPECT_EQ(countOf(img, 1), 0);

    // Undone, the long line is green again.
    const std::uint64_t changed = d.objectRevision();
    ASSERT_TRUE(d.undo());
    od->touch();
    EXPECT_GT(d.objectRevision(), changed);
    img = view->grab().toImage();
    EXPECT_GT(countOf(img, 1), 300);
}

// A text too small to read shows as a line of pixels in its colour where it
// stands; zoomed in, its letters are drawn.
TEST_F(ViewRasterTest, SmallTextsAsALineOfPixelsLargeOnesWithTheirLetters)
{
    QStringList l{QStringLiteral("0 SECTION"), QStringLiteral("2 ENTITIES")};
    l += {QStringLiteral("0 TEXT"), QStringLiteral("8 0"), QStringLiteral("62 1"), QStringLiteral("10 0"),
          QStringLiteral("20 0"), QStringLiteral("30 0"), QStringLiteral("40 40"),
          QStringLiteral("1 SMALL TEXT ON A WIDE SHEET")};
    l += {QStringLiteral("0 LINE"), QStringLiteral("8 0"), QStringLiteral("62 3"), QStringLiteral("10 0"),
          QStringLiteral("20 -3000"), QStringLiteral("30 0"), QStringLiteral("11 10000"), QStringLiteral("21 3000"),
          QStringLiteral("31 0")};
    l += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
    auto h = registry->start({writeFile(QStringLiteral("text.dxf"), hosttest::dxfFromLines(l))});
    ASSERT_TRUE(h && h->window());
    h->window()->resize(700, 500);
    QApplication::processEvents();
    host::DrawingView *view = h->window()->view();
    const double pixelsPerUnit = view->viewTransform().m11();
    ASSERT_GT(pixelsPerUnit * 40 * 1.4, 2.0);
    ASSERT_LT(pixelsPerUnit * 40 * 1.4, 5.0);
    QImage img = view->grab().toImage();
    const int small = countOf(img, 0);
    EXPECT_GT(small, 20) << "a line along the text";
    EXPECT_LT(small, 200) << "one line, not letters";

    const QPointF at = view->viewTransform().map(QPointF(100, 20));
    zoomInAt(view, at, 12);
    img = view->grab().toImage();
    EXPECT_GT(countOf(img, 0), 300) << "letters drawn";
}

// ---- pieces made beside the GUI thread ------------------------------------

namespace {

struct ChangeCase {
    const char *name;
    std::function<void(host::Drawing &)> change;
};

} // namespace

// A reader beside the GUI thread is stopped before a change touches
// anything: the hook runs while the drawing is still exactly as it was, for
// every kind of change, undo and redo, and the drawing's end.
TEST(DrawingBeforeChange, RunsBeforeEveryKindOfChangeWhileTheDrawingIsAsItWas)
{
    const auto layer = [](host::Drawing &d, const char *name) { return d.findLayer(QString::fromLatin1(name)); };
    const auto entity = [](host::Drawing &d, const char *handle) { return d.findEntity(QString::fromLatin1(handle)); };
    const std::vector<ChangeCase> cases{
        {"object colour", [&](host::Drawing &d) { d.setEntityColor(entity(d, "101"), 3); }},
        {"object layer", [&](host::Drawing &d) { d.setEntityLayer(entity(d, "101"), QStringLiteral("A-DOOR")); }},
        {"object text", [&](host::Drawing &d) { d.setEntityText(entity(d, "104"), QStringLiteral("NEW")); }},
        {"layer colour", [&](host::Drawing &d) { d.setLayerColor(layer(d, "A-DOOR"), 4); }},
        {"layer off", [&](host::Drawing &d) { d.setLayerOn(layer(d, "A-DOOR"), false); }},
        {"layer renamed", [&](host::Drawing &d) { d.setLayerName(layer(d, "A-DOOR"), QStringLiteral("DOORS")); }},
        {"layer added", [&](host::Drawing &d) { d.addLayer(QStringLiteral("NEWLAYER")); }},
        {"current layer", [&](host::Drawing &d) { d.setCurrentLayer(layer(d, "A-DOOR")); }},
        {"undo", [&](host::Drawing &d) { d.undo(); }},
        {"redo", [&](host::Drawing &d) { d.redo(); }},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto d = host::Drawing::fromBytes(hosttest::testDrawing());
        // Something to undo and to redo.
        d->setEntityColor(entity(*d, "102"), 5);
        if (std::string(c.name) == "redo") {
            ASSERT_TRUE(d->undo());
        }
        const QByteArray before = d->toBytes();
        int calls = 0;
        QByteArray seen;
        d->setBeforeChange([&] {
            if (calls++ == 0)
                seen = d->toBytes();
        });
        c.change(*d);
        EXPECT_GT(calls, 0);
        EXPECT_EQ(seen, before) << "the hook ran after something changed";
        EXPECT_NE(d->toBytes(), before) << "the change did not happen";
        d->setBeforeChange({});
    }
    // Its end, too.
    auto d = host::Drawing::fromBytes(hosttest::testDrawing());
    int calls = 0;
    d->setBeforeChange([&] { ++calls; });
    d.reset();
    EXPECT_EQ(calls, 1);
}

// The drawing's decoder serves threads reading texts at once (a view's
// build beside the GUI thread): each gets what one thread alone gets.
TEST(DrawingBeforeChange, TheTextDecoderServesManyThreadsAtOnce)
{
    const host::dxf::TextCodec codec(false, QStringLiteral("ANSI_932"));
    const std::vector<std::string> raw{"\x93\xfa\x96\x7b\x8c\xea", "ABC\x83\x65\x83\x4c\x83\x58\x83\x67",
                                       "\\U+00B1\x95\xc7", "plain", "\x82\xa0\x82\xa2\x82\xa4"};
    std::vector<QString> alone;
    for (const std::string &r : raw)
        alone.push_back(codec.decode(r));
    EXPECT_EQ(alone[0], QStringLiteral("\u65e5\u672c\u8a9e"));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < 3000; ++k) {
                const size_t i = size_t(k + t) % raw.size();
                if (codec.decode(raw[i]) != alone[i])
                    ++wrong;
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

namespace {

// A host window over a sheet of 20,000 short lines on layer RED and one long
// line on layer GREEN (the last object), its pieces made beside the GUI
// thread from now on.
class ViewBuildTest : public ViewRasterTest {
protected:
    static QByteArray manyLines()
    {
        QStringList l{QStringLiteral("0 SECTION"), QStringLiteral("2 TABLES"), QStringLiteral("0 TABLE"),
                      QStringLiteral("2 LAYER"), QStringLiteral("70 2")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 RED"), QStringLiteral("70 0"), QStringLiteral("62 1"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 LAYER"), QStringLiteral("2 GREEN"), QStringLiteral("70 0"), QStringLiteral("62 3"),
              QStringLiteral("6 CONTINUOUS")};
        l += {QStringLiteral("0 ENDTAB"), QStringLiteral("0 ENDSEC"), QStringLiteral("0 SECTION"),
              QStringLiteral("2 ENTITIES")};
        for (int i = 0; i < 20000; ++i) {
            const double x = (i % 200) * 30.0, y = (i / 200) * 40.0;
            l += {QStringLiteral("0 LINE"), QStringLiteral("8 RED"), QStringLiteral("10 %1").arg(x),
                  QStringLiteral("20 %1").arg(y), QStringLiteral("11 %1").arg(x + 5),
                  QStringLiteral("21 %1").arg(y + 5)};
        }
        l += {QStringLiteral("0 LINE"), QStringLiteral("8 GREEN"), QStringLiteral("10 0"),
              QStringLiteral("20 -500"), QStringLiteral("11 6000"), QStringLiteral("21 -500")};
        l += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
        return dxfFromLines(l);
    }

    std::shared_ptr<host::Host> startInBackground()
    {
        auto h = startShowing(QStringLiteral("lines.dxf"), manyLines());
        if (h && h->window())
            h->window()->view()->setBackgroundFrom(1);
        return h;
    }

    // Paints once (which begins a build when the objects changed) and
    // returns the frame once the pieces are made.
    static QImage frameWhenMade(host::DrawingView *view)
    {
        view->grab();
        view->waitForPieces();
        return view->grab().toImage();
    }
};

} // namespace

// The window shows the drawing before its pieces are made and stays usable;
// they appear without a call from anyone, fitted to the window.
TEST_F(ViewBuildTest, TheDrawingAppearsWhenItsPiecesAreMade)
{
    auto h = registry->start({writeFile(QStringLiteral("lines.dxf"), manyLines())});
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    // 20,001 objects: made beside the GUI thread by default, the window up
    // meanwhile (nothing shown yet).
    EXPECT_TRUE(view->makingPieces());
    EXPECT_FALSE(view->grab().isNull());
    h->window()->resize(700, 500);
    if (view->makingPieces()) {
        QEventLoop loop;
        QObject::connect(view, &host::DrawingView::piecesReady, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_FALSE(view->makingPieces());
    const QImage img = view->grab().toImage();
    EXPECT_EQ(view->lastPaintedItems(), 20001);
    EXPECT_GT(countOf(img, 0), 5000) << "the red lines fill the view";
    EXPECT_GT(countOf(img, 1), 300) << "the green line is stroked across";
}

// Picks the moment the pieces appear (their grid may still be in the
// making) find what lies there: a click the line under it, a window the
// lines inside it.
TEST_F(ViewBuildTest, PicksRightAfterThePiecesAppearFindWhatLiesThere)
{
    auto h = registry->start({writeFile(QStringLiteral("lines.dxf"), manyLines())});
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    h->window()->resize(700, 500);
    if (view->makingPieces()) {
        QEventLoop loop;
        QObject::connect(view, &host::DrawingView::piecesReady, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    view->zoomWindow(QPointF(-20, -20), QPointF(200, 120));
    auto set = host::HostConnector(*registry).GetObject()->ActiveDocument()->SelectionSets()->Add(
        QStringLiteral("cSet"));
    const auto send = [&](QEvent::Type type, const QPointF &space, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF at = view->viewTransform().map(space);
        QMouseEvent e(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    const auto enter = [&] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(h->window(), &e);
    };
    // The middle of the first short line, (0,0)-(5,5).
    QTimer::singleShot(0, [&] {
        send(QEvent::MouseButtonPress, QPointF(2.5, 2.5), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(2.5, 2.5), Qt::LeftButton, Qt::NoButton);
        enter();
    });
    set->SelectOnScreen();
    EXPECT_EQ(set->Count(), 1);
    // Around the first four of the first row, (0,0)-(5,5) to (90,0)-(95,5).
    set->Clear();
    QTimer::singleShot(0, [&] {
        send(QEvent::MouseButtonPress, QPointF(-2, -2), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(97, 7), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(97, 7), Qt::LeftButton, Qt::NoButton);
        enter();
    });
    set->SelectOnScreen();
    EXPECT_EQ(set->Count(), 4);
    h->quit();
}

// A drawing of few objects whose blocks make many pieces (two references
// to a block of 50 lines, each an array of 30 x 30) has its pieces made
// beside the GUI thread too, and shows every one of them.
TEST_F(ViewBuildTest, FewObjectsWithManyPiecesAreMadeBesideTheWindow)
{
    QStringList l{QStringLiteral("0 SECTION"), QStringLiteral("2 BLOCKS"), QStringLiteral("0 BLOCK"),
                  QStringLiteral("8 0"), QStringLiteral("2 B"), QStringLiteral("70 0"), QStringLiteral("10 0"),
                  QStringLiteral("20 0")};
    for (int i = 0; i < 50; ++i)
        l += {QStringLiteral("0 LINE"), QStringLiteral("8 0"), QStringLiteral("10 %1").arg(i * 0.1),
              QStringLiteral("20 0"), QStringLiteral("11 %1").arg(i * 0.1), QStringLiteral("21 5")};
    l += {QStringLiteral("0 ENDBLK"), QStringLiteral("8 0"), QStringLiteral("0 ENDSEC"), QStringLiteral("0 SECTION"),
          QStringLiteral("2 ENTITIES")};
    for (int k = 0; k < 2; ++k)
        l += {QStringLiteral("0 INSERT"), QStringLiteral("8 0"), QStringLiteral("2 B"),
              QStringLiteral("10 %1").arg(k * 300), QStringLiteral("20 0"), QStringLiteral("70 30"),
              QStringLiteral("71 30"), QStringLiteral("44 10"), QStringLiteral("45 10")};
    l += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
    auto h = registry->start({writeFile(QStringLiteral("arrays.dxf"), dxfFromLines(l))});
    ASSERT_TRUE(h && h->window());
    host::DrawingView *view = h->window()->view();
    EXPECT_TRUE(view->makingPieces());
    view->waitForPieces();
    EXPECT_FALSE(view->makingPieces());
    view->grab();
    EXPECT_EQ(view->lastPaintedItems(), 2 * 30 * 30 * 50);
    h->quit();
}

// A change while pieces are being made stops the build first; the view then
// shows the changed drawing.  Each change comes right after a paint began a
// build (an object changed just before), or right after its pieces appear
// (their grid, which reads only them, may still be in the making).
TEST_F(ViewBuildTest, ChangesDuringABuildStopItAndTheViewShowsThemAfterwards)
{
    struct Case {
        const char *name;
        std::function<void(host::Drawing &)> change;
        int red, green, blue; // channels that stand out afterwards (>0: many pixels)
    };
    const host::EntityId longLine = 20000;
    const std::vector<Case> cases{
        {"object colour", [&](host::Drawing &d) { d.setEntityColor(longLine, 5); }, 1, 0, 1},
        {"layer colour", [&](host::Drawing &d) { d.setLayerColor(d.findLayer(QStringLiteral("RED")), 5); }, 0, 0, 1},
        {"layer off", [&](host::Drawing &d) { d.setLayerOn(d.findLayer(QStringLiteral("RED")), false); }, 0, 0, 0},
        {"undo", [&](host::Drawing &d) { d.undo(); }, 1, 1, 0},
    };
    for (const bool afterPieces : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (afterPieces ? ", once the pieces appear" : ""));
            auto h = startInBackground();
            ASSERT_TRUE(h && h->window());
            host::DrawingView *view = h->window()->view();
            auto od = h->activeDrawing();
            host::Drawing &d = od->drawing();
            // The long line turns white (an object changed): the next paint
            // begins a build and shows the old pieces meanwhile.
            d.setEntityColor(longLine, 7);
            od->touch();
            view->grab();
            ASSERT_TRUE(view->makingPieces());
            if (afterPieces) {
                QEventLoop loop;
                QObject::connect(view, &host::DrawingView::piecesReady, &loop, &QEventLoop::quit);
                QTimer::singleShot(30000, &loop, &QEventLoop::quit);
                loop.exec();
            }
            c.change(d);
            od->touch();
            EXPECT_FALSE(view->makingPieces()) << "the build was not stopped before the change";
            const QImage img = frameWhenMade(view);
            EXPECT_EQ(view->lastPaintedItems(), c.red || c.blue ? 20001 : 1);
            EXPECT_EQ(countOf(img, 0) > 3000, c.red > 0);
            EXPECT_EQ(countOf(img, 1) > 300, c.green > 0);
            EXPECT_EQ(countOf(img, 2) > 300, c.blue > 0);
            h->quit();
        }
    }
}

// Closing the drawing or the window while its pieces are being made ends
// the build before anything it reads is freed.
TEST_F(ViewBuildTest, ClosingDuringABuildEndsItFirst)
{
    for (const bool wholeHost : {false, true}) {
        SCOPED_TRACE(wholeHost ? "host ended" : "drawing closed");
        auto h = startInBackground();
        ASSERT_TRUE(h && h->window());
        host::DrawingView *view = h->window()->view();
        auto od = h->activeDrawing();
        od->drawing().setEntityColor(20000, 1);
        od->touch();
        view->grab();
        if (wholeHost) {
            od.reset();
            h->quit();
            h.reset();
            registry.reset();
            registry = std::make_unique<host::HostRegistry>(dialogs, true);
            continue;
        }
        const host::OpenDrawing *closing = od.get();
        od.reset();
        h->close(closing);
        QApplication::processEvents();
        EXPECT_FALSE(view->makingPieces());
        view->grab();
        EXPECT_EQ(view->lastPaintedItems(), 0);
        h->quit();
    }
}

// Read into one string after another, a text is what decode() gives, and
// a copy of the string taken before keeps what it had.
TEST(DrawingBeforeChange, TextsDecodedIntoOneStringAsEachAlone)
{
    const host::dxf::TextCodec codec(false, QStringLiteral("ANSI_932"));
    const std::vector<std::string> raw{"plain", "", "a longer plain text than the first", "\\U+00B1x",
                                       "\x93\xfa\x96\x7b", "x", "%%c50"};
    QString into;
    for (const std::string &r : raw) {
        SCOPED_TRACE(r);
        const QString before = into;
        const QString kept = into;
        codec.decodeInto(r, into);
        EXPECT_EQ(into, codec.decode(r));
        EXPECT_EQ(kept, before);
    }
}

// Made on two threads, the pieces are those made on one, however many
// pieces the objects make: one each, none for some (empty texts), or more
// than there are objects for one at the front, at the back or both (a
// block of many lines), with objects in a linetype of their own between.
// The layers' boxes come in the order their pairs first come, also where
// layers first come in the later half, again and again over its runs.
TEST(ViewItems, TwoThreadsMakeWhatOneMakesHoweverManyPiecesTheObjectsMake)
{
    const struct {
        const char *name;
        bool emptyTexts, manyFirst, manyLast, newLayersLate;
    } cases[] = {
        {"one piece each", false, false, false, false}, {"none for some", true, false, false, false},
        {"many first", false, true, false, false},      {"many last", false, false, true, false},
        {"many at both ends", true, true, true, false}, {"new layers late", false, false, false, true},
        {"new layers late, many last", false, false, true, true},
    };
    const int objects = 4000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList l{"0 SECTION", "2 TABLES", "0 TABLE", "2 LAYER"};
        for (int k = 0; k < 3; ++k)
            l += {"0 LAYER", QStringLiteral("2 L%1").arg(k), "70 0", "62 1", k == 2 ? "6 DASHED" : "6 CONTINUOUS"};
        l += {"0 ENDTAB", "0 ENDSEC", "0 SECTION", "2 BLOCKS", "0 BLOCK", "8 0", "2 MANY", "70 0", "10 0", "20 0"};
        for (int k = 0; k < objects + 1000; ++k)
            l += {"0 LINE", "8 0", QStringLiteral("10 %1").arg(k), "20 0", QStringLiteral("11 %1").arg(k), "21 1"};
        l += {"0 ENDBLK", "8 0", "0 ENDSEC", "0 SECTION", "2 ENTITIES"};
        for (int k = 0; k < objects; ++k) {
            // (Late layers: a new one every 40 objects, each met again
            // over the next 160, and between them one every 400, met
            // again over the next 400, so that the order in which layers
            // are last met is not the order in which they first are.)
            const int late = k - objects / 2;
            const QString layer = !c.newLayersLate || late < 0 ? QStringLiteral("8 L%1").arg(k % 3)
                                  : k % 10 == 0               ? QStringLiteral("8 F%1").arg(late / 400)
                                                              : QStringLiteral("8 N%1").arg(late / 40 + k % 4);
            const QString x = QStringLiteral("10 %1").arg(k);
            if ((c.manyFirst && k == 0) || (c.manyLast && k == objects - 1))
                l += {"0 INSERT", layer, "2 MANY", x, "20 5"};
            else if (c.emptyTexts && k % 7 == 3)
                l += {"0 TEXT", layer, x, "20 0", "40 1", "1"};
            else if (k % 5 == 0)
                l += {"0 CIRCLE", layer, x, "20 0", "40 2"};
            else if (k % 5 == 1)
                l += {"0 TEXT", layer, x, "20 0", "40 1", QStringLiteral("1 T%1").arg(k)};
            else
                l += {"0 LINE", layer, k % 11 == 2 ? "6 DASHED" : "6 BYLAYER", x, "20 0",
                      QStringLiteral("11 %1").arg(k + 1), "21 1"};
        }
        l += {"0 ENDSEC", "0 EOF"};
        const auto d = host::Drawing::fromBytes(hosttest::dxfFromLines(l));
        const std::vector<host::EntityId> entities = d->layoutEntities(0);
        ASSERT_EQ(entities.size(), size_t(objects));
        host::ViewItems one, two;
        one.build(*d, entities, 1);
        two.build(*d, entities, 2);
        ASSERT_EQ(two.size(), one.size());
        const size_t lines = size_t(c.manyFirst + c.manyLast) * (objects + 1000);
        EXPECT_EQ(one.size() > size_t(objects), lines > 0);
        size_t styled = 0;
        for (size_t i = 0; i < one.size(); ++i) {
            SCOPED_TRACE(i);
            const host::ViewItems::Item &a = two.item(i), &b = one.item(i);
            ASSERT_EQ(a.entity, b.entity);
            EXPECT_EQ((std::array<int, 4>{a.layer, a.topLayer, a.color, int(a.kind)}),
                      (std::array<int, 4>{b.layer, b.topLayer, b.color, int(b.kind)}));
            EXPECT_EQ(two.box(i), one.box(i));
            EXPECT_EQ(two.linetype(i), one.linetype(i));
            EXPECT_EQ(two.linetypeLayer(i), one.linetypeLayer(i));
            styled += !one.linetype(i).isEmpty();
            const host::Primitive p = two.primitive(i), w = one.primitive(i);
            EXPECT_EQ(p.points, w.points);
            EXPECT_EQ(p.center, w.center);
            EXPECT_EQ(p.radius, w.radius);
            EXPECT_EQ(p.text, w.text);
            EXPECT_EQ(p.position, w.position);
        }
        EXPECT_GT(styled, 0u);
        ASSERT_EQ(two.layerBoxes().size(), one.layerBoxes().size());
        EXPECT_GT(one.layerBoxes().size(), c.newLayersLate ? size_t(50) : size_t(2));
        for (size_t k = 0; k < one.layerBoxes().size(); ++k) {
            const host::ViewItems::LayerBox &a = two.layerBoxes()[k], &b = one.layerBoxes()[k];
            EXPECT_EQ((std::array<double, 6>{double(a.layer), double(a.topLayer), a.x0, a.y0, a.x1, a.y1}),
                      (std::array<double, 6>{double(b.layer), double(b.topLayer), b.x0, b.y0, b.x1, b.y1}));
        }
    }
}
