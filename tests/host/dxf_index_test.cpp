// The reader's quick paths and the indexes built on first use: group code
// lines of every spelling, many layers named only by objects, handles out
// of order and twice, layer lists before and after objects move, a file
// read in one piece, and a save that passes unchanged runs on whole.
#include "dxf_test_util.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <thread>

using namespace dxftest;
using host::Drawing;
using host::EntityId;
using host::LayerId;
using host::NoEntity;
using host::NoLayer;

namespace {

// An R12 drawing: a LAYER table with "0" and "WALL", then the objects.
QByteArray r12(const QByteArray &entities, const QByteArray &nl = "\n")
{
    QByteArray s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                   "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n     2\n"
                   "  0\nLAYER\n  2\n0\n 70\n     0\n 62\n     7\n  6\nCONTINUOUS\n"
                   "  0\nLAYER\n  2\nWALL\n 70\n     0\n 62\n     1\n  6\nCONTINUOUS\n"
                   "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                   + entities + "  0\nENDSEC\n  0\nEOF\n";
    if (nl != "\n")
        s.replace("\n", nl);
    return s;
}

QByteArray line(const QByteArray &handle, const QByteArray &layer)
{
    QByteArray s = "  0\nLINE\n";
    if (!handle.isEmpty())
        s += "  5\n" + handle + "\n";
    return s + "  8\n" + layer + "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
}

std::vector<QString> layersOf(const Drawing &d)
{
    std::vector<QString> out;
    for (EntityId e = 0; e < d.entityCapacity(); ++e)
        out.push_back(d.layerName(d.entityLayerId(e)));
    return out;
}

} // namespace

// Every way a group code line is written reads the same drawing; what is
// no group code is still refused with the line.
TEST(DxfReader, GroupCodeLinesOfEverySpelling)
{
    const QByteArray plain = r12(line("A1", "WALL"));
    struct Case {
        const char *name;
        QByteArray bytes;
        bool loads;
    };
    QByteArray leadingZero = plain, noPadding = plain, trailingBlank = plain, fiveDigits = plain,
               beyond = plain, negative = plain;
    leadingZero.replace("\n  8\nWALL", "\n008\nWALL");
    noPadding.replace(" 10\n0.0", "10\n0.0");
    trailingBlank.replace("\n  8\nWALL", "\n  8 \nWALL");
    fiveDigits.replace("\n  8\nWALL", "\n00008\nWALL");
    beyond.replace(" 31\n0.0", "1072\n0.0");
    negative.replace("\n  8\nWALL", "\n  8\nWALL\n -5\n0");
    const std::vector<Case> cases{
        {"padded", plain, true},
        {"crlf", r12(line("A1", "WALL"), "\r\n"), true},
        {"leading zero", leadingZero, true},
        {"no padding", noPadding, true},
        {"trailing blank", trailingBlank, true},
        {"five digits", fiveDigits, true},
        {"negative", negative, true},
        {"beyond the last code", beyond, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.loads) {
            try {
                Drawing::fromBytes(c.bytes, QStringLiteral("x.dxf"));
                ADD_FAILURE() << "loaded";
            } catch (const host::DxfError &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String("invalid group code"))) << str(e.message());
                EXPECT_GT(e.line(), 20);
            }
            continue;
        }
        auto d = Drawing::fromBytes(c.bytes);
        ASSERT_EQ(d->entityCapacity(), 1);
        EXPECT_EQ(d->entityLayerId(0), d->findLayer(QStringLiteral("WALL")));
        EXPECT_EQ(d->entityGeometry(0).points.size(), 2u);
        EXPECT_EQ(d->toBytes(), c.bytes);
    }
}

// Objects on hundreds of layers the table lacks, spelled in other cases
// and with blanks, in runs and interleaved: each lands on its own layer.
TEST(DxfReader, ManyLayersNamedOnlyByObjects)
{
    QByteArray ents;
    std::vector<QString> expected;
    for (int k = 0; k < 3000; ++k) {
        const int i = (k * 7) % 500; // interleaved
        const int run = k / 1000;    // ... and spelled three ways
        QByteArray name = "L" + QByteArray::number(i);
        if (run == 1)
            name = name.toLower();
        ents += line(QByteArray::number(0x100 + k, 16).toUpper(), name);
        expected.push_back(QStringLiteral("L%1").arg(i));
    }
    ents += line("", "");     // no name: layer "0"
    expected.push_back(QStringLiteral("0"));
    ents += line("", "WALL"); // the table's
    expected.push_back(QStringLiteral("WALL"));
    auto d = Drawing::fromBytes(r12(ents));
    EXPECT_EQ(d->layerCount(), 2 + 500);
    EXPECT_EQ(layersOf(*d), expected);
    EXPECT_EQ(d->layerEntities(d->findLayer(QStringLiteral("l7"))).size(), 6u);
}

