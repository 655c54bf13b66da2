/*
 * Splits a serialized record into typed groups and edits it in place. scanGroups turns ASCII,
 * binary or one-byte-code records into Group offset ranges: group start, value start and end, and
 * next group start. The value readers decode a group by its code's ValueType, and the parse
 * helpers read ASCII text. RecordEditor owns one record's bytes and group list; each edit replaces
 * bytes and rescans, so group indexes and offsets taken before an edit are stale after it.
 * Encoding mirrors scanning, so rewritten groups read back the same way.
 */
#include "host/dxf/groups.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <bit>
#include <cstring>
#include <climits>
#include <stdexcept>

namespace host::dxf {

const std::string_view kBinarySentinel("AutoCAD Binary DXF\r\n\x1a\0", 22);

// The type comes only from the group code, and codes outside the listed ranges are strings. For
// example, 62 gives Int16, 90 Int32, 10 Double, 290 Bool, 310 Chunk and 330 String.
ValueType valueType(int code)
{
    if (code >= 290 && code <= 299)
        return ValueType::Bool;
    if ((code >= 310 && code <= 319) || code == 1004)
        return ValueType::Chunk;
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289)
        || (code >= 370 && code <= 389) || (code >= 400 && code <= 409)
        || (code >= 1060 && code <= 1070))
        return ValueType::Int16;
    if ((code >= 90 && code <= 99) || (code >= 420 && code <= 429) || (code >= 440 && code <= 459)
        || code == 1071)
        return ValueType::Int32;
    if (code >= 160 && code <= 169)
        return ValueType::Int64;
    if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239)
        || (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
        return ValueType::Double;
    return ValueType::String;
}

namespace {

// memcpy instead of a pointer cast reads from any offset, so values at odd byte positions in the
// record can be read.
template <typename T>
T readLE(const char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v; // the build platform is little-endian, as binary DXF is
}

// Strips spaces and tabs at both ends and a trailing '\r', so "  62\r" becomes "62".
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Returns how many bytes the value at p occupies and sets *ok to whether avail holds all of them.
// A chunk is one length byte plus that many bytes, so a first byte of 3 gives 4. A string runs up
// to and including its NUL, and with no NUL within avail it fails.
size_t binaryValueSize(int code, const char *p, size_t avail, bool *ok)
{
    *ok = true;
    switch (valueType(code)) {
    case ValueType::Double:
    case ValueType::Int64:
        *ok = avail >= 8;
        return 8;
    case ValueType::Int32:
        *ok = avail >= 4;
        return 4;
    case ValueType::Int16:
        *ok = avail >= 2;
        return 2;
    case ValueType::Bool:
        *ok = avail >= 1;
        return 1;
    case ValueType::Chunk:
        if (avail < 1) {
            *ok = false;
            return 0;
        }
        *ok = avail >= 1 + size_t(static_cast<unsigned char>(p[0]));
        return 1 + size_t(static_cast<unsigned char>(p[0]));
    case ValueType::String: {
        const void *nul = std::memchr(p, 0, avail);
        if (!nul) {
            *ok = false;
            return 0;
        }
        return size_t(static_cast<const char *>(nul) - p) + 1;
    }
    }
    return 0;
}

} // namespace

