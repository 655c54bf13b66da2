// Script generation from templates and joining script files, byte for byte.
#include "harness/fixture.h"

#include "platform/codepage.h"
#include "platform/platform_error.h"
#include "scripts/scripts.h"

namespace {

using harness::readBytes;
using harness::writeBytes;

// One template expansion case: the template bytes written as the base file, the layer name array,
// the layer keyword, and the exact bytes the output file must hold afterwards.
struct MakeCase {
    const char *name;
    QByteArray templ;
    QStringList layers; // a name array: element 0 empty
    QString layerKeyword;
    QByteArray expected;
};

// gtest calls this to print a parameter; printing only the name keeps raw template bytes out of
// failure messages.
void PrintTo(const MakeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds a name array in the form the script maker takes, with an empty element 0 ahead of the
// given UTF-8 names, so names({"A", "B"}) gives {"", "A", "B"}.
QStringList names(std::initializer_list<const char *> l)
{
    QStringList out{QString()};
    for (const char *n : l)
        out << QString::fromUtf8(n);
    return out;
}

const QString kLayer = QStringLiteral("<LAYER>");

// Each case pins one expansion rule. A template holding the keyword is written once per non-empty
// name with the keyword replaced; "FourLineExample" with A and B gives its four lines twice,
// ending in A and then B. A template without the keyword, or with an empty keyword, is written
// once unchanged.
std::vector<MakeCase> makeCases()
{
    return {
        {"EmptyLayerListGivesEmptyScript", "VPLAYER\r\nF\r\n<LAYER>\r\n\r\n", names({}), kLayer, ""},
        {"EmptyElementsSkipped", "<LAYER>\r\n", QStringList{QString(), QStringLiteral("A"), QString(), QStringLiteral("B")},
         kLayer, "A\r\nB\r\n"},
        {"KeywordOnlyInCommentStillPerLayer", "; for <LAYER>\r\nZOOM\r\nE\r\n", names({"A", "B"}), kLayer,
         "ZOOM\r\nE\r\nZOOM\r\nE\r\n"},
        {"PlainTemplateWrittenOnce", "REGEN\r\n", names({"A", "B", "C"}), kLayer, "REGEN\r\n"},
        {"EmptyLinesKeptInEveryBlock", "X <LAYER>\r\n\r\nY\r\n", names({"A", "B"}), kLayer,
         "X A\r\n\r\nY\r\nX B\r\n\r\nY\r\n"},
        {"FourLineExample", "-LAYER\r\nFREEZE\r\n<LAYER>\r\n\r\n", names({"A", "B"}), kLayer,
         "-LAYER\r\nFREEZE\r\nA\r\n\r\n-LAYER\r\nFREEZE\r\nB\r\n\r\n"},
        {"LowerCaseKeywordsNotReplaced", "<layer> <dwgname> <DWGNAME> <DWGPATH>\r\n", names({"A"}), kLayer,
         "<layer> <dwgname> plan /work/d\r\n"},
        {"LeadingSpacesGoAfterTheCommentTest", "  ;kept\r\n;dropped\r\n   x <LAYER>  \r\n\xE3\x80\x80y\r\n",
         names({"A"}), kLayer, ";kept\r\nx A  \r\n\x81\x40y\r\n"},
        {"LoneCrAndLfEndLines", "a\rb\n<LAYER>", names({"A"}), kLayer, "a\r\nb\r\nA\r\n"},
        {"NameHoldingDrawingKeywordReplacedToo", "<LAYER>\r\n", names({"X<DWGNAME>"}), kLayer, "Xplan\r\n"},
        {"OwnKeyword", "ON @@\r\n", names({"A", "B"}), QStringLiteral("@@"), "ON A\r\nON B\r\n"},
        {"EmptyKeywordIsPlain", "ON <LAYER>\r\n", names({"A", "B"}), QString(), "ON <LAYER>\r\n"},
        {"JapaneseNameInCodePage", "-LAYER\r\nON\r\n<LAYER>\r\n\r\n", names({"壁-ｶﾍﾞ"}), kLayer,
         QByteArray("-LAYER\r\nON\r\n") + platform::toAnsi(QStringLiteral("壁-ｶﾍﾞ")) + "\r\n\r\n"},
        {"CodePageTemplateKeptByte", "\x95\xC7 <LAYER>\r\n", names({"A"}), kLayer, "\x95\xC7 A\r\n"},
    };
}

// Runs every MakeCase through the script maker in a temporary folder.
class ScriptMake : public harness::PlatformFixture,
                   public ::testing::WithParamInterface<MakeCase> {};

TEST_P(ScriptMake, Expands)
{
    const MakeCase &c = GetParam();
    // The template's UTF-8 full-width space case is written in the code page.
    QByteArray templ = c.templ;
    templ.replace("\xE3\x80\x80", "\x81\x40");
    const QString base = tempPath(QStringLiteral("t/base.txt"));
    const QString out = tempPath(QStringLiteral("t/out.scr"));
    ASSERT_TRUE(writeBytes(base, templ));
    // The output already exists with other content, so the expected bytes show it is replaced
    // whole rather than appended to.
    ASSERT_TRUE(writeBytes(out, "old contents that must go"));
    // The two drawing keywords are followed by their values; "plan" and "/work/d" are what the
    // "LowerCaseKeywordsNotReplaced" case expects in place of <DWGNAME> and <DWGPATH>.
    scripts::pu_subMakeScript(base, out, c.layers, c.layerKeyword, QStringLiteral("<DWGNAME>"),
                              QStringLiteral("<DWGPATH>"), QStringLiteral("plan"),
                              QStringLiteral("/work/d"));
    EXPECT_EQ(readBytes(out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Templates, ScriptMake, ::testing::ValuesIn(makeCases()),
                         [](const auto &info) { return std::string(info.param.name); });

class ScriptFiles : public harness::PlatformFixture {};

// A name the code page cannot hold would be written as "?" and so name
// another layer (or a pattern of them): refused, nothing written.
TEST_F(ScriptFiles, NameOutsideTheCodePageIsRefused)
{
    const QString base = tempPath(QStringLiteral("base.txt"));
    const QString out = tempPath(QStringLiteral("out.scr"));
    ASSERT_TRUE(writeBytes(base, "VPLAYER\r\nF\r\n<LAYER>\r\nC\r\n\r\n"));
    ASSERT_TRUE(writeBytes(out, "previous"));
    try {
        // The name "A" comes before the unwritable one, yet the output must still read "previous",
        // so the refusal happens before anything is written.
        scripts::pu_subMakeScript(base, out, names({"A", "Ω-Ŵall"}), kLayer, QString(), QString(),
                                  QString(), QString());
        // Reached only if the call returns instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("Ω-Ŵall"))) << e.description().toStdString();
    }
    EXPECT_EQ(readBytes(out), QByteArray("previous"));
}

TEST_F(ScriptFiles, MissingTemplateIsAFileError)
{
    const QString out = tempPath(QStringLiteral("out.scr"));
    try {
        // The expectations are error number 53 and no output file at all, so the template is read
        // before the output is created.
        scripts::pu_subMakeScript(tempPath(QStringLiteral("gone.txt")), out, names({"A"}), kLayer,
                                  QString(), QString(), QString(), QString());
        ADD_FAILURE() << "no error";
    } catch (const platform::PlatformError &e) {
        EXPECT_EQ(e.number(), 53);
    }
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Every line of every file that exists, each ended by CR LF: a first file
// without its final line end does not run into the second.
TEST_F(ScriptFiles, JoinKeepsLinesApartAndSkipsMissingFiles)
{
    const QString a = tempPath(QStringLiteral("a.scr"));
    const QString b = tempPath(QStringLiteral("b.scr"));
    const QString out = tempPath(QStringLiteral("out.scr"));
    ASSERT_TRUE(writeBytes(a, "one\r\n\r\ntwo"));
    ASSERT_TRUE(writeBytes(b, "three\rfour\n"));
    // The missing file in the middle is skipped. The first file's unterminated "two" and the
    // second file's lone CR and LF each end up as CR LF.
    scripts::pr_subJoinFiles(out, {a, tempPath(QStringLiteral("missing.txt")), b});
    EXPECT_EQ(readBytes(out), QByteArray("one\r\n\r\ntwo\r\nthree\r\nfour\r\n"));
    // A join of missing files only still replaces the earlier output and leaves it empty.
    scripts::pr_subJoinFiles(out, {tempPath(QStringLiteral("missing.txt"))});
    EXPECT_EQ(readBytes(out), QByteArray());
}

// Names at the host's name-list prompts are patterns: a name is written so
// that it matches itself only.
TEST(ScriptNames, LiteralLayerNames)
{
    // Pairs of input and expected text: a backquote is put before each of . # @ ~ [ ], and other
    // characters, including spaces and Japanese, pass unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"A-WALL", "A-WALL"}, {"A.1", "A`.1"}, {"#1", "`#1"}, {"X@Y", "X`@Y"},
        {"~A", "`~A"}, {"[A]", "`[A`]"}, {"壁 1", "壁 1"}};
    // Streaming `in` names the failing input in the message.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(scripts::literalLayerName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

} // namespace
