// The CSV writer: quoting modes, orientation, line ends, exception rules, the
// temporary file and the replace that leaves a locked file as it was; the
// reader's missing-file box.
#include "harness/fixture.h"

#include "util/csv_function.h"

#include <QDir>
#include <QFile>

namespace {

using util::Array2D;

// Builds a one-column array: the first index runs from lower to lower+n-1 and the second index is
// always 0. For example, {"A","B","C"} with the default lower of 1 fills (1,0), (2,0) and (3,0).
Array2D column(const QStringList &values, int lower = 1)
{
    Array2D a(lower, lower + int(values.size()) - 1, 0, 0);
    for (int i = 0; i < values.size(); ++i)
        a(lower + i, 0) = values[i];
    return a;
}

// Holds one field per writer argument. The defaults give an empty mode name, no rules, ret 0 and a
// comma, so every value is quoted and each line ends in CR LF.
struct Options {
    // When false, each first index becomes its own line. When true, the whole array is written as
    // a single line.
    bool mode = false;
    QString csvMode;
    // Gates the empty, number and date rules. With it false, those flags change nothing, as the
    // RulesOffWithoutReigai case shows.
    bool reigai = false;
    bool chkEmpty = false, optEmptyOK = false, chkNum = false, optNumOK = false, chkNum0 = false,
         chkDate = false;
    // Selects the line end: 0 gives CR LF, 2 gives CR and 3 gives LF. Both 9 and a negative value
    // put the delimiter after each value instead.
    int ret = 0;
    QString delimiter = QStringLiteral(",");
};

struct WriteCase {
    const char *name;
    Array2D array;
    Options options;
    QByteArray expected;
};

// Lets gtest print a case by its name instead of dumping the array and bytes.
std::ostream &operator<<(std::ostream &os, const WriteCase &c)
{
    return os << c.name;
}

// Fills rows 0..rows-1 and columns 1..cols in row-major order. For example, grid(2,3,{a..f}) puts
// "d" at (1,1) and "f" at (1,3). values.at requires exactly rows*cols entries.
Array2D grid(int rows, int cols, const QStringList &values)
{
    Array2D a(0, rows - 1, 1, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            a(r, c + 1) = values.at(r * cols + c);
    return a;
}

// Starts from the default Options and applies one lambda, so each case names only the fields it
// changes.
Options with(auto change)
{
    Options o;
    change(o);
    return o;
}

class CsvWrite : public harness::PlatformFixture, public ::testing::WithParamInterface<WriteCase> {
protected:
    // The two "#" arguments are the marks placed around a recognised date; the
    // RuleDateAndDelimiter case expects "#2024/5/1#". Every write goes into the program folder.
    bool write(const Array2D &a, const Options &o, const QString &file = QStringLiteral("out.csv"))
    {
        util::clsCSV_Function2 csv(platform());
        return csv.pu_fun_bOut_Array_CSV(programFolder(), file, a, o.mode, o.csvMode, o.chkEmpty,
                                         o.optEmptyOK, o.chkNum, o.optNumOK, o.chkNum0, o.chkDate,
                                         QStringLiteral("#"), QStringLiteral("#"), o.reigai, o.ret,
                                         o.delimiter);
    }
    QString path(const QString &name) const { return QDir(programFolder()).filePath(name); }
};

TEST_P(CsvWrite, WritesTheLines)
{
    const WriteCase &c = GetParam();
    ASSERT_TRUE(write(c.array, c.options));
    EXPECT_EQ(harness::readBytes(path(QStringLiteral("out.csv"))), c.expected);
    // The writer writes through a temporary file named with a "buff_" prefix, which must be gone
    // after a successful write.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("buff_out.csv"))));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWrite,
    ::testing::Values(
        WriteCase{"K3RowsOfOneValue", column({"A", "B", "C"}), {}, "\"A\"\r\n\"B\"\r\n\"C\"\r\n"},
        WriteCase{"K3OrientationTrueIsOneLine", column({"A", "B", "C"}), with([](Options &o) { o.mode = true; }),
                  "\"A\",\"B\",\"C\"\r\n"},
        WriteCase{"K3RowsAndColumns", grid(2, 3, {"a", "b", "c", "d", "e", "f"}), {},
                  "\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\"\r\n"},
        WriteCase{"K3EmptyValueIsTwoQuotes", grid(1, 3, {"x", "", "z"}), {}, "\"x\",\"\",\"z\"\r\n"},
        WriteCase{"QuoteInsideAValueUnchanged", column({"say \"hi\""}), {}, "\"say \"hi\"\"\r\n"},
        WriteCase{"Csv1QuotesAllButEmpty", grid(1, 3, {"1", "", "b"}), with([](Options &o) { o.csvMode = "CSV1"; }),
                  "\"1\",,\"b\"\r\n"},
        WriteCase{"Csv2QuotesOnlyWithDelimiter", grid(1, 2, {"a,b", "ab"}),
                  with([](Options &o) { o.csvMode = "CSV2"; }), "\"a,b\",ab\r\n"},
        WriteCase{"Csv3NumbersBareTextsQuoted", grid(1, 4, {"12", "-3", "x1", ""}),
                  with([](Options &o) { o.csvMode = "CSV3"; }), "12,\"-3\",\"x1\",\r\n"},
        WriteCase{"ModeNamesAreCaseSensitive", column({"A"}), with([](Options &o) { o.csvMode = "k3"; }), ""},
        WriteCase{"LineEndCr", column({"A", "B"}), with([](Options &o) { o.ret = 2; }), "\"A\"\r\"B\"\r"},
        WriteCase{"LineEndLf", column({"A", "B"}), with([](Options &o) { o.ret = 3; }), "\"A\"\n\"B\"\n"},
        WriteCase{"LineEnd9IsTheDelimiter", column({"A", "B"}), with([](Options &o) { o.ret = 9; }),
                  "\"A\",\"B\","},
        WriteCase{"NegativeLineEndIsTheDelimiter", column({"A", "B"}),
                  with([](Options &o) { o.ret = -1; o.delimiter = ";"; }), "\"A\";\"B\";"},
        WriteCase{"RulesOffWithoutReigai", grid(1, 2, {"", "12"}),
                  with([](Options &o) { o.csvMode = "CSV1"; o.chkEmpty = o.optEmptyOK = o.chkNum = true; }),
                  ",\"12\"\r\n"},
        WriteCase{"RuleEmptyAndNumbers", grid(1, 3, {"", "12", "012"}),
                  with([](Options &o) {
                      // With reigai on, an empty value is written as "", a plain number like 12 is
                      // left bare, and "012" stays quoted because chkNum0 is set.
                      o.csvMode = "CSV1";
                      o.reigai = o.chkEmpty = o.optEmptyOK = o.chkNum = o.chkNum0 = true;
                  }),
                  "\"\",12,\"012\"\r\n"},
        WriteCase{"RuleDateAndDelimiter", grid(1, 3, {"2024/5/1", "a,b", "2024-5-1"}),
                  with([](Options &o) { o.csvMode = "CSV2"; o.reigai = o.chkDate = true; }),
                  "#2024/5/1#,\"a,b\",2024-5-1\r\n"},
        WriteCase{"AnsiCodePage", column({"壁-ｶﾍﾞ"}), {}, "\"" + platform::toAnsi(u"壁-ｶﾍﾞ") + "\"\r\n"}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// Reuses the write and path helpers from CsvWrite without taking any parameters.
class CsvFile : public CsvWrite {};

TEST_F(CsvFile, ReplacesAnExistingFileAndJoinsFolderWithOrWithoutSlash)
{
    // The old contents are longer than the new output, so any leftover bytes would show up in the
    // comparison if the file were not fully replaced.
    harness::writeBytes(path(QStringLiteral("out.csv")), "old contents, longer than the new\r\n");
    util::clsCSV_Function2 csv(platform());
    // The folder is passed with a trailing slash. The write must not produce a doubled separator.
    ASSERT_TRUE(csv.pu_fun_bOut_Array_CSV(programFolder() + QLatin1Char('/'), QStringLiteral("out.csv"),
                                          column({"N"}), false, QString(), false, true, false, true,
                                          false, false, "#", "#", false, 0, ","));
    EXPECT_EQ(harness::readBytes(path(QStringLiteral("out.csv"))), "\"N\"\r\n");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("buff_out.csv"))));
}

TEST_F(CsvFile, LockedFinalFileIsLeftUnchangedAndNoTemporaryFileStays)
{
    const QString final = path(QStringLiteral("out.csv"));
    harness::writeBytes(final, "\"OLD\"\r\n");
    QFile::setPermissions(final, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // EXPECT rather than ASSERT is used here, so the permission restore on the next line runs
    // whether or not the write returned false.
    EXPECT_FALSE(write(column({"NEW"}), Options{}));
    QFile::setPermissions(final, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(harness::readBytes(final), "\"OLD\"\r\n");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("buff_out.csv"))));
}

