// Bad input: files that are not DXF, truncated or corrupt give DxfError
// naming the file and line, never a crash.  Saving fails safely.
#include "dxf_test_util.h"

#include <QFileInfo>

#include <random>

#include <unistd.h>

using namespace dxftest;
using host::Drawing;
using host::DxfError;

namespace {

// Loads bytes; returns the error or an empty message when it loaded.
struct Outcome {
    // Stays false when fromBytes threw; message and line are then taken from the DxfError.
    bool loaded = false;
    QString message;
    qint64 line = 0;
};

// Calls fromBytes and, on a DxfError, keeps its description and line, checking on the way that
// every refusal carries FileError and that its description starts with the given name. Any other
// exception type leaves tryLoad and fails the test.
Outcome tryLoad(const QByteArray &bytes, const QString &name = QStringLiteral("bad.dxf"))
{
    Outcome o;
    try {
        Drawing::fromBytes(bytes, name);
        o.loaded = true;
    } catch (const DxfError &e) {
        o.message = e.description();
        o.line = e.line();
        EXPECT_EQ(e.number(), acad::err::FileError);
        EXPECT_TRUE(e.description().startsWith(name)) << str(e.description());
    }
    return o;
}

// Where the EOF group starts: cutting before it truncates the drawing.
qsizetype eofGroup(const QByteArray &b)
{
    if (b.startsWith("AutoCAD Binary DXF"))
        return b.size() - 4; // "\0\0EOF\0" ends the binary samples
    // The first "EOF" line after a "0" line (bytes may follow it).
    for (qsizetype from = 0;;) {
        // Searching for "\nEOF" rather than "EOF" counts only an EOF that starts a line. The line
        // before must then trim to "0", so an EOF that is the value of some other group is
        // skipped. Example: in "...ENDSEC\n  0\nEOF\n", i is the '\n' before EOF, the previous
        // line is "  0", and the start of that line is returned.
        const qsizetype i = b.indexOf("\nEOF", from);
        // No EOF group found: the whole buffer counts as the drawing.
        if (i < 0)
            return b.size();
        // The start of the line holding the would-be "0" code. If there is no earlier newline,
        // lastIndexOf gives -1, so the start is 0.
        const qsizetype lineStart = b.lastIndexOf('\n', i - 1) + 1;
        if (b.mid(lineStart, i - lineStart).trimmed() == "0")
            return lineStart;
        // Resume just past this match so that a later EOF line can still qualify.
        from = i + 1;
    }
}

} // namespace

