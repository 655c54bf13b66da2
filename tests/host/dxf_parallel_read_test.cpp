// The ENTITIES section read by two threads: whatever byte the second thread
// starts at, and whatever byte the first thread reads the rest from when it
// finds the second not done, the drawing is the one a single thread reads,
// and a fault after those bytes is reported as a single thread reports it.
#include "dxf_test_util.h"

#include <QRegularExpression>

using namespace dxftest;

namespace {

// Everything the model tells about a drawing, in one text.
std::string fingerprint(const host::Drawing &d)
{
    QStringList out;
    out << d.repairs().join(QLatin1Char('|')) << QString::number(d.isDirty());
    for (int i = 0; i < d.layerCount(); ++i) {
        const host::LayerId l = d.layerAt(i);
        QStringList ents;
        for (host::EntityId e : d.layerEntities(l))
            ents << QString::number(e);
        out << QStringLiteral("layer %1 %2 %3 %4 [%5]")
                   .arg(l)
                   .arg(d.layerName(l))
                   .arg(d.layerColor(l))
                   .arg(d.layerObjectCount(l))
                   .arg(ents.join(QLatin1Char(',')));
    }
    for (host::EntityId e = 0; e < d.entityCapacity(); ++e) {
        QStringList subs;
        for (host::EntityId s : d.subEntities(e))
            subs << QString::number(s);
        out << QStringLiteral("ent %1 %2 %3 %4 %5 %6 %7 %8 [%9]")
                   .arg(e)
                   .arg(d.entityHandle(e), d.entityType(e), d.entityLayer(e))
                   .arg(d.entityLayerId(e))
                   .arg(d.entitySpace(e))
                   .arg(d.entityBlock(e))
                   .arg(d.isTopLevel(e))
                   .arg(subs.join(QLatin1Char(',')));
        if (d.findEntity(d.entityHandle(e)) > e)
            out << QStringLiteral("handle %1 finds a later entity").arg(e);
        // (What the reading noted for reading its geometry the short way.)
        host::EntityGeometry g;
        if (d.readPlainGeometry(e, g) != host::PlainKind::None) {
            QStringList points;
            for (const host::Point &p : g.points)
                points << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
            out << QStringLiteral("plain %1 %2 %3").arg(g.type).arg(g.color).arg(points.join(QLatin1Char(' ')));
        }
    }
    const auto layouts = d.layouts();
    for (int i = 0; i < int(layouts.size()); ++i) {
        QStringList ents;
        for (host::EntityId e : d.layoutEntities(i))
            ents << QString::number(e);
        out << QStringLiteral("layout %1 [%2] %3").arg(layouts[size_t(i)].name, ents.join(QLatin1Char(',')))
                   .arg(d.viewports(i).size());
    }
    out << QString::fromLatin1(d.toBytes());
    return out.join(QLatin1Char('\n')).toStdString();
}

// What reading the bytes gives: the drawing's fingerprint, or the error's
// line and message.
std::string outcome(const QByteArray &bytes, qint64 splitAt, qint64 laterAt = -1)
{
    try {
        return fingerprint(*host::Drawing::fromBytes(bytes, QStringLiteral("t.dxf"), splitAt, laterAt));
    } catch (const host::DxfError &e) {
        return "error at line " + std::to_string(e.line()) + ": " + e.message().toStdString();
    }
}

// The first line where two outcomes differ, with both versions; empty when
// they are the same (a failing comparison of two big outcomes would print
// them whole).
std::string firstDifference(const std::string &a, const std::string &b)
{
    if (a == b)
        return {};
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    auto lineAround = [at](const std::string &s) {
        const size_t from = s.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t begin = from == std::string::npos ? 0 : from + 1;
        return s.substr(begin, std::min<size_t>(s.find('\n', at) - begin, 300));
    };
    return "\"" + lineAround(a) + "\" instead of \"" + lineAround(b) + "\"";
}

QByteArray group(int code, const char *value) { return QByteArray::number(code).rightJustified(3, ' ') + '\n' + value + '\n'; }

// A small R2000 drawing whose ENTITIES section has what ties records
// together or is easily misread: polylines with vertices, inserts with
// attributes, a viewport in paper space, layers the table lacks (in two
// spellings), groups 5 and 8 inside 102 braces and in xdata, an object
// without handle and one without layer, a value line "0" before a group 0,
// and objects whose groups before their geometry are as most writers write
// them.
QByteArray fixture()
{
    QByteArray f;
    f += group(0, "SECTION") + group(2, "HEADER") + group(9, "$ACADVER") + group(1, "AC1015")
         + group(9, "$HANDSEED") + group(5, "400") + group(0, "ENDSEC");
    f += group(0, "SECTION") + group(2, "TABLES") + group(0, "TABLE") + group(2, "LAYER") + group(5, "2")
         + group(70, "2");
    f += group(0, "LAYER") + group(5, "10") + group(2, "0") + group(70, "0") + group(62, "7") + group(6, "Continuous");
    f += group(0, "LAYER") + group(5, "11") + group(2, "Walls") + group(70, "0") + group(62, "1")
         + group(6, "Continuous");
    f += group(0, "ENDTAB") + group(0, "ENDSEC");
    f += group(0, "SECTION") + group(2, "BLOCKS") + group(0, "BLOCK") + group(5, "20") + group(8, "0")
         + group(2, "B1") + group(70, "2") + group(0, "ATTDEF") + group(5, "21") + group(8, "Walls")
         + group(0, "ENDBLK") + group(5, "22") + group(8, "0") + group(0, "ENDSEC");
    f += group(0, "SECTION") + group(2, "ENTITIES");
    f += group(0, "LINE") + group(5, "30") + group(8, "Walls") + group(10, "0") + group(20, "0");
    f += group(0, "POLYLINE") + group(5, "31") + group(8, "Doors") + group(66, "1");
    for (int i = 0; i < 3; ++i)
        f += group(0, "VERTEX") + group(5, QByteArray::number(50 + i, 16).constData()) + group(8, "Doors");
    f += group(0, "SEQEND") + group(5, "34") + group(8, "Doors");
    f += group(0, "INSERT") + group(5, "35") + group(8, "0") + group(66, "1") + group(2, "B1");
    f += group(0, "ATTRIB") + group(5, "36") + group(8, "doors") + group(1, "A");
    f += group(0, "ATTRIB") + group(5, "37") + group(8, "Zed") + group(1, "B");
    f += group(0, "SEQEND") + group(5, "38") + group(8, "0");
    f += group(0, "CIRCLE") + group(102, "{ACAD_REACTORS") + group(5, "99") + group(8, "Hidden") + group(102, "}")
         + group(5, "39") + group(8, "0") + group(40, "1");
    f += group(0, "VIEWPORT") + group(5, "3A") + group(67, "1") + group(8, "0") + group(69, "1");
    f += group(0, "ATTRIB") + group(5, "3B") + group(8, "Walls"); // no INSERT before it
    f += group(0, "TEXT") + group(8, "Zed") + group(1, "no handle");
    f += group(0, "POINT") + group(5, "3C") + group(10, "1");
    f += group(0, "LINE") + group(5, "3D") + group(8, "NEW1") + group(1001, "APP") + group(1000, "x")
         + group(8, "Lost");
    f += group(0, "LINE") + group(5, "3E") + group(8, "new1") + group(67, "0");
    f += group(0, "LINE") + group(5, "3F") + group(8, "0") + group(62, "0");
    f += group(0, "LINE") + group(5, "40") + group(330, "1F") + group(100, "AcDbEntity") + group(8, "Walls")
         + group(62, "3") + group(100, "AcDbLine") + group(10, "1") + group(20, "2") + group(11, "3") + group(21, "4");
    f += group(0, "CIRCLE") + group(5, "41") + group(100, "AcDbEntity") + group(8, "Doors")
         + group(100, "AcDbCircle") + group(10, "5") + group(20, "6") + group(40, "2");
    f += group(0, "ENDSEC");
    f += group(0, "SECTION") + group(2, "OBJECTS") + group(0, "DICTIONARY") + group(5, "C") + group(0, "ENDSEC");
    f += group(0, "EOF");
    return f;
}

QByteArray withCrlf(QByteArray f) { return f.replace("\n", "\r\n"); }
QByteArray unpadded(QByteArray f)
{
    static const QRegularExpression pad(QStringLiteral("^ +(\\d+)$"), QRegularExpression::MultilineOption);
    return QString::fromLatin1(f).replace(pad, QStringLiteral("\\1")).toLatin1();
}

// Every line start, and a byte inside each line.
std::vector<qint64> splitCandidates(const QByteArray &f)
{
    std::vector<qint64> at;
    for (qint64 i = 1; i < f.size(); ++i)
        if (f[i - 1] == '\n') {
            at.push_back(i);
            if (i + 1 < f.size())
                at.push_back(i + 1);
        }
    return at;
}

struct Form {
    const char *name;
    QByteArray (*make)(QByteArray);
};

const Form kForms[] = {
    {"LF", [](QByteArray f) { return f; }},
    {"CRLF", withCrlf},
    {"unpadded codes", unpadded},
};

} // namespace

