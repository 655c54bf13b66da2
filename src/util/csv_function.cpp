/*
 * Writes a two-dimensional text array to a delimited file and reads one back. Array2D keeps its
 * elements row by row in one vector, with bounds checked on every access. The writer turns each
 * element into a field by the chosen mode and then, when asked, the exception rules, which use the
 * numeric and date tests. It joins the fields with the delimiter, ends each line and encodes it to
 * ANSI into a "buff_" file, which is renamed over the final name only after every write, the flush
 * and the close succeed. The reader splits lines and fields and fills an Array2D from 0.
 */
#include "util/csv_function.h"

#include "platform/platform.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace util {

// ---- Array2D ----------------------------------------------------------------

Array2D::Array2D(int lower1, int upper1, int lower2, int upper2)
    : m_lo1(lower1), m_hi1(upper1), m_lo2(lower2), m_hi2(upper2)
{
    // An upper bound one below the lower is allowed, so bounds 0 and -1 give an empty dimension of
    // size 0; anything lower throws.
    if (upper1 < lower1 - 1 || upper2 < lower2 - 1)
        throw std::out_of_range("Subscript out of range");
    // Bounds 1..3 and 0..1 give 3 * 2 = 6 elements.
    m_values.resize(size_t(upper1 - lower1 + 1) * size_t(upper2 - lower2 + 1));
}

size_t Array2D::index(int i, int j) const
{
    if (i < m_lo1 || i > m_hi1 || j < m_lo2 || j > m_hi2)
        throw std::out_of_range("Subscript out of range");
    // Row by row from the lower bounds: with bounds 1..3 and 0..1, element (3,1) is (3-1) * 2 +
    // (1-0) = 5, the last of six.
    return size_t(i - m_lo1) * size_t(m_hi2 - m_lo2 + 1) + size_t(j - m_lo2);
}

QString &Array2D::operator()(int i, int j) { return m_values[index(i, j)]; }
const QString &Array2D::operator()(int i, int j) const { return m_values[index(i, j)]; }

// ---- value tests ----------------------------------------------------------------

bool clsCSV_Function2::isNumeric(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return false;
    bool ok = false;
    // The system locale is tried first and the C locale second, so a point decimal such as 1.5
    // counts as numeric whatever the system's convention.
    QLocale::system().toDouble(v, &ok);
    if (!ok)
        QLocale::c().toDouble(v, &ok);
    return ok;
}

bool clsCSV_Function2::isDate(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty())
        return false;
    // Each date format is tried alone and with each time format after one space, then the times
    // alone, then the system's short date and date-time formats; any match makes the text a date.
    static const char *const dates[] = {"yyyy/M/d", "yy/M/d", "M/d/yyyy", "M/d", "yyyy年M月d日",
                                        "M月d日", "yyyy-M-d", "d.M.yyyy"};
    static const char *const times[] = {"H:mm", "H:mm:ss", "h:mm AP", "h:mm:ss AP"};
    for (const char *d : dates) {
        if (QDate::fromString(v, QLatin1String(d)).isValid())
            return true;
        for (const char *t : times)
            if (QDateTime::fromString(v, QLatin1String(d) + QLatin1Char(' ') + QLatin1String(t)).isValid())
                return true;
    }
    for (const char *t : times)
        if (QTime::fromString(v, QLatin1String(t)).isValid())
            return true;
    const QLocale system = QLocale::system();
    return system.toDate(v, QLocale::ShortFormat).isValid()
           || system.toDateTime(v, QLocale::ShortFormat).isValid();
}

// ---- writer -------------------------------------------------------------------

