// Lines, circles, arcs, polylines and texts drawn as their layer says are
// read the short way: into the very geometry the general reading gives, and
// into the very pieces; everything else, and everything those kinds carry
// beyond the plain case, goes the general way.
#include "dxf_test_util.h"
#include "host_test_support.h"

#include "host/flatten.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace hosttest;

namespace {

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool samePoint(const host::Point &a, const host::Point &b)
{
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Every field of both, doubles to the bit.
void expectSameGeometry(const host::EntityGeometry &a, const host::EntityGeometry &b)
{
    EXPECT_EQ(a.type, b.type);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i)
        EXPECT_TRUE(samePoint(a.points[i], b.points[i])) << "point " << i;
    ASSERT_EQ(a.bulges.size(), b.bulges.size());
    for (size_t i = 0; i < a.bulges.size(); ++i)
        EXPECT_TRUE(sameBits(a.bulges[i], b.bulges[i])) << "bulge " << i;
    EXPECT_EQ(a.closed, b.closed);
    const double reals[][2] = {{a.radius, b.radius},         {a.startAngle, b.startAngle},
                               {a.endAngle, b.endAngle},     {a.height, b.height},
                               {a.rotation, b.rotation},     {a.widthFactor, b.widthFactor},
                               {a.boxWidth, b.boxWidth},     {a.xScale, b.xScale},
                               {a.yScale, b.yScale},         {a.zScale, b.zScale},
                               {a.columnSpacing, b.columnSpacing}, {a.rowSpacing, b.rowSpacing},
                               {a.linetypeScale, b.linetypeScale}};
    for (size_t i = 0; i < std::size(reals); ++i)
        EXPECT_TRUE(sameBits(reals[i][0], reals[i][1])) << "real " << i << ": " << reals[i][0] << " / " << reals[i][1];
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.hAlign, b.hAlign);
    EXPECT_EQ(a.vAlign, b.vAlign);
    EXPECT_TRUE(samePoint(a.alignPoint, b.alignPoint));
    EXPECT_EQ(a.blockName, b.blockName);
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_TRUE(samePoint(a.extrusion, b.extrusion));
    EXPECT_EQ(a.invisible, b.invisible);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.linetype, b.linetype);
}

// Every piece a flattening makes, as it is handed over, to be compared.
struct Recorder : host::FlatSink {
    struct Piece {
        host::ItemLook look;
        QString linetype;
        int kind = 0;
        std::vector<double> numbers;
        bool flag = false;
        QString text;
    };
    std::vector<Piece> pieces;

    Piece &add(const host::ItemLook &look, int kind)
    {
        Piece p;
        p.look = look;
        p.linetype = look.linetype ? *look.linetype : QString();
        p.kind = kind;
        pieces.push_back(p);
        return pieces.back();
    }
    void polyline(const host::ItemLook &look, const QPointF *points, size_t count, bool closed) override
    {
        Piece &p = add(look, 0);
        for (size_t i = 0; i < count; ++i)
            p.numbers.insert(p.numbers.end(), {points[i].x(), points[i].y()});
        p.flag = closed;
    }
    void arc(const host::ItemLook &look, QPointF center, double radius, double startAngle, double endAngle,
             bool full) override
    {
        add(look, 1).numbers = {center.x(), center.y(), radius, startAngle, endAngle};
        pieces.back().flag = full;
    }
    void text(const host::ItemLook &look, QPointF position, double height, double rotation, double widthFactor,
              const QString &text) override
    {
        add(look, 2).numbers = {position.x(), position.y(), height, rotation, widthFactor};
        pieces.back().text = text;
    }
};