// Fills out with the record's groups in order. On a truncated or malformed group the scan stops
// and keeps only the groups before it, so a broken record yields fewer groups rather than an
// error.
void scanGroups(std::string_view rec, Format fmt, std::vector<Group> &out)
{
    out.clear();
    const char *base = rec.data();
    const size_t n = rec.size();
    size_t pos = 0;
    if (fmt == Format::Ascii) {
        // About one group in ten bytes; filled by index, cut to size at the
        // end however the loop ends.
        out.resize(n / 10 + 4);
        size_t k = 0;
        // Cut shrinks out to the k groups actually filled when the function returns by any path,
        // including the early returns below.
        struct Cut {
            std::vector<Group> &v;
            const size_t &k;
            ~Cut() { v.resize(k); }
        } cut{out, k};
        while (pos < n) {
            Group g;
            g.begin = std::uint32_t(pos);
            const char *nl = nullptr;
            const int quick = quickGroupCode(base + pos, base + n, nl);
            // A non-negative result means quickGroupCode read the code itself, and the lines below
            // then rely on nl pointing at the end of the code line.
            if (quick >= 0) {
                g.code = quick;
            } else {
                nl = static_cast<const char *>(std::memchr(base + pos, '\n', n - pos));
                if (!nl)
                    return;
                const auto codeOpt = parseInt(std::string_view(base + pos, size_t(nl - base) - pos));
                if (!codeOpt)
                    return;
                g.code = int(*codeOpt);
            }
            pos = size_t(nl - base) + 1;
            g.valBegin = std::uint32_t(pos);
            const char *nl2 = findNewline(base + pos, base + n);
            size_t lineEnd = nl2 ? size_t(nl2 - base) : n;
            size_t valEnd = lineEnd;
            // valEnd drops the '\r' of a CRLF line, so "LINE\r\n" gives the value "LINE", while
            // end still covers both line-end bytes.
            if (valEnd > pos && base[valEnd - 1] == '\r')
                --valEnd;
            g.valEnd = std::uint32_t(valEnd);
            // A last value line with no newline runs to the end of the record.
            pos = nl2 ? lineEnd + 1 : n;
            g.end = std::uint32_t(pos);
            // Growing to twice plus 8 keeps appends cheap when the record is denser than the
            // estimate.
            if (k == out.size())
                out.resize(2 * k + 8);
            out[k++] = g;
        }
        return;
    }
    // Binary groups carry a 2-byte little-endian code. The other format has a one-byte code in
    // which byte 255 escapes to a following 2-byte code, so bytes FF 4A 01 give code 330.
    while (pos < n) {
        Group g;
        g.begin = std::uint32_t(pos);
        if (fmt == Format::Binary) {
            if (n - pos < 2)
                return;
            g.code = readLE<std::int16_t>(base + pos);
            pos += 2;
        } else {
            const unsigned char c = static_cast<unsigned char>(base[pos]);
            if (c == 255) {
                if (n - pos < 3)
                    return;
                g.code = readLE<std::int16_t>(base + pos + 1);
                pos += 3;
            } else {
                g.code = c;
                pos += 1;
            }
        }
        bool ok = false;
        const size_t sz = binaryValueSize(g.code, base + pos, n - pos, &ok);
        if (!ok)
            return;
        const ValueType t = valueType(g.code);
        // For a chunk, the value range skips the length byte. For a string, it stops before the
        // NUL, so "AB\0" spans two value bytes while end lies after the NUL.
        g.valBegin = std::uint32_t(t == ValueType::Chunk ? pos + 1 : pos);
        g.valEnd = std::uint32_t(t == ValueType::String ? pos + sz - 1 : pos + sz);
        pos += sz;
        g.end = std::uint32_t(pos);
        out.push_back(g);
    }
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Returns the raw value bytes. For binary numeric groups these are the encoded bytes, not decimal
// text.
std::string_view stringValue(std::string_view rec, const Group &g, Format)
{
    return rec.substr(g.valBegin, g.valEnd - g.valBegin);
}

std::optional<long long> intValue(std::string_view rec, const Group &g, Format fmt)
{
    // ASCII values are always parsed as text, whatever the code's type; binary values are read at
    // the width of the code's type.
    if (fmt == Format::Ascii)
        return parseInt(rec.substr(g.valBegin, g.valEnd - g.valBegin));
    const char *p = rec.data() + g.valBegin;
    switch (valueType(g.code)) {
    case ValueType::Int16:
        return readLE<std::int16_t>(p);
    case ValueType::Int32:
        return readLE<std::int32_t>(p);
    case ValueType::Int64:
        return readLE<std::int64_t>(p);
    case ValueType::Bool:
        return static_cast<unsigned char>(*p);
    case ValueType::Double: {
        // Only what long long can hold: [-2^63, 2^63).
        const double v = readLE<double>(p);
        // The comparison is also false for NaN, so NaN and infinities return nullopt instead of
        // reaching the cast. -2^63 is exact in a double, and 2^63 is excluded.
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
            return std::nullopt;
        return static_cast<long long>(v);
    }
    case ValueType::String:
        return parseInt(rec.substr(g.valBegin, g.valEnd - g.valBegin));
    case ValueType::Chunk:
        return std::nullopt;
    }
    return std::nullopt;
}

// Returns fallback when v is empty, outside [lo, hi] or outside int. For example, 300 with lo 0
// and hi 255 gives fallback.
int intIn(std::optional<long long> v, long long lo, long long hi, int fallback)
{
    if (!v || *v < lo || *v > hi || *v < INT_MIN || *v > INT_MAX)
        return fallback;
    return int(*v);
}

// Binary doubles that are NaN or infinite read as missing. Integer and Bool groups convert through
// intValue, so an Int16 value of 7 reads as 7.0.
std::optional<double> realValue(std::string_view rec, const Group &g, Format fmt)
{
    if (fmt == Format::Ascii)
        return parseReal(rec.substr(g.valBegin, g.valEnd - g.valBegin));
    const char *p = rec.data() + g.valBegin;
    switch (valueType(g.code)) {
    case ValueType::Double: {
        const double v = readLE<double>(p);
        if (!std::isfinite(v))
            return std::nullopt;
        return v;
    }
    case ValueType::String:
        return parseReal(rec.substr(g.valBegin, g.valEnd - g.valBegin));
    case ValueType::Chunk:
        return std::nullopt;
    default:
        if (auto v = intValue(rec, g, fmt))
            return double(*v);
        return std::nullopt;
    }
}

// Renders any group as text. ASCII and string values come out verbatim, and binary doubles as the
// shortest text that reads back the same value. Chunks come out as uppercase hex, and integers in
// decimal, with an unreadable integer shown as "0".
std::string valueText(std::string_view rec, const Group &g, Format fmt)
{
    if (fmt == Format::Ascii)
        return std::string(rec.substr(g.valBegin, g.valEnd - g.valBegin));
    switch (valueType(g.code)) {
    case ValueType::String:
        return std::string(rec.substr(g.valBegin, g.valEnd - g.valBegin));
    case ValueType::Double: {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, readLE<double>(rec.data() + g.valBegin));
        return std::string(buf, r.ptr);
    }
    case ValueType::Chunk: {
        // Two hex digits per byte, high nibble first, so bytes 1F A0 give "1FA0".
        static const char hex[] = "0123456789ABCDEF";
        std::string s;
        for (size_t i = g.valBegin; i < g.valEnd; ++i) {
            const unsigned char c = static_cast<unsigned char>(rec[i]);
            s += hex[c >> 4];
            s += hex[c & 15];
        }
        return s;
    }
    default:
        return std::to_string(intValue(rec, g, fmt).value_or(0));
    }
}

