// clsCSV_Function2: writes a two-dimensional array of texts to a delimited
// text file in the ANSI code page, and reads one back.
//
// The writer puts the lines into "buff_" + the file name first and gives that
// file the final name only when it is complete, by one rename that replaces
// the old file: an existing file is either left as it was or replaced whole.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {
class Platform;
}

namespace util {

// A two-dimensional array of texts with any lower and upper bounds.  An upper
// bound one below its lower bound is an empty dimension.
class Array2D {
public:
    Array2D() = default;
    Array2D(int lower1, int upper1, int lower2, int upper2);

    int lbound(int dimension) const { return dimension == 1 ? m_lo1 : m_lo2; }
    int ubound(int dimension) const { return dimension == 1 ? m_hi1 : m_hi2; }
    // Elements outside the bounds throw std::out_of_range.
    QString &operator()(int i, int j);
    const QString &operator()(int i, int j) const;

private:
    size_t index(int i, int j) const;
    int m_lo1 = 0, m_hi1 = -1, m_lo2 = 0, m_hi2 = -1;
    std::vector<QString> m_values;
};

class clsCSV_Function2 {
public:
    explicit clsCSV_Function2(platform::Platform &platform) : m_platform(platform) {}

    // Writes the array into sCSV_FilePath/sCSV_FileName.  bMode false: one
    // line per index of the first dimension; true: one per index of the
    // second.  sCSVMode "CSV1", "CSV2", "CSV3" or "K3" (empty: "K3"); with
    // bReigai the exception rules run after the mode's quoting.  iReturn:
    // 0 or 1 CR LF, 2 CR, 3 LF, anything else the delimiter.  True when the
    // file is complete under its final name; false leaves an existing file
    // as it was and no temporary file behind.
    bool pu_fun_bOut_Array_CSV(const QString &sCSV_FilePath, const QString &sCSV_FileName,
                               const Array2D &vCSV_Array, bool bMode, const QString &sCSVMode,
                               bool bChkEmpty, bool bOptEmptyOK, bool bChkNum, bool bOptNumOK,
                               bool bChkNum0, bool bChkDate, const QString &sTxtDateHead,
                               const QString &sTxtDateBack, bool bReigai, int iReturn,
                               const QString &sDelimited);

    // Reads a delimited file: one row per line (bArrayMode true: one column
    // per line), fields split at the delimiter outside double quotes, the
    // quotes around a field taken off; rows and columns from 0, short lines
    // padded with empty values.  A missing file is reported in a box and
    // gives false.
    bool pu_fun_bGet_CSV_Array(const QString &sCSV_FileFullPath, Array2D &vCSV_Array,
                               bool bArrayMode, const QString &sDelimited);

    // The tests of the exception rules: a text that converts to a number, or
    // to a date, in the system's or the C locale.
    static bool isNumeric(const QString &value);
    static bool isDate(const QString &value);

private:
    platform::Platform &m_platform;
};

} // namespace util
