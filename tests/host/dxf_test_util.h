// Helpers of the DXF model tests: sample files, temporary files, small
// fixture drawings and the independent reader (python3-ezdxf).
#pragma once

#include "host/dxf/drawing.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <string>

namespace dxftest {

// Each sample path is the literal LAMORIA_SHARED_DIR joined at compile time with "/samples", so it
// is fixed for the test binary and does not depend on the working directory.
inline QString samplesDir()
{
    return QStringLiteral(LAMORIA_SHARED_DIR "/samples");
}

// Tests call this before sampleNames() and skip when it is false, as SamplesInEveryFormUndoExactly
// does.
inline bool haveSamples()
{
    return QDir(samplesDir()).exists();
}

// Gives bare file names, not paths, sorted by name and limited to regular files matching *.dxf;
// callers join each name to samplesDir() with '/'. A missing directory gives an empty list.
inline QStringList sampleNames()
{
    return QDir(samplesDir()).entryList({QStringLiteral("*.dxf")}, QDir::Files, QDir::Name);
}

// The corpus directory works like samplesDir(): a compile-time path under the shared directory.
inline QString corpusDir()
{
    return QStringLiteral(LAMORIA_SHARED_DIR "/corpus");
}

inline bool haveCorpus()
{
    return QDir(corpusDir()).exists();
}

// Bare *.dxf file names of the corpus, sorted by name, with the same rules as sampleNames().
inline QStringList corpusNames()
{
    return QDir(corpusDir()).entryList({QStringLiteral("*.dxf")}, QDir::Files, QDir::Name);
}

// Unlike the samples, the example file lives under the source directory.
inline QString examplePath()
{
    return QStringLiteral(LAMORIA_SOURCE_DIR "/examples/example.dxf");
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a caller cannot tell it apart from an
    // empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // These are fatal assertions inside a void helper: on failure they end only this function, and
    // the calling test goes on unless it checks HasFatalFailure().
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The bytes up to and including the EOF group: what a save must give back.
inline QByteArray upToEof(const QByteArray &in)
{
    // Binary samples are compared whole, with no search for a text EOF group.
    if (in.startsWith("AutoCAD Binary DXF"))
        return in; // the binary samples end at EOF
    // Stays -1 until an EOF that is the value of a group 0 is found.
    qsizetype at = -1;
    for (qsizetype from = 0;;) {
        // Searching for "\nEOF" makes EOF start a line. The loop keeps going past matches whose
        // line above is not a group code of 0.
        const qsizetype i = in.indexOf("\nEOF", from);
        if (i < 0)
            break;
        // "EOF" must be the value of a group 0.
        const qsizetype lineStart = in.lastIndexOf('\n', i - 1) + 1;
        // trimmed() also drops a '\r', so CRLF files pass this test the same way as LF files.
        if (in.mid(lineStart, i - lineStart).trimmed() == "0") {
            at = i + 4;
            break;
        }
        // Resumes just after this newline so the same match is not found again.
        from = i + 1;
    }
    // With no EOF group the input is returned whole.
    if (at < 0)
        return in;
    // Keeps exactly one line ending after EOF, "\r\n" or "\n", and cuts off anything after it.
    if (at < in.size() && in[at] == '\r')
        ++at;
    if (at < in.size() && in[at] == '\n')
        ++at;
    return in.left(at);
}

inline std::string str(const QString &s) { return s.toStdString(); }

// Runs a call and returns the error number it raised (0 when none).
inline long errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const acad::AcadError &e) {
        return e.number();
    }
    return 0;
}