// from_chars rejects a leading '+', so it is removed here after trimming. The whole text must be
// consumed: "+12 " gives 12, but "12a", "" or a value beyond long long give nullopt.
std::optional<long long> parseInt(std::string_view text)
{
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> parseReal(std::string_view text)
{
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars accepts "inf" and "nan", and the isfinite test turns these away.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Reads up to 16 hex digits, which is all a uint64 can hold, with no prefix. "1F" gives 31, while
// "0x1F" fails because parsing stops at 'x'.
std::optional<std::uint64_t> parseHandle(std::string_view text)
{
    text = trim(text);
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

// Uppercase hex without leading zeros, the form parseHandle reads back; 255 gives "FF".
std::string formatHandle(std::uint64_t handle)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(handle));
    return buf;
}

// ---- RecordEditor --------------------------------------------------------

RecordEditor::RecordEditor(std::string bytes, Format fmt, AsciiStyle style)
    : m_bytes(std::move(bytes)), m_fmt(fmt), m_style(style)
{
    // Scans once so m_groups matches m_bytes from the start.
    scanGroups(m_bytes, m_fmt, m_groups);
    // New integers look like the record's own.
    if (m_fmt == Format::Ascii)
        for (const Group &g : m_groups) {
            const ValueType t = valueType(g.code);
            if (t == ValueType::Int16 || t == ValueType::Bool) {
                // padInts follows the first Int16 or Bool group: a value that starts with a space,
                // such as "     0", turns padding on, and one without a space turns it off. With
                // no such group, the style passed in stays.
                m_style.padInts = g.valEnd > g.valBegin && m_bytes[g.valBegin] == ' ';
                break;
            }
        }
}

// Returns the index of the first group at or after from whose code matches, or -1 if none does.
int RecordEditor::find(int code, int from) const
{
    for (int i = from; i < int(m_groups.size()); ++i)
        if (m_groups[size_t(i)].code == code)
            return i;
    return -1;
}

// Replaces bytes [from, to) and rescans the whole record. Callers therefore copy the Group they
// need before calling, as the setters below do.
void RecordEditor::splice(std::uint32_t from, std::uint32_t to, std::string_view with)
{
    m_bytes.replace(from, to - from, with);
    scanGroups(m_bytes, m_fmt, m_groups);
}

namespace {

// Appends n bytes in host byte order, which readLE also assumes.
void appendLE(std::string &out, const void *p, size_t n)
{
    out.append(static_cast<const char *>(p), n);
}

// Encodes only the value bytes of a binary group. When isInt is false, the text is parsed, and
// unparsable text gives 0; integers are narrowed to the field width by cast. A chunk gets a length
// byte followed by at most 255 bytes of text.
std::string binaryValue(int code, std::string_view text, long long intVal, bool isInt)
{
    std::string out;
    switch (valueType(code)) {
    case ValueType::String:
        out.append(text);
        out += '\0';
        break;
    case ValueType::Int16: {
        const std::int16_t v = std::int16_t(isInt ? intVal : parseInt(text).value_or(0));
        appendLE(out, &v, 2);
        break;
    }
    case ValueType::Int32: {
        const std::int32_t v = std::int32_t(isInt ? intVal : parseInt(text).value_or(0));
        appendLE(out, &v, 4);
        break;
    }
    case ValueType::Int64: {
        const std::int64_t v = std::int64_t(isInt ? intVal : parseInt(text).value_or(0));
        appendLE(out, &v, 8);
        break;
    }
    case ValueType::Bool:
        out += char(isInt ? intVal : parseInt(text).value_or(0));
        break;
    case ValueType::Double: {
        const double v = isInt ? double(intVal) : parseReal(text).value_or(0);
        appendLE(out, &v, 8);
        break;
    }
    case ValueType::Chunk:
        out += char(std::min<size_t>(text.size(), 255));
        out.append(text.substr(0, 255));
        break;
    }
    return out;
}

} // namespace

// Produces a complete group, code and value, in the record's format and style. With padCodes,
// ASCII codes are right-aligned to width 3, so 8 becomes "  8". With padInts, an Int16 or Bool
// value is right-aligned to 6 and an Int32 to 9, so 7 becomes "     7".
std::string RecordEditor::encodeGroup(int code, std::string_view asciiValue, long long intVal,
                                      bool isInt) const
{
    std::string out;
    if (m_fmt == Format::Ascii) {
        char buf[32];
        std::snprintf(buf, sizeof buf, m_style.padCodes ? "%3d" : "%d", code);
        out += buf;
        out += m_style.crlf ? "\r\n" : "\n";
        if (isInt) {
            const ValueType t = valueType(code);
            int width = 0;
            if (m_style.padInts)
                width = (t == ValueType::Int16 || t == ValueType::Bool) ? 6
                        : t == ValueType::Int32                         ? 9
                                                                        : 0;
            std::snprintf(buf, sizeof buf, "%*lld", width, intVal);
            out += buf;
        } else {
            out += asciiValue;
        }
        out += m_style.crlf ? "\r\n" : "\n";
        return out;
    }
    if (m_fmt == Format::Binary) {
        const std::int16_t c = std::int16_t(code);
        appendLE(out, &c, 2);
    } else if (code >= 255) {
        out += char(255);
        const std::int16_t c = std::int16_t(code);
        appendLE(out, &c, 2);
    } else {
        out += char(code);
    }
    out += binaryValue(code, asciiValue, intVal, isInt);
    return out;
}

// i must index an existing group, and a group of non-string type throws logic_error. ASCII
// replaces only the value bytes and keeps the line ending; binary rewrites the value and its NUL.
void RecordEditor::setString(int i, std::string_view value)
{
    const Group g = m_groups[size_t(i)];
    if (valueType(g.code) != ValueType::String)
        throw std::logic_error("a string written into a group of another type");
    if (m_fmt == Format::Ascii) {
        splice(g.valBegin, g.valEnd, value);
    } else {
        std::string v(value);
        v += '\0';
        splice(g.valBegin, g.end, v);
    }
}

void RecordEditor::setInt(int i, long long value)
{
    const Group g = m_groups[size_t(i)];
    const ValueType t = valueType(g.code);
    if (t != ValueType::Int16 && t != ValueType::Int32 && t != ValueType::Int64 && t != ValueType::Bool)
        throw std::logic_error("an integer written into a group of another type");
    if (m_fmt == Format::Ascii) {
        // A padded value keeps its width, however wide it was.
        const std::string_view old(m_bytes.data() + g.valBegin, g.valEnd - g.valBegin);
        std::string text = std::to_string(value);
        // For example, an old value "    12" and a new value 7 give "     7". A longer value such
        // as 1234567 is written unpadded and widens the field.
        if (!old.empty() && old.front() == ' ' && text.size() < old.size())
            text.insert(0, old.size() - text.size(), ' ');
        splice(g.valBegin, g.valEnd, text);
    } else {
        // Binary rewrites only the fixed-width value bytes; the code bytes before valBegin stay.
        splice(g.valBegin, g.end, binaryValue(g.code, {}, value, true));
    }
}

// Replaces the whole group at i, code included, so the new code may differ from the old one.
void RecordEditor::replaceString(int i, int code, std::string_view value)
{
    const Group g = m_groups[size_t(i)];
    splice(g.begin, g.end, encodeGroup(code, value, 0, false));
}

// After the rescan, later groups shift down by one index.
void RecordEditor::remove(int i)
{
    const Group g = m_groups[size_t(i)];
    splice(g.begin, g.end, {});
}

// Takes indexes by value so it can sort and deduplicate them, turning {3, 1, 3} into {1, 3}, and
// out-of-range ones are skipped. All groups go in one copy pass and one rescan, so every index
// refers to the groups as they were before any removal.
void RecordEditor::removeAll(std::vector<int> indexes)
{
    if (indexes.empty())
        return;
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    std::string out;
    out.reserve(m_bytes.size());
    std::uint32_t kept = 0; // bytes before this are copied or dropped
    for (int i : indexes) {
        if (i < 0 || size_t(i) >= m_groups.size())
            continue;
        const Group &g = m_groups[size_t(i)];
        // Copies the bytes between the previous removed group and this one, then skips this
        // group's bytes.
        out.append(m_bytes, kept, g.begin - kept);
        kept = g.end;
    }
    out.append(m_bytes, kept, std::string::npos);
    m_bytes = std::move(out);
    scanGroups(m_bytes, m_fmt, m_groups);
}

// The new group goes before group i and takes index i. An i at or past the group count appends at
// the end.
void RecordEditor::insertString(int i, int code, std::string_view value)
{
    const std::uint32_t at = i < int(m_groups.size()) ? m_groups[size_t(i)].begin
                                                      : std::uint32_t(m_bytes.size());
    splice(at, at, encodeGroup(code, value, 0, false));
}

// Encodes all groups first and splices once, so the record is rescanned once and the groups keep
// their given order from index i.
void RecordEditor::insertStrings(int i, const std::vector<std::pair<int, std::string>> &groups)
{
    const std::uint32_t at = i < int(m_groups.size()) ? m_groups[size_t(i)].begin
                                                      : std::uint32_t(m_bytes.size());
    std::string bytes;
    for (const auto &[code, value] : groups)
        bytes += encodeGroup(code, value, 0, false);
    splice(at, at, bytes);
}

// Writes value as an integer of the code's type; in ASCII it is padded as encodeGroup sets out.
void RecordEditor::insertInt(int i, int code, long long value)
{
    const std::uint32_t at = i < int(m_groups.size()) ? m_groups[size_t(i)].begin
                                                      : std::uint32_t(m_bytes.size());
    splice(at, at, encodeGroup(code, {}, value, true));
}

} // namespace host::dxf