TEST(DxfParallelRead, EverySplitByteGivesTheOneThreadDrawing)
{
    for (const Form &form : kForms) {
        const QByteArray f = form.make(fixture());
        const std::string want = outcome(f, 0);
        ASSERT_EQ(want.rfind("error", 0), std::string::npos) << form.name << ": " << want;
        for (qint64 at : splitCandidates(f))
            ASSERT_EQ(outcome(f, at), want) << form.name << ", second thread from byte " << at;
    }
}

// The second thread from each record start of the ENTITIES section, the
// first taking the rest over from any byte after: the second told to stop
// there when it starts, or only when it is done (and has read past it).
TEST(DxfParallelRead, EveryByteTheRestIsTakenOverFromGivesTheOneThreadDrawing)
{
    for (const Form &form : {kForms[0], kForms[1]}) {
        const QByteArray f = form.make(fixture());
        const std::string want = outcome(f, 0);
        const QByteArray newline = form.make("\n");
        const qint64 entities = f.indexOf("ENTITIES" + newline);
        ASSERT_GT(entities, 0);
        const std::vector<qint64> candidates = splitCandidates(f);
        const QByteArray recordStart = newline + "  0" + newline;
        for (qint64 i = f.indexOf(recordStart, entities); i >= 0; i = f.indexOf(recordStart, i + 1)) {
            const qint64 at = i + newline.size();
            for (qint64 later : candidates)
                if (later > at) {
                    ASSERT_EQ(outcome(f, at, later), want)
                        << form.name << ", second thread from byte " << at << ", the rest from " << later;
                    ASSERT_EQ(outcome(f, at, -later), want)
                        << form.name << ", second thread from byte " << at << ", the rest from " << later
                        << ", told late";
                }
        }
    }
}