void expectSamePieces(const Recorder &a, const Recorder &b)
{
    ASSERT_EQ(a.pieces.size(), b.pieces.size());
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const Recorder::Piece &p = a.pieces[i], &q = b.pieces[i];
        EXPECT_EQ(p.kind, q.kind);
        EXPECT_EQ(p.look.entity, q.look.entity);
        EXPECT_EQ(p.look.layer, q.look.layer);
        EXPECT_EQ(p.look.topLayer, q.look.topLayer);
        EXPECT_EQ(p.look.color, q.look.color);
        EXPECT_EQ(p.linetype, q.linetype);
        EXPECT_EQ(p.look.linetypeLayer, q.look.linetypeLayer);
        EXPECT_TRUE(sameBits(p.look.linetypeScale, q.look.linetypeScale));
        ASSERT_EQ(p.numbers.size(), q.numbers.size());
        for (size_t k = 0; k < p.numbers.size(); ++k)
            EXPECT_TRUE(sameBits(p.numbers[k], q.numbers[k])) << k << ": " << p.numbers[k] << " / " << q.numbers[k];
        EXPECT_EQ(p.flag, q.flag);
        EXPECT_EQ(p.text, q.text);
    }
}

// Reads every object of d both ways and flattens every object of every
// layout both ways; returns how many objects went the short way.
size_t compareBothWays(const host::Drawing &d)
{
    size_t plain = 0;
    host::EntityGeometry general, shortWay;
    for (host::EntityId e = 0; e < d.entityCapacity(); ++e) {
        if (!d.entityExists(e))
            continue;
        SCOPED_TRACE(e);
        d.readEntityGeometry(e, general);
        if (d.readPlainGeometry(e, shortWay) == host::PlainKind::None)
            continue;
        ++plain;
        expectSameGeometry(shortWay, general);
    }
    for (int layout = 0; layout < int(d.layouts().size()); ++layout) {
        Recorder withLane, without;
        host::Flattener lane(d), noLane(d);
        noLane.setPlainLane(false);
        for (host::EntityId e : d.layoutEntities(layout)) {
            lane.flatten(e, withLane);
            noLane.flatten(e, without);
        }
        expectSamePieces(withLane, without);
    }
    return plain;
}

} // namespace

