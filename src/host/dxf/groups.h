// Groups of a DXF record: scanning ASCII and binary bytes, reading values
// and splicing new values in without touching anything else.
//
// A record is the bytes from one group with code 0 up to the next one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxf {

enum class Format : std::uint8_t {
    Ascii,
    Binary,    // 2-byte group codes (R13 and later)
    BinaryR12, // 1-byte group codes, 255 + 2 bytes for large codes
};

enum class ValueType : std::uint8_t { String, Double, Int16, Int32, Int64, Bool, Chunk };

ValueType valueType(int code);

extern const std::string_view kBinarySentinel; // "AutoCAD Binary DXF\r\n\x1a\0"

// One group inside a record; offsets are relative to the record's bytes.
struct Group {
    int code = 0;
    std::uint32_t begin = 0;    // first byte of the group (code line / code bytes)
    std::uint32_t valBegin = 0; // first byte of the value
    std::uint32_t valEnd = 0;   // end of the value (no line ending, no NUL)
    std::uint32_t end = 0;      // one past the group
};

// How new ASCII groups are written so they look like their neighbours.
struct AsciiStyle {
    bool crlf = false;     // line ending "\r\n"
    bool padCodes = true;  // group codes right-aligned in 3 columns
    bool padInts = true;   // 16-bit values right-aligned in 6 columns
};

// The first '\n' in [p, end), or null; quick on short lines.
[[gnu::always_inline]] inline const char *findNewline(const char *p, const char *end)
{
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time for the first words: most values are short.
        constexpr std::uint64_t ones = 0x0101010101010101ull, nl = 0x0A0A0A0A0A0A0A0Aull,
                                highs = 0x8080808080808080ull;
        for (int i = 0; i < 4 && end - p >= 8; ++i, p += 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            const std::uint64_t x = w ^ nl;
            // The lowest flagged byte is the first newline.
            const std::uint64_t t = (x - ones) & ~x & highs;
            if (t)
                return p + (std::countr_zero(t) >> 3);
        }
    }
    return static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
}

// The usual ASCII group code line at p, blanks and up to four digits and
// the line ending, read in one pass: the code, nl set to its '\n'.  -1
// for anything else (the caller parses the line the long way).
[[gnu::always_inline]] inline int quickGroupCode(const char *p, const char *end, const char *&nl)
{
    // Most writers pad codes to three columns: where the line has that
    // width, its end is known before its bytes are looked at, so reading
    // on does not wait on them, and the value is worked out without a
    // branch on how many blanks lead.
    if (end - p >= 5) {
        const char *const lineEnd = p[3] == '\n' ? p + 3 : p[3] == '\r' && p[4] == '\n' ? p + 4 : nullptr;
        if (lineEnd) {
            const unsigned d0 = unsigned(static_cast<unsigned char>(p[0])) - '0';
            const unsigned d1 = unsigned(static_cast<unsigned char>(p[1])) - '0';
            const unsigned d2 = unsigned(static_cast<unsigned char>(p[2])) - '0';
            const bool digit0 = d0 < 10, digit1 = d1 < 10, blank0 = p[0] == ' ', blank1 = p[1] == ' ';
            // Blanks, then digits, the last a digit.
            const bool valid = (d2 < 10) & ((digit1 & (digit0 | blank0)) | (blank1 & blank0));
            if (valid) {
                nl = lineEnd;
                return int(digit0 * d0 * 100 + digit1 * d1 * 10 + d2);
            }
        }
    }
    while (p < end && *p == ' ')
        ++p;
    const char *const digits = p;
    int value = 0;
    while (p < end && p - digits < 5 && static_cast<unsigned char>(*p - '0') < 10)
        value = value * 10 + (*p++ - '0');
    if (p == digits || p - digits > 4)
        return -1;
    if (p < end && *p == '\r')
        ++p;
    if (p >= end || *p != '\n')
        return -1;
    nl = p;
    return value;
}


// Splits record bytes into groups.  The bytes were checked when the file was
// read, so this does not fail; a malformed tail ends the list.
void scanGroups(std::string_view rec, Format fmt, std::vector<Group> &out);

// The value as text: ASCII the line as written, binary strings their bytes,
// binary numbers formatted (integers in decimal, doubles shortest form).
std::string valueText(std::string_view rec, const Group &g, Format fmt);
// The raw string bytes of a string-valued group (ASCII: the line).
std::string_view stringValue(std::string_view rec, const Group &g, Format fmt);
// Numbers as written; nullopt when the value is not a number or does not fit
// (a binary double that is not finite or beyond the range of long long).
std::optional<long long> intValue(std::string_view rec, const Group &g, Format fmt);
// Finite values only: "nan" and "inf" are no numbers here.
std::optional<double> realValue(std::string_view rec, const Group &g, Format fmt);
// v as an int when it is one and lies in [lo, hi]; else fallback.
int intIn(std::optional<long long> v, long long lo, long long hi, int fallback);

// A value without its surrounding blanks (and a stray CR at its end).
std::string_view trimmed(std::string_view s);

// Parses text as an integer / a double (leading and trailing blanks allowed).
std::optional<long long> parseInt(std::string_view text);
std::optional<double> parseReal(std::string_view text);
// Parses a hexadecimal handle; nullopt when empty or not hex.
std::optional<std::uint64_t> parseHandle(std::string_view text);
std::string formatHandle(std::uint64_t handle);

// A record being edited: every edit splices bytes and rescans the groups.
class RecordEditor {
public:
    RecordEditor(std::string bytes, Format fmt, AsciiStyle style);

    const std::string &bytes() const { return m_bytes; }
    std::string takeBytes() { return std::move(m_bytes); }
    const std::vector<Group> &groups() const { return m_groups; }
    int find(int code, int from = 0) const; // index or -1

    // Replace the value of group i, which must be of the value's type
    // (std::logic_error otherwise: the bytes would no longer scan).
    // Integers keep the width of a padded value; strings are the encoded
    // bytes.
    void setString(int i, std::string_view value);
    void setInt(int i, long long value);
    // Replaces group i by a string group of another code.
    void replaceString(int i, int code, std::string_view value);
    void remove(int i);
    // Removes every group whose index is listed (any order, repeats
    // allowed), in one pass over the record.
    void removeAll(std::vector<int> indexes);
    // Insert a new group before group i (i == size appends).
    void insertString(int i, int code, std::string_view value);
    void insertInt(int i, int code, long long value);
    // Inserts several string groups before group i, in one splice.
    void insertStrings(int i, const std::vector<std::pair<int, std::string>> &groups);

    // The bytes of one group in this record's form and style.
    std::string encodeGroup(int code, std::string_view asciiValue, long long intVal,
                            bool isInt) const;

private:
    void splice(std::uint32_t from, std::uint32_t to, std::string_view with);

    std::string m_bytes;
    Format m_fmt;
    AsciiStyle m_style;
    std::vector<Group> m_groups;
};

} // namespace host::dxf