// A fault after the byte the second thread starts at is found by the first
// thread when it gets there, with the one-thread line and message.
TEST(DxfParallelRead, FaultsAfterTheSplitReportTheirLine)
{
    struct Case {
        const char *what;
        QByteArray from, to;
    };
    const Case cases[] = {
        {"bad handle", group(5, "3E"), group(5, "3G!")},
        {"bad group 67", group(67, "0"), group(67, "zero")},
        {"bad group code", group(62, "0"), QByteArray(" x62\n0\n")},
        {"group code out of range", group(62, "0"), group(2000, "0")},
        {"SECTION in ENTITIES", group(0, "POINT"), group(0, "SECTION") + group(2, "X") + group(0, "POINT")},
        {"cut short", QByteArray(), QByteArray()},
    };
    for (const Case &c : cases) {
        QByteArray f = fixture();
        if (c.from.isEmpty())
            f.truncate(f.indexOf(group(0, "ENDSEC") + group(0, "SECTION") + group(2, "OBJECTS")) - 9);
        else
            f.replace(f.lastIndexOf(c.from), c.from.size(), c.to);
        const std::string want = outcome(f, 0);
        ASSERT_EQ(want.rfind("error at line", 0), 0u) << c.what << ": " << want;
        const qint64 firstEntity = f.indexOf(group(0, "LINE"));
        for (qint64 at : splitCandidates(f)) {
            ASSERT_EQ(outcome(f, at), want) << c.what << ", second thread from byte " << at;
            if (at > firstEntity) {
                ASSERT_EQ(outcome(f, firstEntity, at), want) << c.what << ", the rest from byte " << at;
            }
        }
    }
}