// Every input must be refused with a non-empty message. The plain-text input is then loaded once
// more to check what the message says.
TEST(DxfCorrupt, NotADxfFile)
{
    // The png and binary-sentinel cases pass explicit lengths because their bytes hold NULs, and a
    // QByteArray built from a bare char pointer stops at the first NUL.
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello world\nthis is not a drawing\n")},
        {"png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"zero bytes", QByteArray(64, '\0')},
        {"group but no section", QByteArray("  0\nLINE\n  8\n0\n  0\nEOF\n")},
        {"binary sentinel only", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = tryLoad(c.bytes);
        EXPECT_FALSE(o.loaded);
        EXPECT_FALSE(o.message.isEmpty());
    }
    const Outcome o = tryLoad("hello world\nthis is not a drawing\n");
    EXPECT_TRUE(o.message.contains(QLatin1String("line 1"))) << str(o.message);
    EXPECT_TRUE(o.message.contains(QLatin1String("not a DXF"))) << str(o.message);
}

// Each case replaces the first occurrence of `from` in the R12 fixture with `to`. The load must
// fail with the given message fragment, at a line near where `from` began.
TEST(DxfCorrupt, StructureErrorsNameTheLine)
{
    const QByteArray good = r12Fixture();
    auto lineOf = [&](const QByteArray &b, const QByteArray &text) {
        return qint64(b.left(b.indexOf(text)).count('\n') + 1);
    };
    const struct {
        const char *what;
        QByteArray from, to;
        const char *message;
    } cases[] = {
        {"group code not a number", "  0\nINSERT\n", "  x\nINSERT\n", "invalid group code"},
        {"group code out of range", " 62\n     2\n", "9999\n     2\n", "invalid group code"},
        {"missing ENDSEC", "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n", "  0\nSECTION\n  2\nBLOCKS\n",
         "missing ENDSEC"},
        {"ENDTAB outside a table", "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n",
         "  0\nENDTAB\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n", "ENDTAB outside"},
        {"ENDBLK without BLOCK", "  0\nENDBLK\n  5\n22\n", "  0\nENDBLK\n  5\n22\n  0\nENDBLK\n",
         "ENDBLK without BLOCK"},
        {"layer flags not a number", " 70\n     1\n 62\n     6\n", " 70\n   one\n 62\n     6\n",
         "invalid integer"},
        {"bad handle", "  5\n30\n", "  5\nXYZ\n", "invalid handle"},
        {"space not a number", " 67\n     1\n", " 67\n     a\n", "invalid integer"},
        {"layer without a name", "  2\nUNUSED\n", "", "LAYER without a name"},
        // Without EOF and inside a section: cut short, not mendable.
        {"no EOF", "  0\nENDSEC\n  0\nEOF\n", "", "no EOF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        const qsizetype at = bad.indexOf(c.from);
        // Stops the case if the fixture no longer holds `from`, since replacing at -1 would test
        // nothing.
        ASSERT_GE(at, 0);
        bad.replace(at, c.from.size(), c.to);
        const Outcome o = tryLoad(bad);
        ASSERT_FALSE(o.loaded);
        EXPECT_TRUE(o.message.contains(QLatin1String(c.message))) << str(o.message);
        // The window of two lines before to eight after allows the parser to report the group
        // where it noticed the fault, which can lie a few lines past the edit.
        EXPECT_GE(o.line, lineOf(good, c.from) - 2) << str(o.message);
        EXPECT_LE(o.line, lineOf(good, c.from) + 8) << str(o.message);
    }
}

// Each file is cut at fixed and proportional points before its EOF group. A cut file must either
// be refused with a DxfError or load with exactly one repair, the added EOF marker.
TEST(DxfCorrupt, TruncatedFilesAreRefused)
{
    QList<QPair<QString, QByteArray>> files;
    files << qMakePair(QStringLiteral("example.dxf"), readAll(examplePath()));
    files << qMakePair(QStringLiteral("r12"), r12Fixture());
    // Sample files are used only when present; the example and the fixture always run.
    if (haveSamples())
        for (const QString &n : sampleNames())
            files << qMakePair(n, readAll(samplesDir() + QLatin1Char('/') + n));
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(str(name));
        const qsizetype end = eofGroup(bytes);
        // With the EOF group past byte 40, the fixed cuts 1, 7 and 30 all fall before it.
        ASSERT_GT(end, 40);
        // Example: with end = 1000 the cuts are 1, 7, 30, 142, 333, 500, 800, 997 and 999.
        for (const qsizetype cut : {qsizetype(1), qsizetype(7), qsizetype(30), end / 7, end / 3,
                                    end / 2, end - end / 5, end - 3, end - 1}) {
            SCOPED_TRACE(cut);
            // A cut right after the last section loses only the EOF
            // marker: that is mended, nothing else is.
            try {
                const auto d = Drawing::fromBytes(bytes.left(cut), name);
                EXPECT_EQ(d->repairs(),
                          QStringList{QStringLiteral("the end-of-file marker was missing and has been added")});
                // A cut that loads must lie no more than two bytes before the EOF group, i.e. it
                // can only shave the end of the last ENDSEC line.
                EXPECT_GE(cut, end - 2);
            } catch (const DxfError &) {
            }
        }
    }
}

// Each input gets 40 rounds of random byte overwrites. Whatever loads is then walked through
// layers, entity geometry and saving. Only a DxfError may escape; any other exception fails the
// test.
TEST(DxfCorrupt, DamagedBytesNeverCrash)
{
    // Random damage: the load either succeeds or reports a DxfError; the
    // sanitizer build checks the memory side.
    QList<QByteArray> inputs{readAll(examplePath()), r12Fixture()};
    if (haveSamples())
        inputs << readAll(samplesDir() + QStringLiteral("/acadsharp_sample_AC1015_binary.dxf"))
               << readAll(samplesDir() + QStringLiteral("/libredwg_gh109_1.dxf"));
    // A fixed seed makes every run damage the same bytes, so a failure can be reproduced.
    std::mt19937 rng(12345);
    for (const QByteArray &input : inputs) {
        for (int round = 0; round < 40; ++round) {
            QByteArray b = input;
            // The position range is [0, size-1], so every input must be non-empty.
            std::uniform_int_distribution<qsizetype> pos(0, b.size() - 1);
            std::uniform_int_distribution<int> byte(0, 255);
            // Rounds overwrite 1 to 8 bytes in turn: round 0 writes 1, round 7 writes 8, round 8
            // writes 1 again. A draw can repeat a position or write the byte already there.
            const int n = 1 + round % 8;
            for (int k = 0; k < n; ++k)
                b[pos(rng)] = char(byte(rng));
            try {
                const auto d = Drawing::fromBytes(b);
                // Whatever loaded can be looked at and written.
                for (int i = 0; i < d->layerCount(); ++i)
                    d->layerObjectCount(d->layerAt(i));
                for (host::EntityId e : d->topLevelEntities())
                    d->entityGeometry(e);
                // The bytes are discarded; only that saving neither crashes nor throws anything
                // other than a DxfError matters.
                d->toBytes();
            } catch (const DxfError &) {
            }
        }
    }
}

// Both a missing file and a file with a parse fault must raise a DxfError whose file() is the path
// given to load.
TEST(DxfCorrupt, LoadErrorsNameTheFile)
{
    // The directory and everything in it are removed when tmp goes out of scope.
    QTemporaryDir tmp;
    const QString missing = tmp.filePath(QStringLiteral("missing.dxf"));
    try {
        Drawing::load(missing);
        FAIL() << "loaded a missing file";
    } catch (const DxfError &e) {
        EXPECT_EQ(e.file(), missing);
        EXPECT_TRUE(e.description().contains(missing));
    }
    const QString bad = tmp.filePath(QStringLiteral("bad.dxf"));
    QByteArray b = r12Fixture();
    // A stray "x" line after INSERT shifts the code/value pairing of every following line, so
    // parsing fails there.
    b.replace("  0\nINSERT\n", "  0\nINSERT\nx\n");
    writeAll(bad, b);
    try {
        Drawing::load(bad);
        FAIL() << "loaded a bad file";
    } catch (const DxfError &e) {
        EXPECT_EQ(e.file(), bad);
        EXPECT_GT(e.line(), 50);
        // The description must embed "line N" with the same N that line() returns.
        EXPECT_TRUE(e.description().contains(QStringLiteral("line %1").arg(e.line())));
    }
}

// Saving over the loaded path must keep the previous bytes as path + ".bak", write the change,
// clear the dirty flag and leave no other files.
TEST(DxfSave, KeepsTheOldFileAsBak)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("plan.dxf"));
    const QByteArray original = r12Fixture();
    writeAll(path, original);
    auto d = Drawing::load(path);
    d->setLayerColor(d->findLayer(QStringLiteral("WALL")), 9);
    // The save targets the same path the drawing was loaded from, so the old file is the one kept
    // as .bak.
    d->save(path);
    EXPECT_FALSE(d->isDirty());
    EXPECT_TRUE(readAll(path + QStringLiteral(".bak")) == original);
    // Loads from disk again to show that colour 9 was really written.
    EXPECT_EQ(Drawing::load(path)->layerColor(Drawing::load(path)->findLayer(QStringLiteral("WALL"))), 9);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("plan.dxf"), QStringLiteral("plan.dxf.bak")}));
}