// Handles in any order, twice, or none at all: a look-up finds the first
// object of that handle in the file, and made-up handles are found too.
TEST(DxfIndex, FindsObjectsByHandle)
{
    auto d = Drawing::fromBytes(
        r12(line("2F", "WALL") + line("1A", "WALL") + line("2F", "0") + line("", "WALL") + line("A0", "0")));
    ASSERT_EQ(d->entityCapacity(), 5);
    EXPECT_EQ(d->findEntity(QStringLiteral("2F")), 0);
    EXPECT_EQ(d->findEntity(QStringLiteral("1a")), 1);
    EXPECT_EQ(d->findEntity(QStringLiteral("A0")), 4);
    EXPECT_EQ(d->findEntity(QStringLiteral("2E")), NoEntity);
    const QString made = d->entityHandle(3);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_EQ(d->findEntity(made), 3);
    for (EntityId e : {1, 4})
        EXPECT_EQ(d->findEntity(d->entityHandle(e)), e);
}

// Objects moved before the layer lists are first asked for, and after:
// the lists, the counts and the delete check follow every move.
TEST(DxfIndex, LayerListsFollowMovesBeforeAndAfterFirstUse)
{
    auto d = Drawing::fromBytes(r12(line("10", "WALL") + line("11", "WALL") + line("12", "0")));
    const LayerId wall = d->findLayer(QStringLiteral("WALL"));
    const LayerId zero = d->findLayer(QStringLiteral("0"));
    const LayerId door = d->addLayer(QStringLiteral("DOOR"));
    d->setEntityLayer(0, QStringLiteral("DOOR")); // lists not built yet
    EXPECT_EQ(d->layerEntities(wall), (std::vector<EntityId>{1}));
    EXPECT_EQ(d->layerEntities(door), (std::vector<EntityId>{0}));
    d->setEntityLayer(1, QStringLiteral("DOOR")); // lists built
    d->setEntityLayer(2, QStringLiteral("WALL"));
    EXPECT_EQ(d->layerEntities(door), (std::vector<EntityId>{0, 1}));
    EXPECT_EQ(d->layerEntities(wall), (std::vector<EntityId>{2}));
    EXPECT_TRUE(d->layerEntities(zero).empty());
    EXPECT_EQ(d->layerObjectCount(door), 2);
    EXPECT_EQ(errorOf([&] { d->deleteLayer(wall); }), acad::err::LockedOrInUse);
    d->setEntityLayer(2, QStringLiteral("DOOR"));
    d->deleteLayer(wall);
    EXPECT_FALSE(d->layerExists(wall));

    // A drawing whose first question is the delete.
    auto e = Drawing::fromBytes(r12(line("10", "WALL")));
    EXPECT_EQ(errorOf([&] { e->deleteLayer(e->findLayer(QStringLiteral("WALL"))); }), acad::err::LockedOrInUse);
}

// A save passes unchanged records on in runs; an edit, a new layer and a
// mended file between them still come out in their places.
TEST(DxfSave, EditsBetweenUnchangedRunsKeepTheirPlaces)
{
    const QByteArray in = r12(line("10", "WALL") + line("11", "WALL") + line("12", "0"), "\r\n");
    auto d = Drawing::fromBytes(in);
    d->setEntityColor(1, 3);
    d->addLayer(QStringLiteral("DOOR"));
    QByteArray want = in;
    want.replace("  5\r\n11\r\n  8\r\nWALL\r\n", "  5\r\n11\r\n  8\r\nWALL\r\n 62\r\n     3\r\n");
    want.replace("LAYER\r\n 70\r\n     2\r\n", "LAYER\r\n 70\r\n     3\r\n");
    const QByteArray out = d->toBytes();
    // The new layer's record stands last in the table.
    const qsizetype door = out.indexOf("  0\r\nLAYER\r\n  2\r\nDOOR\r\n");
    const qsizetype endtab = out.indexOf("  0\r\nENDTAB\r\n");
    ASSERT_GT(door, 0);
    ASSERT_GT(endtab, door);
    want.insert(want.indexOf("  0\r\nENDTAB\r\n"), out.mid(door, endtab - door));
    EXPECT_EQ(str(QString::fromLatin1(out)), str(QString::fromLatin1(want)));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.dxf"));
    d->save(path);
    EXPECT_EQ(readAll(path), out);
    // Read back in one piece, as it was written.
    EXPECT_EQ(Drawing::load(path)->toBytes(), out);
}

// A file that is no regular file (a pipe, say) is read the careful way.
TEST(DxfReader, ReadsWhatIsNoRegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.dxf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray bytes = r12(line("10", "WALL"));
    std::thread writer([&] {
        QFile f(fifo);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    });
    auto d = Drawing::load(fifo);
    writer.join();
    EXPECT_EQ(d->toBytes(), bytes);
}