// Big enough for the reader to start the second thread by itself: the
// same drawing as one thread reads.
TEST(DxfParallelRead, LargeFileReadByTwoThreadsAsByOne)
{
    QByteArray f = fixture();
    QByteArray lines;
    for (int i = 0; i < 60000; ++i) {
        const QByteArray h = QByteArray::number(0x1000 + i, 16);
        const QByteArray layer = "L" + QByteArray::number(i % 97);
        lines += group(0, i % 5 == 0 ? "INSERT" : i % 5 == 1 ? "ATTRIB" : "LINE") + group(5, h.constData())
                 + group(8, (i % 7 == 0 ? layer.toLower() : layer).constData()) + group(10, "1.5")
                 + group(20, "2.5");
    }
    f.insert(f.indexOf(group(0, "ENDSEC") + group(0, "SECTION") + group(2, "OBJECTS")), lines);
    ASSERT_GT(f.size(), 2 << 20);
    const std::string want = outcome(f, 0);
    EXPECT_EQ(firstDifference(outcome(f, -1), want), "");
    // A second part of tens of thousands of objects is handed over by two
    // threads: split at an INSERT, at the ATTRIB after it (tied to the
    // INSERT the first thread read) and at the LINE after that.
    const qint64 insert = f.indexOf(group(0, "INSERT") + group(5, "71a8"));
    ASSERT_GT(insert, 0);
    const qint64 attrib = f.indexOf(group(0, "ATTRIB"), insert);
    const qint64 line = f.indexOf(group(0, "LINE"), attrib);
    for (qint64 at : {insert, attrib, line})
        EXPECT_EQ(firstDifference(outcome(f, at), want), "") << "second thread from byte " << at;
}

// The sample drawings, split in a few places: at a record start where
// there is one, and at the line start before it.
TEST(DxfParallelRead, SamplesSplitAnywhereReadAsByOneThread)
{
    QStringList paths;
    if (haveSamples())
        for (const QString &n : sampleNames())
            paths << samplesDir() + QLatin1Char('/') + n;
    if (haveCorpus())
        for (const QString &n : corpusNames())
            paths << corpusDir() + QLatin1Char('/') + n;
    if (paths.isEmpty())
        GTEST_SKIP() << "no sample drawings";
    for (const QString &path : paths) {
        const QByteArray f = readAll(path);
        if (f.startsWith("AutoCAD Binary DXF"))
            continue;
        std::string want;
        for (int tenth : {3, 5, 8}) {
            const qint64 from = f.size() * tenth / 10;
            const qint64 line = f.indexOf('\n', from) + 1;
            const qint64 record = f.indexOf("\n  0\n", from) + 1;
            for (qint64 at : {line, record}) {
                if (at <= 0)
                    continue;
                if (want.empty())
                    want = outcome(f, 0);
                ASSERT_EQ(outcome(f, at), want) << path.toStdString() << ", second thread from byte " << at;
            }
        }
    }
}
