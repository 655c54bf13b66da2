// Reading the groups of records, shared by the model's files.
#pragma once

#include "host/dxf/drawing_impl.h"
#include "host/dxf/error_texts.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace host::dxf {

[[noreturn]] inline void raise(long number)
{
    throw acad::AcadError(number, errorDescription(number));
}

inline bool ieq(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (std::toupper(x) != std::toupper(y))
            return false;
    }
    return true;
}

// Index of the first group with code, outside 102 groups and before xdata.
inline int findMain(const std::vector<Group> &gs, std::string_view bytes, Format fmt, int code,
                    int from = 1, int to = -1)
{
    bool in102 = false;
    const int end = to < 0 ? int(gs.size()) : to;
    for (int i = from; i < end; ++i) {
        const Group &g = gs[size_t(i)];
        if (g.code >= 1000)
            return -1;
        if (g.code == 102) {
            const std::string_view v = trimmed(stringValue(bytes, g, fmt));
            in102 = !v.empty() && v.front() == '{';
            continue;
        }
        if (!in102 && g.code == code)
            return i;
    }
    return -1;
}

// One past the last group with any of codes (outside 102 groups, before
// xdata); fallback when none.
inline int afterLast(const std::vector<Group> &gs, std::string_view bytes, Format fmt,
                     std::initializer_list<int> codes, int fallback, int from = 1, int to = -1)
{
    int pos = -1;
    bool in102 = false;
    const int end = to < 0 ? int(gs.size()) : to;
    for (int i = from; i < end; ++i) {
        const Group &g = gs[size_t(i)];
        if (g.code >= 1000)
            break;
        if (g.code == 102) {
            const std::string_view v = trimmed(stringValue(bytes, g, fmt));
            in102 = !v.empty() && v.front() == '{';
            continue;
        }
        if (!in102 && std::find(codes.begin(), codes.end(), g.code) != codes.end())
            pos = i + 1;
    }
    return pos < 0 ? fallback : pos;
}

// The range of the common entity groups (8, 6, 62, ...): the AcDbEntity
// subclass, or before the first subclass marker (R12: the whole record).
inline std::pair<int, int> commonRange(const std::vector<Group> &gs, std::string_view bytes, Format fmt)
{
    int a = -1;
    int firstMarker = -1;
    int xdata = int(gs.size());
    for (int i = 1; i < int(gs.size()); ++i) {
        const Group &g = gs[size_t(i)];
        if (g.code >= 1000) {
            xdata = i;
            break;
        }
        if (g.code == 100) {
            if (firstMarker < 0)
                firstMarker = i;
            if (a < 0 && trimmed(stringValue(bytes, g, fmt)) == "AcDbEntity")
                a = i;
        }
    }
    if (a >= 0) {
        int end = xdata;
        for (int i = a + 1; i < xdata; ++i)
            if (gs[size_t(i)].code == 100) {
                end = i;
                break;
            }
        return {a + 1, end};
    }
    return {1, firstMarker >= 0 ? firstMarker : xdata};
}

// The group 8 that names an object's layer: the first one outside 102
// groups and before xdata, as the reader indexes it.
inline int layerRef(const std::vector<Group> &gs, std::string_view bytes, Format fmt)
{
    return findMain(gs, bytes, fmt, 8);
}

inline bool isTextType(std::string_view type)
{
    return ieq(type, "TEXT") || ieq(type, "MTEXT") || ieq(type, "ATTRIB") || ieq(type, "ATTDEF");
}



// Rewrites group 8 of a record (the one the reader took: see layerRef).
inline void rewriteLayerRef(Drawing::Impl &d, EntityId e, const std::string &encoded)
{
    const std::int32_t r = d.ents[size_t(e)].rec;
    RecordEditor ed = d.editor(r);
    const int i = layerRef(ed.groups(), ed.bytes(), d.fmt);
    if (i < 0)
        return;
    ed.setString(i, encoded);
    d.commit(r, ed);
}

// Frozen-layer lists of a VIEWPORT: R12 xdata names (1003 in the ACAD
// application data).  Calls edit(index of the group, decoded name) for each.
template <typename F>
inline void forEachXdataLayer(const Drawing::Impl &d, const RecordEditor &ed, F edit)
{
    bool acad = false;
    for (int i = 0; i < int(ed.groups().size()); ++i) {
        const Group &g = ed.groups()[size_t(i)];
        if (g.code == 1001)
            acad = trimmed(stringValue(ed.bytes(), g, d.fmt)) == "ACAD";
        else if (acad && g.code == 1003)
            edit(i, d.decode(stringValue(ed.bytes(), g, d.fmt)));
    }
}



struct Parsed {
    std::string_view bytes;
    std::vector<Group> gs;
};

inline Parsed parseEntity(const Drawing::Impl &d, EntityId e)
{
    Parsed p;
    p.bytes = d.recBytes(d.ent(e).rec);
    // Views ask for one object's geometry, colour and linetype in a row:
    // the groups of the record scanned last are kept, found again by its
    // bytes (so whatever changed a record is seen).
    struct Last {
        std::string bytes;
        Format fmt = Format::Ascii;
        std::vector<Group> gs;
    };
    thread_local Last last;
    if (!last.bytes.empty() && last.fmt == d.fmt && p.bytes == last.bytes) {
        p.gs = last.gs;
        return p;
    }
    scanGroups(p.bytes, d.fmt, p.gs);
    last.bytes.assign(p.bytes);
    last.fmt = d.fmt;
    last.gs = p.gs;
    return p;
}

inline std::string_view typeOf(const Drawing::Impl &d, const Parsed &p)
{
    if (p.gs.empty())
        return {};
    return trimmed(stringValue(p.bytes, p.gs[0], d.fmt));
}

} // namespace host::dxf