// What ezdxf reads from a file: audit errors, layer states, objects.
struct EzdxfView {
    bool ran = false;
    // Also holds the python exception's type and message when only this one file could not be
    // read.
    QString failure;       // python's stderr when it did not run
    bool auditErrors = true;
    QStringList auditMessages;
    // The script adds up the lengths of all of ezdxf's block layouts, which include the model and
    // paper space layouts.
    int entities = -1;     // objects of all layouts and blocks
    QString clayer;
    // One array per layer in ezdxf's table order. Colour is an absolute value, so a layer that is
    // off still shows its positive colour. vpdefault is bit 2 of the layer flags, and a missing
    // lineweight reads as -3.
    QJsonArray layers;     // [name, on, frozen, locked, plot, vpdefault, color, linetype, lineweight]
    // Searches by exact, case-sensitive name and gives an empty object when no layer has that
    // name. It turns the positional array into named keys.
    QJsonObject layer(const QString &name) const
    {
        for (const auto &v : layers) {
            const QJsonArray a = v.toArray();
            if (a[0].toString() == name) {
                QJsonObject o;
                o[QStringLiteral("on")] = a[1];
                o[QStringLiteral("frozen")] = a[2];
                o[QStringLiteral("locked")] = a[3];
                o[QStringLiteral("plot")] = a[4];
                o[QStringLiteral("vpdefault")] = a[5];
                o[QStringLiteral("color")] = a[6];
                o[QStringLiteral("linetype")] = a[7];
                o[QStringLiteral("lineweight")] = a[8];
                return o;
            }
        }
        return {};
    }
};

inline bool haveEzdxf()
{
    // Returns false if python3 at this fixed path does not start, takes longer than 60 s, crashes,
    // or exits nonzero, for example because the import fails.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Reads every file in one python process (a few seconds each saved).
inline std::vector<EzdxfView> ezdxfReadMany(const QStringList &paths)
{
    // Prints exactly one JSON line per path, in argument order, even when a file throws. That is
    // what lets the C++ side pair line i with path i. Binary files, recognised by their 22-byte
    // sentinel, go through readfile plus audit. Text files go through recover.readfile. At most 10
    // audit messages are kept.
    static const char *script = R"PY(
import sys, json, ezdxf
from ezdxf import recover
for path in sys.argv[1:]:
    try:
        with open(path, 'rb') as f:
            binary = f.read(22) == b'AutoCAD Binary DXF\r\n\x1a\x00'
        if binary:
            doc = ezdxf.readfile(path)
            auditor = doc.audit()
        else:
            doc, auditor = recover.readfile(path)
        layers = []
        for l in doc.layers:
            layers.append([l.dxf.name, l.is_on(), l.is_frozen(), l.is_locked(),
                           bool(l.dxf.get('plot', 1)), bool(l.dxf.flags & 2),
                           abs(l.dxf.get('color', 7)), l.dxf.get('linetype', ''),
                           l.dxf.get('lineweight', -3)])
        print(json.dumps({'errors': auditor.has_errors,
                          'messages': [str(e.message) for e in auditor.errors][:10],
                          'entities': sum(len(b) for b in doc.blocks),
                          'clayer': doc.header.get('$CLAYER', '0'),
                          'layers': layers}))
    except Exception as e:
        print(json.dumps({'failure': type(e).__name__ + ': ' + str(e)}))
    sys.stdout.flush()
)PY";
    // Sized to the path list so every path has a view even when the output is short.
    std::vector<EzdxfView> out(size_t(paths.size()));
    QProcess p;
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(script)};
    args += paths;
    // The script is passed with -c and the paths follow it as sys.argv[1:].
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // Waits up to 15 minutes. On a timeout or a nonzero exit, every view gets python's stderr as
    // its failure and ran stays false.
    if (!p.waitForFinished(900000) || p.exitCode() != 0) {
        const QString why = QString::fromUtf8(p.readAllStandardError());
        for (EzdxfView &v : out)
            v.failure = why;
        return out;
    }
    // The trailing newline leaves an empty last element; the bound on paths.size() ignores it.
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    for (qsizetype i = 0; i < paths.size() && i < lines.size(); ++i) {
        const QJsonObject o = QJsonDocument::fromJson(lines[i]).object();
        EzdxfView &v = out[size_t(i)];
        if (o.contains(QStringLiteral("failure"))) {
            v.failure = o[QStringLiteral("failure")].toString();
            continue;
        }
        v.ran = true;
        v.auditErrors = o[QStringLiteral("errors")].toBool();
        for (const auto &m : o[QStringLiteral("messages")].toArray())
            v.auditMessages << m.toString();
        v.entities = o[QStringLiteral("entities")].toInt();
        v.clayer = o[QStringLiteral("clayer")].toString();
        v.layers = o[QStringLiteral("layers")].toArray();
    }
    return out;
}