// Each failed save must throw FileError, leave the drawing dirty and leave the existing target and
// folder contents as they were.
TEST(DxfSave, FailureLeavesTheOriginalAndSaysWhy)
{
    QTemporaryDir tmp;
    // Loaded from bytes and then changed, so it is dirty and has no file of its own.
    auto d = Drawing::fromBytes(r12Fixture());
    d->setLayerColor(d->findLayer(QStringLiteral("WALL")), 9);

    // A folder that does not exist.
    const QString nowhere = tmp.filePath(QStringLiteral("no/such/folder/plan.dxf"));
    try {
        d->save(nowhere);
        FAIL() << "saved into a missing folder";
    } catch (const acad::AcadError &e) {
        EXPECT_EQ(e.number(), acad::err::FileError);
        EXPECT_TRUE(e.description().contains(nowhere)) << str(e.description());
        // "No such file" is the system's text for a missing path, passed on in the description.
        EXPECT_TRUE(e.description().contains(QLatin1String("No such file"))) << str(e.description());
    }
    // A failed save must not clear the dirty flag.
    EXPECT_TRUE(d->isDirty());

    // The target is a folder: it stays, and no temporary file is left.
    const QString folder = tmp.filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_EQ(errorOf([&] { d->save(folder); }), acad::err::FileError);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // No regular file at all is left: neither a temporary file nor a .bak from the failed attempt.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList());

    // A read-only folder (not for root, who may write anyway).
    if (::geteuid() != 0) {
        const QString ro = tmp.filePath(QStringLiteral("ro"));
        ASSERT_TRUE(QDir().mkdir(ro));
        const QString inRo = ro + QStringLiteral("/plan.dxf");
        writeAll(inRo, r12Fixture());
        // Without write permission on the folder, no file can be created in it, so no temporary
        // file or .bak can be written.
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(errorOf([&] { d->save(inRo); }), acad::err::FileError);
        // Write permission comes back before the check, so the temporary directory can also be
        // removed afterwards.
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_TRUE(readAll(inRo) == r12Fixture());
        // A write-protected file is not replaced.
        QFile::setPermissions(inRo, QFile::ReadOwner);
        EXPECT_EQ(errorOf([&] { d->save(inRo); }), acad::err::FileError);
        EXPECT_TRUE(readAll(inRo) == r12Fixture());
    }
}
