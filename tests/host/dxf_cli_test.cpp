// The lamoria-dxf command-line tool.
#include "dxf_test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <iostream>

using namespace dxftest;
using host::Drawing;

namespace {

// Result of one run of the tool. An exitCode of -1 means the run did not finish within the wait in
// run(), and -2 means it ended abnormally, so a test expecting 0, 1 or 2 fails either way.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

QString tool()
{
    // tests/test_host and src/lamoria-dxf in the same build tree.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../src/lamoria-dxf");
}

ToolRun run(const QStringList &args)
{
    ToolRun r;
    QProcess p;
    p.start(tool(), args);
    // Waits up to two minutes. On timeout the result keeps exitCode -1 and empty out and err.
    if (!p.waitForFinished(120000))
        return r;
    // The exit code is only meaningful after a normal exit, so a crash is mapped to -2 instead of
    // whatever exitCode() reports.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class DxfCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips rather than fails when the tool is absent, so the host tests still run in builds
        // without it.
        if (!QFileInfo(tool()).isExecutable())
            GTEST_SKIP() << "lamoria-dxf is not built at " << str(tool());
        in = tmp.filePath(QStringLiteral("in.dxf"));
        out = tmp.filePath(QStringLiteral("out.dxf"));
        // Each test works on its own copy of the example drawing in a fresh temporary directory,
        // so edits never reach the shared example. The out file is not created here.
        writeAll(in, readAll(examplePath()));
    }
    QTemporaryDir tmp;
    QString in, out;
};

} // namespace