// front() exists because ezdxfReadMany returns one view per path, and here there is one path.
inline EzdxfView ezdxfRead(const QString &path)
{
    return ezdxfReadMany({path}).front();
}

// A small R12 drawing: handles, a current layer, a block with an object on
// a layer of its own, an INSERT with an ATTRIB, a POLYLINE with VERTEXes,
// an xref-dependent layer and a paper-space VIEWPORT whose xdata freezes
// two layers by name.
inline QByteArray r12Fixture()
{
    // Alternating group codes and values, with codes right-aligned in three columns. Handles are
    // hexadecimal, from 20 up to 3A, so the $HANDSEED of 100 lies above every handle used.
    const char *lines[] = {
        "  0", "SECTION", "  2", "HEADER",
        "  9", "$ACADVER", "  1", "AC1009",
        "  9", "$DWGCODEPAGE", "  3", "ANSI_1252",
        "  9", "$CLAYER", "  8", "WALL",
        "  9", "$HANDLING", " 70", "     1",
        "  9", "$HANDSEED", "  5", "100",
        "  0", "ENDSEC",
        "  0", "SECTION", "  2", "TABLES",
        "  0", "TABLE", "  2", "LTYPE", " 70", "     2",
        "  0", "LTYPE", "  2", "CONTINUOUS", " 70", "     0", "  3", "Solid line",
        " 72", "    65", " 73", "     0", " 40", "0.0",
        "  0", "LTYPE", "  2", "DASHED", " 70", "     0", "  3", "__ __", " 72", "    65",
        " 73", "     2", " 40", "0.75", " 49", "0.5", " 49", "-0.25",
        "  0", "ENDTAB",
        "  0", "TABLE", "  2", "LAYER", " 70", "     7",
        "  0", "LAYER", "  2", "0", " 70", "     0", " 62", "     7", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "WALL", " 70", "     0", " 62", "     1", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "DOOR", " 70", "     0", " 62", "     3", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "INBLOCK", " 70", "     0", " 62", "     4", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "UNUSED", " 70", "     0", " 62", "     5", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "ICE", " 70", "     1", " 62", "     6", "  6", "CONTINUOUS",
        "  0", "LAYER", "  2", "XREF|WALL", " 70", "    48", " 62", "     7", "  6", "CONTINUOUS",
        "  0", "ENDTAB",
        "  0", "ENDSEC",
        "  0", "SECTION", "  2", "BLOCKS",
        "  0", "BLOCK", "  8", "0", "  2", "B1", " 70", "     2", " 10", "0.0", " 20", "0.0",
        " 30", "0.0", "  3", "B1",
        "  0", "ATTDEF", "  5", "20", "  8", "0", " 10", "0.0", " 20", "0.0", " 30", "0.0",
        " 40", "1.0", "  1", "X", "  3", "Tag?", "  2", "TAG", " 70", "     0",
        "  0", "LINE", "  5", "21", "  8", "INBLOCK", " 10", "0.0", " 20", "0.0", " 30", "0.0",
        " 11", "1.0", " 21", "1.0", " 31", "0.0",
        "  0", "ENDBLK", "  5", "22", "  8", "0",
        "  0", "ENDSEC",
        "  0", "SECTION", "  2", "ENTITIES",
        "  0", "LINE", "  5", "30", "  8", "WALL", " 62", "     2", " 10", "0.0", " 20", "0.0",
        " 30", "0.0", " 11", "10.0", " 21", "0.0", " 31", "0.0",
        "  0", "INSERT", "  5", "31", "  8", "DOOR", " 66", "     1", "  2", "B1", " 10", "5.0",
        " 20", "5.0", " 30", "0.0",
        "  0", "ATTRIB", "  5", "32", "  8", "DOOR", " 10", "5.0", " 20", "5.0", " 30", "0.0",
        " 40", "1.0", "  1", "D-01", "  2", "TAG", " 70", "     0",
        "  0", "SEQEND", "  5", "33", "  8", "DOOR",
        "  0", "POLYLINE", "  5", "34", "  8", "WALL", " 66", "     1", " 10", "0.0", " 20", "0.0",
        " 30", "0.0", " 70", "     1",
        "  0", "VERTEX", "  5", "35", "  8", "WALL", " 10", "0.0", " 20", "0.0", " 30", "0.0",
        "  0", "VERTEX", "  5", "36", "  8", "WALL", " 10", "4.0", " 20", "0.0", " 30", "0.0",
        " 42", "1.0",
        "  0", "VERTEX", "  5", "37", "  8", "WALL", " 10", "4.0", " 20", "3.0", " 30", "0.0",
        "  0", "SEQEND", "  5", "38", "  8", "WALL",
        "  0", "TEXT", "  5", "39", "  8", "0", " 10", "1.0", " 20", "1.0", " 30", "0.0",
        " 40", "2.5", "  1", "Hello", " 50", "30.0",
        "  0", "VIEWPORT", "  5", "3A", "  8", "0", " 67", "     1", " 10", "5.0", " 20", "5.0",
        " 30", "0.0", " 40", "10.0", " 41", "8.0", " 68", "     2", " 69", "     2",
        "1001", "ACAD", "1000", "MVIEW", "1002", "{", "1070", "    16", "1010", "0.0",
        "1020", "0.0", "1030", "0.0", "1002", "{", "1003", "WALL", "1003", "UNUSED", "1002", "}",
        "1002", "}",
        "  0", "ENDSEC",
        "  0", "EOF",
    };
    // Every element becomes one LF-terminated line, including a newline after EOF, so upToEof()
    // returns the fixture unchanged.
    QByteArray out;
    for (const char *l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

// The project's new-drawing template with another $ACADVER (R2007 and
// later are UTF-8).
inline QByteArray templateAs(const char *acadver)
{
    // QByteArray::replace changes every occurrence of "AC1015". If the template holds none, it is
    // returned unchanged.
    QByteArray t = host::Drawing::newDrawingTemplate();
    t.replace("AC1015", acadver);
    return t;
}

// A test that mounts file systems runs again in a process of its own with
// mounts no other process sees (unshare's private mount namespace).  The
// test calls runInPrivateMounts() when inPrivateMounts() is false and takes
// its outcome: empty when the other run passed (a failure is added to the
// test), else why it skipped (no namespace to be had, or the other run
// skipped).
inline bool inPrivateMounts()
{
    // Only the presence of the variable counts, not its value; runInPrivateMounts() sets it for
    // the child run alone.
    return qEnvironmentVariableIsSet("LAMORIA_TEST_PRIVATE_MOUNTS");
}

// Re-runs only the current test, selected with --gtest_filter on suite and name, in this same
// executable under "unshare --mount --propagation private". Merged channels let unshare's own
// error text be seen at the start of the output.
inline std::string runInPrivateMounts()
{
    const ::testing::TestInfo *const test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LAMORIA_TEST_PRIVATE_MOUNTS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
             QCoreApplication::applicationFilePath(),
             QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                        QLatin1String(test->name()))});
    // Fails when unshare cannot be started at all, for example when it is not installed; that
    // becomes a skip reason, not a failure.
    if (!p.waitForStarted())
        return "unshare cannot be run here, so no file system can be mounted for the test";
    // After 5 minutes the child is killed and reaped. The hang counts as a failure, and the empty
    // return tells the caller not to skip.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the run in a private mount namespace did not end";
        return std::string();
    }
    const QString out = QString::fromLocal8Bit(p.readAll());
    // unshare reports its own errors, such as lacking permission for a mount namespace, with this
    // prefix; that is treated as a skip.
    if (out.startsWith(QLatin1String("unshare:")))
        return "no private mount namespace here (" + out.trimmed().toStdString() + ")";
    if (out.contains(QLatin1String("[  SKIPPED ]"))) {
        // gtest prints the reason on the line after "Skipped".
        const QStringList lines = out.split(QLatin1Char('\n'));
        // The reason is the line after the first line that ends in "Skipped". If there is none, a
        // generic reason is used.
        for (int i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].endsWith(QLatin1String("Skipped")))
                return lines[i + 1].toStdString();
        return "skipped in the private mount namespace";
    }
    // Any other nonzero or abnormal end fails this test and shows the child's whole output.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << "in a private mount namespace:\n" << out.toStdString();
    return std::string();
}

} // namespace dxftest