TEST_F(CsvFile, FolderThatCannotBeWrittenGivesFalse)
{
    util::clsCSV_Function2 csv(platform());
    // A folder that does not exist is not created; the call simply returns false.
    EXPECT_FALSE(csv.pu_fun_bOut_Array_CSV(path(QStringLiteral("missing/folder")), QStringLiteral("out.csv"),
                                           column({"A"}), false, QString(), false, true, false, true,
                                           false, false, "#", "#", false, 0, ","));
    // A folder in the place of the final file is not replaced either.
    QDir(programFolder()).mkdir(QStringLiteral("dir.csv"));
    // A directory named dir.csv sits where the final file would go. The write fails, the directory
    // stays, and no buff_dir.csv remains.
    EXPECT_FALSE(write(column({"A"}), Options{}, QStringLiteral("dir.csv")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("dir.csv"))).isDir());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("buff_dir.csv"))));
}

TEST_F(CsvFile, ReaderReportsAMissingFile)
{
    // The reader shows this box, OK-only with the critical icon and its own name as the title,
    // which the test answers with OK.
    ui().expectMsgBox(QStringLiteral("CSVファイルからデータを読み込もうとしましたが、\r指定されたCSVファイルが見つかりませんでした。"),
                      platform::vbOKOnly + platform::vbCritical, platform::vbOK,
                      QStringLiteral("pu_fun_bGet_CSV_Array"));
    util::clsCSV_Function2 csv(platform());
    Array2D a;
    EXPECT_FALSE(csv.pu_fun_bGet_CSV_Array(path(QStringLiteral("none.csv")), a, false, ","));
}

TEST_F(CsvFile, ReaderReadsWhatTheWriterWrote)
{
    // Round-trips a value that contains the delimiter, an empty value and a non-ASCII one, all
    // passed through the ANSI code page.
    ASSERT_TRUE(write(grid(2, 2, {"a,b", "", "壁", "d"}), Options{}));
    util::clsCSV_Function2 csv(platform());
    Array2D a;
    ASSERT_TRUE(csv.pu_fun_bGet_CSV_Array(path(QStringLiteral("out.csv")), a, false, ","));
    // The array read back is indexed from 0 in both dimensions, so a 2×2 array has upper bounds of
    // 1. This holds even though the written grid's columns started at 1.
    ASSERT_EQ(a.ubound(1), 1);
    ASSERT_EQ(a.ubound(2), 1);
    EXPECT_EQ(a(0, 0), "a,b");
    EXPECT_EQ(a(0, 1), "");
    EXPECT_EQ(a(1, 0), "壁");
    EXPECT_EQ(a(1, 1), "d");
}

} // namespace