// Each case an object's groups after its layer, and whether it is read the
// short way; either way, both ways read and draw it alike.
TEST(PlainObjects, ReadTheShortWayOnlyWhenTheirLayerSaysHowTheyAreDrawn)
{
    struct Case {
        const char *type;
        QStringList groups;
        host::PlainKind kind;
    };
    using K = host::PlainKind;
    const QStringList line{"10 1.5", "20 -2", "30 0", "11 3", "21 4.25", "31 0"};
    const std::vector<Case> cases{
        {"LINE", line, K::Line},
        {"LINE", QStringList{"100 AcDbLine"} + line + QStringList{"1001 APP", "1000 x", "1040 2.5"}, K::Line},
        {"LINE", {"10 1e3", "20 .5", "11 -0", "21 12345678901234567890", "39 2", "370 25", "420 255"}, K::Line},
        {"LINE", line + QStringList{"210 0", "220 0", "230 1"}, K::Line},
        {"LINE", {"10 1", "20 1"}, K::Line}, // the end as the general reading leaves it
        {"CIRCLE", {"10 5", "20 6", "30 0", "40 2.5"}, K::Circle},
        {"CIRCLE", {"10 5", "20 6", "40 0"}, K::Circle}, // no radius: nothing drawn
        {"ARC", {"10 5", "20 6", "40 2", "50 30"}, K::Arc}, // to 360 when 51 is left out
        {"ARC", {"10 5", "20 6", "40 2", "50 300", "51 30", "50 310"}, K::Arc},
        {"LWPOLYLINE",
         {"90 4", "70 1", "43 0.5", "10 0", "20 0", "42 0.5", "10 10", "20 0", "40 1", "41 2", "10 10", "20 10",
          "91 7", "42 -1", "10 0", "20 10"},
         K::LwPolyline},
        {"LWPOLYLINE", {"90 1", "70 0", "20 3", "42 1", "10 4", "20 5"}, K::LwPolyline},
        {"TEXT", {"10 1", "20 2", "30 0", "40 2.5", "1 Hello", "50 30", "41 0.8", "7 STANDARD"}, K::Text},
        {"TEXT", {"10 1", "20 2", "40 3", "1 first", "1 A%%dB", "72 1", "11 5", "21 6", "73 2"}, K::Text},
        {"TEXT", {"10 1", "20 2", "40 3", "1 right", "72 2", "71 2", "51 15"}, K::Text},
        // A colour of its own counts where the general reading takes it: the
        // first in the AcDbEntity subclass, as it is, and no other.
        {"LINE", line + QStringList{"62 1"}, K::Line},
        {"LINE", QStringList{"62 -3", "62 4"} + line, K::Line},
        {"LINE", QStringList{"62 0"} + line, K::Line},
        {"LINE", QStringList{"62 999"} + line, K::Line},
        {"LINE", QStringList{"100 AcDbLine", "62 5"} + line, K::Line},
        // Anything else that changes how it looks, or that these kinds do
        // not have, goes the general way.
        {"LINE", QStringList{"6 DASHED"} + line, K::None},
        {"LINE", line + QStringList{"48 2"}, K::None},
        {"LINE", line + QStringList{"60 1"}, K::None},
        {"LINE", QStringList{"102 {ACAD_REACTORS", "330 1F", "102 }"} + line, K::None},
        {"LINE", line + QStringList{"210 0", "220 0", "230 -1"}, K::None},
        {"CIRCLE", {"10 5", "20 6", "40 2", "230 -1"}, K::None},
        {"LINE", line + QStringList{"40 2"}, K::None},
        {"CIRCLE", {"10 5", "20 6", "40 2", "11 1"}, K::None},
        {"TEXT", {"10 1", "20 2", "40 3", "1 x", "3 more"}, K::None},
        {"LWPOLYLINE", {"90 1", "10 1", "20 2", "50 3"}, K::None},
        {"POINT", {"10 1", "20 2"}, K::None},
        {"MTEXT", {"10 1", "20 2", "40 3", "1 x"}, K::None},
        {"line", line, K::None},
        {"LINE ", line, K::None},
    };
    QStringList lines{QStringLiteral("0 SECTION"), QStringLiteral("2 ENTITIES")};
    for (const Case &c : cases) {
        lines += {QStringLiteral("0 ") + QLatin1String(c.type), QStringLiteral("5 %1").arg(lines.size() + 16, 0, 16),
                  QStringLiteral("330 1F"), QStringLiteral("100 AcDbEntity"), QStringLiteral("8 WALLS")};
        lines += c.groups;
    }
    lines += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
    const auto d = host::Drawing::fromBytes(dxfFromLines(lines));
    const std::vector<host::EntityId> objects = d->layoutEntities(0);
    ASSERT_EQ(objects.size(), cases.size());
    host::EntityGeometry g;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(d->readPlainGeometry(objects[i], g), cases[i].kind)
            << i << ": " << cases[i].type << ' ' << cases[i].groups.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(compareBothWays(*d), size_t(std::count_if(cases.begin(), cases.end(),
                                                         [](const Case &c) { return c.kind != K::None; })));
    // A changed object is read as it now is.
    d->setEntityLinetype(objects[0], QStringLiteral("BYBLOCK"));
    EXPECT_EQ(d->readPlainGeometry(objects[0], g), K::None);
    d->setEntityColor(objects[1], 3);
    ASSERT_EQ(d->readPlainGeometry(objects[1], g), K::Line);
    EXPECT_EQ(g.color, 3);
    d->setEntityColor(objects[1], 256);
    EXPECT_EQ(d->readPlainGeometry(objects[1], g), K::Line);
    compareBothWays(*d);
}