TEST_F(DxfCli, InfoListsVersionEncodingLayersAndCurrent)
{
    const ToolRun r = run({QStringLiteral("info"), in});
    ASSERT_EQ(r.exitCode, 0) << str(r.err);
    // Expected layout: version line, encoding line, one tab-separated line per layer (name, five
    // booleans, colour, linetype and two numbers), then the current layer last. Blank lines are
    // dropped before counting.
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(str(lines[0]), "version: AC1015 (R2000)");
    EXPECT_EQ(str(lines[1]), "encoding: ANSI_932");
    EXPECT_EQ(str(lines.last()), "current layer: 0");
    EXPECT_TRUE(lines.contains(QStringLiteral("A-WALL-NEW\ttrue\tfalse\tfalse\ttrue\tfalse\t7\tContinuous\t50\t3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("E-POWR-NEW\ttrue\ttrue\tfalse\ttrue\tfalse\t140\tContinuous\t-3\t6")));
    EXPECT_TRUE(lines.contains(QStringLiteral("A-壁-既存\ttrue\tfalse\tfalse\ttrue\tfalse\t9\tContinuous\t-3\t1")));
    // One line per layer plus the two header lines and the trailing current-layer line. For
    // example, a drawing with 10 layers gives 13 lines.
    EXPECT_EQ(lines.size(), 2 + Drawing::load(in)->layerCount() + 1);
}

TEST_F(DxfCli, RoundtripSetAndRename)
{
    ToolRun r = run({QStringLiteral("roundtrip"), in, out});
    ASSERT_EQ(r.exitCode, 0) << str(r.err);
    // An unedited roundtrip must reproduce the input byte for byte.
    EXPECT_TRUE(readAll(out) == readAll(in));

    // Each case gives the layer, property and value that follow "set in out", and a check run on
    // the drawing read back from out. The lower-case "a-door-new" case expects the layer to be
    // found regardless of case.
    const struct {
        QStringList args;
        std::function<bool(Drawing &)> check;
    } cases[] = {
        {{"A-DOOR-NEW", "LayerOn", "false"}, [](Drawing &d) { return !d.layerOn(d.findLayer("A-DOOR-NEW")); }},
        {{"a-door-new", "Freeze", "true"}, [](Drawing &d) { return d.layerFrozen(d.findLayer("A-DOOR-NEW")); }},
        {{"A-DOOR-NEW", "Lock", "true"}, [](Drawing &d) { return d.layerLocked(d.findLayer("A-DOOR-NEW")); }},
        {{"A-DOOR-NEW", "Plottable", "false"}, [](Drawing &d) { return !d.layerPlottable(d.findLayer("A-DOOR-NEW")); }},
        {{"A-DOOR-NEW", "ViewportDefault", "true"},
         [](Drawing &d) { return d.layerFrozenInNewViewports(d.findLayer("A-DOOR-NEW")); }},
        {{"A-DOOR-NEW", "Color", "200"}, [](Drawing &d) { return d.layerColor(d.findLayer("A-DOOR-NEW")) == 200; }},
        {{"A-DOOR-NEW", "Linetype", "DASHED"},
         [](Drawing &d) { return d.layerLinetype(d.findLayer("A-DOOR-NEW")) == QLatin1String("DASHED"); }},
        {{"A-DOOR-NEW", "Lineweight", "35"}, [](Drawing &d) { return d.layerLineweight(d.findLayer("A-DOOR-NEW")) == 35; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(str(c.args.join(QLatin1Char(' '))));
        // Removing out first keeps a file from an earlier case from passing the check when the
        // tool writes nothing.
        QFile::remove(out);
        // Every case starts again from in, so the edits do not accumulate.
        r = run(QStringList{QStringLiteral("set"), in, out} + c.args);
        ASSERT_EQ(r.exitCode, 0) << str(r.err);
        const auto d = Drawing::load(out);
        EXPECT_TRUE(c.check(*d));
    }

    r = run({QStringLiteral("rename"), in, out, QStringLiteral("A-GLAZ-NEW"), QStringLiteral("A-窓-新設")});
    ASSERT_EQ(r.exitCode, 0) << str(r.err);
    const auto d = Drawing::load(out);
    EXPECT_EQ(d->findLayer(QStringLiteral("A-GLAZ-NEW")), host::NoLayer);
    // The renamed layer keeps its objects: the old name is gone, and the nine objects are now
    // found under the non-ASCII name.
    EXPECT_EQ(d->layerObjectCount(d->findLayer(QStringLiteral("A-窓-新設"))), 9);
}

TEST_F(DxfCli, ErrorsGoToStderrAndLeaveOutAlone)
{
    // out is filled with known bytes so that every failing case can be checked to leave it
    // untouched.
    const QByteArray previous("previous contents");
    writeAll(out, previous);
    QByteArray broken = readAll(examplePath());
    // A stray "xx" line right after the ENTITIES section name makes the file unparsable. The error
    // must then name the file and a line.
    broken.replace("ENTITIES\r\n", "ENTITIES\r\nxx\r\n");
    const QString bad = tmp.filePath(QStringLiteral("bad.dxf"));
    writeAll(bad, broken);
    const struct {
        const char *what;
        QStringList args;
        // Text the error message must contain, usually the path of the drawing it concerns. The
        // rename case uses a lower-case spelling of an existing name, so it is expected to clash
        // regardless of case.
        QString mustName;
    } cases[] = {
        {"bad DXF", {"roundtrip", bad, out}, bad + QStringLiteral(": line ")},
        {"missing input", {"info", tmp.filePath("none.dxf")}, tmp.filePath("none.dxf")},
        {"unknown layer", {"set", in, out, "NOPE", "LayerOn", "false"}, in},
        {"bad boolean", {"set", in, out, "A-DOOR-NEW", "Lock", "yes"}, in},
        {"bad property", {"set", in, out, "A-DOOR-NEW", "Colour", "1"}, in},
        {"colour out of range", {"set", in, out, "A-DOOR-NEW", "Color", "256"}, in},
        {"freeze the current layer", {"set", in, out, "0", "Freeze", "true"}, in},
        {"rename to an existing name", {"rename", in, out, "A-DOOR-NEW", "a-glaz-new"}, in},
        {"unwritable output", {"roundtrip", in, tmp.filePath("no/such/dir/out.dxf")}, tmp.filePath("no/such/dir/out.dxf")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(c.args);
        // Failures exit with 1 and write nothing to stdout. An unknown command exits with 2.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(c.mustName)) << str(r.err);
        EXPECT_TRUE(readAll(out) == previous);
    }
    EXPECT_EQ(run({QStringLiteral("frobnicate")}).exitCode, 2);
}

// A save killed at any moment leaves the file as it was or as saved, never
// torn; the temporary files such saves leave go at the next save of that
// file.  The tool saves a drawing of some megabytes and is killed at
// moments spread over its writing (from when its temporary file shows).
TEST_F(DxfCli, KilledSavesLeaveOldOrNewAndTheNextSaveClearsUp)
{
    QByteArray big = readAll(examplePath());
    QByteArray lines;
    for (int i = 0; i < 60000; ++i)
        lines += QStringLiteral("  0\r\nLINE\r\n  5\r\n%1\r\n  8\r\n0\r\n 10\r\n%2.5\r\n 20\r\n0.0\r\n 30\r\n0.0\r\n"
                                " 11\r\n%2.0\r\n 21\r\n7.25\r\n 31\r\n0.0\r\n")
                     .arg(0x100000 + i, 0, 16)
                     .arg(i)
                     .toLatin1();
    // The 60000 LINE entities go right after "ENTITIES\r\n", whose 10 characters give the +10.
    // Handles are hex from 0x100000, each distinct; for i = 3 the line runs from x 3.5 to x 3.0.
    big.insert(big.indexOf("ENTITIES\r\n") + 10, lines);
    writeAll(in, big);
    // out is reset to the small example before each save, so any content other than old or big
    // counts as torn.
    const QByteArray old = readAll(examplePath());
    const QDir folder(tmp.path());
    const QStringList temporary{QStringLiteral("out.dxf.saving-*")};
    // Starts a save of the big drawing over the old one and waits until
    // its temporary file is there; false when the save ended first.
    auto startSave = [&](QProcess &p, QElapsedTimer &timer) {
        writeAll(out, old);
        const QStringList before = folder.entryList(temporary, QDir::Files);
        p.start(tool(), {QStringLiteral("roundtrip"), in, out});
        EXPECT_TRUE(p.waitForStarted());
        while (p.state() == QProcess::Running) {
            const QStringList now = folder.entryList(temporary, QDir::Files);
            // A new temporary file counts as seen when the list grows, or when it changes while
            // staying non-empty, which is the case where a leftover from an earlier kill was
            // replaced. The timer starts at that moment.
            if (now.size() > before.size() || (now != before && !now.isEmpty())) {
                timer.start();
                return true;
            }
            // Polls every 200 microseconds, so the start of writing is observed closely.
            QThread::usleep(200);
        }
        return false;
    };
    // How long the writing takes.
    QProcess whole;
    QElapsedTimer timer;
    ASSERT_TRUE(startSave(whole, timer));
    ASSERT_TRUE(whole.waitForFinished(60000));
    ASSERT_EQ(whole.exitCode(), 0);
    // Writing time runs from the first sighting of the temporary file to the process ending, with
    // a floor of 2000 us so the kill delays are not all zero.
    const qint64 writingUs = std::max<qint64>(timer.nsecsElapsed() / 1000, 2000);
    ASSERT_TRUE(readAll(out) == big);
    const int kills = 20;
    int torn = 0, leftBehind = 0;
    for (int i = 0; i < kills; ++i) {
        QProcess p;
        QElapsedTimer since;
        if (startSave(p, since)) {
            // The i-th kill waits writingUs * i / 20. With 50000 us of writing, the kills land at
            // 0, 2500, …, 47500 us.
            QThread::usleep(static_cast<unsigned long>(writingUs * i / kills));
            ::kill(pid_t(p.processId()), SIGKILL);
        }
        p.waitForFinished();
        const QByteArray now = readAll(out);
        // The file must match either the old drawing or the completely saved one.
        if (now != old && now != big)
            ++torn;
        if (!folder.entryList(temporary, QDir::Files).isEmpty())
            ++leftBehind;
    }
    EXPECT_EQ(torn, 0);
    // Proves that at least one kill actually came in the middle of writing, which is what makes a
    // zero torn count meaningful.
    EXPECT_GT(leftBehind, 0) << "no kill came while a save was writing";
    std::cout << "[ info     ] " << kills << " saves killed over " << writingUs << " us of writing; "
              << leftBehind << " left a temporary file behind\n";
    ASSERT_EQ(run({QStringLiteral("roundtrip"), in, out}).exitCode, 0);
    EXPECT_TRUE(readAll(out) == big);
    // A complete save must leave no temporary files behind, hidden ones included, even after the
    // killed runs left some.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.saving*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}