namespace {

QString quoted(const QString &v)
{
    return QLatin1Char('"') + v + QLatin1Char('"');
}

bool firstIsDigit(const QString &v)
{
    // Only an ASCII digit counts, so numeric texts such as "-5" or ".5" give false and are treated
    // as not digit-led.
    return !v.isEmpty() && v.at(0) >= QLatin1Char('0') && v.at(0) <= QLatin1Char('9');
}

enum class Mode { Csv1, Csv2, Csv3, K3, Unknown };

Mode modeOf(const QString &name)
{
    // An empty name and "K3" both give K3; Unknown quotes like K3, but the writer writes no lines
    // at all for it.
    if (name.isEmpty() || name == QLatin1String("K3"))
        return Mode::K3;
    if (name == QLatin1String("CSV1"))
        return Mode::Csv1;
    if (name == QLatin1String("CSV2"))
        return Mode::Csv2;
    if (name == QLatin1String("CSV3"))
        return Mode::Csv3;
    return Mode::Unknown;
}

// Brace-initialised from the writer's parameters, so the member order must stay the order of those
// arguments.
struct Rules {
    bool chkEmpty, optEmptyOK, chkNum, optNumOK, chkNum0, chkDate;
    QString dateHead, dateBack;
    bool reigai;
    QString delimiter;
};

QString field(const QString &v, Mode mode, const Rules &r)
{
    // With an empty delimiter no field ever counts as holding it.
    const bool hasDelimiter = !r.delimiter.isEmpty() && v.contains(r.delimiter);
    QString out;
    switch (mode) {
    case Mode::Csv1:
        // Every non-empty field is quoted; an empty one stays empty.
        out = v.isEmpty() ? QString() : quoted(v);
        break;
    case Mode::Csv2:
        out = hasDelimiter ? quoted(v) : v;
        break;
    case Mode::Csv3:
        // A non-empty field stays bare only when numeric and digit-led: "12" stays 12, while "abc"
        // and "-3" are quoted; bare fields are still quoted if they hold the delimiter.
        if (!v.isEmpty() && (!clsCSV_Function2::isNumeric(v) || !firstIsDigit(v)))
            out = quoted(v);
        else
            out = hasDelimiter ? quoted(v) : v;
        break;
    case Mode::K3:
    case Mode::Unknown:
        out = quoted(v);
        break;
    }
    // Each later rule overrides what earlier steps produced.
    if (!r.reigai)
        return out;
    if (r.chkEmpty && v.isEmpty())
        out = r.optEmptyOK ? QStringLiteral("\"\"") : QString();
    const bool numeric = clsCSV_Function2::isNumeric(v);
    // A digit-led number goes bare or quoted by optNumOK; the leading-zero rule then quotes it
    // anyway, so "007" is quoted even when optNumOK is false.
    if (r.chkNum && numeric && firstIsDigit(v))
        out = r.optNumOK ? quoted(v) : v;
    if (r.chkNum0 && numeric && v.startsWith(QLatin1Char('0')))
        out = quoted(v);
    // Texts with '-' or '.' are never wrapped, so dates matched by the yyyy-M-d or d.M.yyyy
    // formats keep the earlier result.
    if (r.chkDate && !numeric && !v.contains(QLatin1Char('-')) && !v.contains(QLatin1Char('.'))
        && clsCSV_Function2::isDate(v))
        out = r.dateHead + v + r.dateBack;
    // A field holding the delimiter that no step left starting with a quote, such as a wrapped
    // date, is quoted again from the raw value.
    if (hasDelimiter && !out.startsWith(QLatin1Char('"')))
        out = quoted(v);
    return out;
}

QString lineEnd(int iReturn, const QString &delimiter)
{
    // 0 and 1 both give CR LF; any other value ends each line with the delimiter, so the lines run
    // on in one sequence.
    switch (iReturn) {
    case 0:
    case 1:
        return QStringLiteral("\r\n");
    case 2:
        return QStringLiteral("\r");
    case 3:
        return QStringLiteral("\n");
    default:
        return delimiter;
    }
}

// Renames `from` to `to`, replacing `to` in one step.
bool replaceFile(const QString &from, const QString &to)
{
    // True only when std::rename reports success.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

bool clsCSV_Function2::pu_fun_bOut_Array_CSV(
    const QString &sCSV_FilePath, const QString &sCSV_FileName, const Array2D &vCSV_Array,
    bool bMode, const QString &sCSVMode, bool bChkEmpty, bool bOptEmptyOK, bool bChkNum,
    bool bOptNumOK, bool bChkNum0, bool bChkDate, const QString &sTxtDateHead,
    const QString &sTxtDateBack, bool bReigai, int iReturn, const QString &sDelimited)
{
    const Mode mode = modeOf(sCSVMode);
    const QString finalPath = platform::fs::join(sCSV_FilePath, sCSV_FileName);
    const QString tempPath = platform::fs::join(sCSV_FilePath, QStringLiteral("buff_") + sCSV_FileName);
    // An empty name returns false before anything on disk is touched.
    if (sCSV_FileName.isEmpty())
        return false;
    // A final file that may not be written (read-only, or a folder of that
    // name) is not replaced.
    const QFileInfo finalInfo(finalPath);
    // A missing final file is allowed; only an existing folder or read-only file stops the write.
    if (finalInfo.exists() && (finalInfo.isDir() || platform::fs::IsReadOnly(finalPath)))
        return false;

    const Rules rules{bChkEmpty, bOptEmptyOK, bChkNum, bOptNumOK, bChkNum0, bChkDate,
                      sTxtDateHead, sTxtDateBack, bReigai, sDelimited};
    const QString end = lineEnd(iReturn, sDelimited);

    QFile out(tempPath);
    // Closes and deletes the temporary file, so a failure leaves no "buff_" file and never reaches
    // the rename.
    const auto fail = [&out, &tempPath] {
        out.close();
        platform::fs::DeleteFile(tempPath);
        return false;
    };
    // A temporary path that is a symbolic link is not opened, so the write never goes through a
    // link.
    if (QFileInfo(tempPath).isSymLink() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail();
    if (mode != Mode::Unknown) {
        // bMode swaps the dimensions: with bounds 0..2 by 0..1 and bMode true, dimension 2 gives
        // two lines of three fields each.
        const int outerLo = vCSV_Array.lbound(bMode ? 2 : 1);
        const int outerHi = vCSV_Array.ubound(bMode ? 2 : 1);
        const int innerLo = vCSV_Array.lbound(bMode ? 1 : 2);
        const int innerHi = vCSV_Array.ubound(bMode ? 1 : 2);
        for (int o = outerLo; o <= outerHi; ++o) {
            QString line;
            for (int i = innerLo; i <= innerHi; ++i) {
                // The delimiter goes only between fields, none before the first or after the last.
                if (i > innerLo)
                    line += sDelimited;
                line += field(bMode ? vCSV_Array(i, o) : vCSV_Array(o, i), mode, rules);
            }
            line += end;
            // Each line is encoded and written separately; a short write stops everything.
            const QByteArray bytes = platform::toAnsi(line);
            if (out.write(bytes) != bytes.size())
                return fail();
        }
    }
    // Flush and close errors are both checked before the rename, so a partial file never gets the
    // final name.
    if (!out.flush())
        return fail();
    out.close();
    if (out.error() != QFileDevice::NoError || !replaceFile(tempPath, finalPath))
        return fail();
    return true;
}

// ---- reader -------------------------------------------------------------------

bool clsCSV_Function2::pu_fun_bGet_CSV_Array(const QString &sCSV_FileFullPath, Array2D &vCSV_Array,
                                             bool bArrayMode, const QString &sDelimited)
{
    // A missing file and a read that yields no text both lead to the same box and false.
    const auto text = platform::fs::FileExists(sCSV_FileFullPath)
                          ? platform::fs::ReadAllText(sCSV_FileFullPath)
                          : std::nullopt;
    if (!text) {
        m_platform.MsgBox(QStringLiteral("CSVファイルからデータを読み込もうとしましたが、") + platform::vbCr
                              + QStringLiteral("指定されたCSVファイルが見つかりませんでした。"),
                          platform::vbCritical, QStringLiteral("pu_fun_bGet_CSV_Array"));
        return false;
    }
    QString all = *text;
    // CR LF is replaced first, so it becomes one newline and not two.
    all.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    // One trailing line end does not make an empty last row.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<QStringList> rows;
    int width = 0;
    for (const QString &line : lines) {
        QStringList fields;
        QString current;
        bool inQuotes = false;
        for (qsizetype k = 0; k < line.size(); ++k) {
            // Each quote toggles quoting and is dropped: "a,b" with a comma delimiter gives one
            // field a,b, and "x""y" gives xy.
            if (line.at(k) == QLatin1Char('"')) {
                inQuotes = !inQuotes;
            } else if (!inQuotes && !sDelimited.isEmpty() && line.mid(k).startsWith(sDelimited)) {
                fields.append(current);
                current.clear();
                k += sDelimited.size() - 1;
            } else {
                current += line.at(k);
            }
        }
        // The last field is added after the loop, so an empty line gives one empty field.
        fields.append(current);
        width = std::max(width, int(fields.size()));
        rows.push_back(fields);
    }
    const int n = int(rows.size());
    // No lines gives width 0 and n 0, so both bounds are 0 and -1 and the array is empty;
    // bArrayMode puts lines along the second dimension.
    vCSV_Array = bArrayMode ? Array2D(0, width - 1, 0, n - 1) : Array2D(0, n - 1, 0, width - 1);
    // Fields missing from short rows keep the empty default QString.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < int(rows[size_t(r)].size()); ++c)
            (bArrayMode ? vCSV_Array(c, r) : vCSV_Array(r, c)) = rows[size_t(r)].at(c);
    return true;
}

} // namespace util