// The groups before an object's geometry as writers write them: the
// handle, owner, space, subclass and layer that the short way passes over
// as the reading of the file found them, and anything else between, which
// it reads.  Read and drawn alike both ways, also once the object is
// written anew with a layer of another length.
TEST(PlainObjects, GroupsBeforeTheGeometryTakenAsTheGeneralReadingTakesThem)
{
    struct Case {
        const char *name;
        QStringList head;
        host::PlainKind kind;
        int color;
    };
    using K = host::PlainKind;
    const QString longName = QStringLiteral("8 ") + QString(300, QLatin1Char('L'));
    const std::vector<Case> cases{
        {"usual", {"5 2A", "330 1F", "100 AcDbEntity", "8 WALLS"}, K::Line, 256},
        {"space written", {"5 2A", "330 1F", "100 AcDbEntity", "67 0", "8 WALLS"}, K::Line, 256},
        {"no handle, no owner", {"100 AcDbEntity", "8 WALLS"}, K::Line, 256},
        {"no subclass marker", {"5 2A", "8 WALLS"}, K::Line, 256},
        {"layer before the marker", {"5 2A", "8 WALLS", "100 AcDbEntity"}, K::Line, 256},
        {"marker spelt otherwise", {"5 2A", "100 AcDbEntity  ", "8 WALLS"}, K::Line, 256},
        {"colour before the layer", {"5 2A", "100 AcDbEntity", "62 3", "8 WALLS"}, K::Line, 3},
        {"colour before the marker", {"5 2A", "62 4", "100 AcDbEntity", "8 WALLS"}, K::Line, 256},
        {"colour after the layer", {"5 2A", "100 AcDbEntity", "8 WALLS", "62 5"}, K::Line, 5},
        {"a layer of 300 letters", {"5 2A", "330 1F", "100 AcDbEntity", longName}, K::Line, 256},
        {"reactors", {"5 2A", "102 {ACAD_REACTORS", "330 1F", "102 }", "100 AcDbEntity", "8 WALLS"}, K::None, 0},
        {"a linetype before the layer", {"5 2A", "100 AcDbEntity", "6 DASHED", "8 WALLS"}, K::None, 0},
        {"two markers", {"5 2A", "100 AcDbEntity", "100 AcDbEntity", "8 WALLS"}, K::Line, 256},
        {"another subclass before the layer", {"5 2A", "100 AcDbOther", "8 WALLS", "62 2"}, K::Line, 256},
        {"a second marker after the layer", {"5 2A", "100 AcDbEntity", "8 WALLS", "100 AcDbEntity", "62 6"}, K::Line,
         256},
    };
    const QStringList line{"100 AcDbLine", "10 1.5", "20 -2", "30 0", "11 3", "21 4.25", "31 0"};
    QStringList lines{QStringLiteral("0 SECTION"), QStringLiteral("2 ENTITIES")};
    for (const Case &c : cases)
        lines += QStringList{QStringLiteral("0 LINE")} + c.head + line;
    lines += {QStringLiteral("0 ENDSEC"), QStringLiteral("0 EOF")};
    const auto d = host::Drawing::fromBytes(dxfFromLines(lines));
    const std::vector<host::EntityId> objects = d->layoutEntities(0);
    ASSERT_EQ(objects.size(), cases.size());
    host::EntityGeometry g;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(d->readPlainGeometry(objects[i], g), cases[i].kind);
        if (cases[i].kind == K::None)
            continue;
        EXPECT_EQ(g.color, cases[i].color);
        EXPECT_EQ(g.points.size(), 2u);
    }
    compareBothWays(*d);
    // Written anew, the groups before the geometry are longer or shorter
    // than the file had them.
    d->beginUndoStep();
    d->setEntityLayer(objects[0], longName.mid(2));
    d->setEntityLayer(objects[9], QStringLiteral("WALLS"));
    d->endUndoStep();
    for (const size_t i : {size_t(0), size_t(9)}) {
        ASSERT_EQ(d->readPlainGeometry(objects[i], g), K::Line);
        EXPECT_EQ(g.points.at(1).y, 4.25);
    }
    compareBothWays(*d);
    // And taken back, they are read as the file has them again.
    ASSERT_TRUE(d->undo());
    EXPECT_EQ(d->entityLayer(objects[0]), QStringLiteral("WALLS"));
    compareBothWays(*d);
}

// Every real drawing: the short way reads and draws exactly as the general
// way, and it is taken.
TEST(PlainObjects, EveryDrawingReadAndDrawnAlikeBothWays)
{
    QStringList files{dxftest::examplePath()};
    if (dxftest::haveSamples())
        for (const QString &n : dxftest::sampleNames())
            files << dxftest::samplesDir() + QLatin1Char('/') + n;
    if (dxftest::haveCorpus())
        for (const QString &n : dxftest::corpusNames())
            files << dxftest::corpusDir() + QLatin1Char('/') + n;
    size_t plain = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        std::unique_ptr<host::Drawing> d;
        try {
            d = host::Drawing::load(file);
        } catch (const host::DxfError &) {
            continue; // (the corpus tests say which files are refused)
        }
        plain += compareBothWays(*d);
    }
    EXPECT_GT(plain, 1000u);
}
