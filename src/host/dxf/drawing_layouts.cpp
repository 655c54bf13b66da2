// Layouts, their viewports and the block definitions.
#include "host/dxf/drawing_impl.h"
#include "host/dxf/model_helpers.h"
#include "host/dxf/undo_log.h"
#include "host/dxf/error_texts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace host {

using namespace dxf;

// Returns the layout list that layoutEntities and viewports index into. Model space always comes
// first at index 0, followed by the paper layouts read from the layout records and sorted by tab
// order. If no paper layout survives the filters, a single "Layout1" on "*Paper_Space" with tab
// order 1 is added, so the list always has at least two entries.
std::vector<LayoutInfo> Drawing::layouts() const
{
    std::vector<LayoutInfo> out;
    out.push_back(LayoutInfo{QStringLiteral("Model"), 0, QStringLiteral("*Model_Space"), true});
    std::vector<LayoutInfo> paper;
    for (std::int32_t r : d->layoutRecs) {
        const std::string_view b = d->recBytes(r);
        std::vector<Group> gs;
        scanGroups(b, d->fmt, gs);
        // start points just past the last "AcDbLayout" subclass marker in the record, so fields
        // are read from that subclass only; a record without the marker is skipped.
        int start = -1;
        for (int i = 0; i < int(gs.size()); ++i)
            if (gs[size_t(i)].code == 100 && trimmed(stringValue(b, gs[size_t(i)], d->fmt)) == "AcDbLayout")
                start = i + 1;
        if (start < 0)
            continue;
        LayoutInfo l;
        std::uint64_t block = 0;
        for (int i = start; i < int(gs.size()); ++i) {
            const Group &g = gs[size_t(i)];
            // Reading stops at the next subclass marker or at extended data (codes 1000 and up),
            // so codes 1, 71 or 330 found there are not taken as layout fields.
            if (g.code == 100 || g.code >= 1000)
                break;
            if (g.code == 1)
                l.name = d->decode(stringValue(b, g, d->fmt));
            else if (g.code == 71)
                l.tabOrder = intIn(intValue(b, g, d->fmt), INT_MIN, INT_MAX, 0);
            else if (g.code == 330)
                block = parseHandle(stringValue(b, g, d->fmt)).value_or(0);
        }
        // If the handle is not among the block records, blockName stays empty.
        auto it = d->blockRecordNames.find(block);
        if (it != d->blockRecordNames.end())
            l.blockName = it->second;
        // Model space is already entry 0, so its layout record is skipped, matched by block name
        // or, when no block resolved, by the layout name "Model".
        if (l.blockName.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0)
            continue;
        if (l.blockName.isEmpty() && l.name.compare(QLatin1String("Model"), Qt::CaseInsensitive) == 0)
            continue;
        paper.push_back(l);
    }
    // stable_sort keeps record order among equal tab orders: tabs 2, 1, 1 from records A, B, C
    // give B, C, A.
    std::stable_sort(paper.begin(), paper.end(),
                     [](const LayoutInfo &a, const LayoutInfo &b) { return a.tabOrder < b.tabOrder; });
    if (paper.empty())
        paper.push_back(LayoutInfo{QStringLiteral("Layout1"), 1, QStringLiteral("*Paper_Space"), false});
    out.insert(out.end(), paper.begin(), paper.end());
    return out;
}

namespace {

bool sameBlock(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Raises InvalidIndex for an index outside layouts(). For model space and the layout on
// "*Paper_Space", this takes top-level, non-block objects from the entities section whose EntPaper
// flag matches the layout. It then adds the top-level objects of the block named after the layout,
// and returns everything sorted by id.
std::vector<EntityId> Drawing::layoutEntities(int layout) const
{
    const std::vector<LayoutInfo> all = layouts();
    if (layout < 0 || size_t(layout) >= all.size())
        raise(acad::err::InvalidIndex);
    const LayoutInfo &l = all[size_t(layout)];
    std::vector<EntityId> out;
    // Only the layout on "*Paper_Space" draws paper objects from the section; any other paper
    // layout gets only its block's objects.
    const bool activePaper = !l.isModel && sameBlock(l.blockName, QStringLiteral("*Paper_Space"));
    // (Model space holds most objects: room for all of them, not copied as
    // it fills.)
    if (l.isModel)
        out.reserve(d->ents.size());
    if (l.isModel || activePaper)
        for (size_t e = 0; e < d->ents.size(); ++e) {
            const Ent &x = d->ents[e];
            // The mask test requires EntTop to be set and EntInBlock to be clear: flags
            // EntTop|EntInBlock fail, EntTop alone passes.
            if ((x.flags & (EntTop | EntInBlock)) == EntTop && bool(x.flags & EntPaper) == activePaper)
                out.push_back(EntityId(e));
        }
    // The block is found by its case-folded name, so the lookup ignores case, just as sameBlock
    // does.
    auto it = d->blockByFolded.find(l.blockName.toCaseFolded());
    if (it != d->blockByFolded.end())
        for (EntityId e : d->blocks[size_t(it->second)].ents)
            if (d->ents[size_t(e)].flags & EntTop)
                out.push_back(e);
    // The section's objects come in order; only a block's may not.
    if (!std::is_sorted(out.begin(), out.end()))
        std::sort(out.begin(), out.end());
    return out;
}

// Model space has no viewports, so it returns an empty list. For a paper layout, every top-level
// viewport object whose owning block matches the layout's block is parsed. Its frozen layers are
// gathered from two sources: 331/341 layer handles and 1003 layer names inside "ACAD" extended
// data.
std::vector<ViewportInfo> Drawing::viewports(int layout) const
{
    const std::vector<LayoutInfo> all = layouts();
    if (layout < 0 || size_t(layout) >= all.size())
        raise(acad::err::InvalidIndex);
    const LayoutInfo &l = all[size_t(layout)];
    std::vector<ViewportInfo> out;
    if (l.isModel)
        return out;
    for (EntityId v : d->viewportEnts) {
        const Ent &x = d->ents[size_t(v)];
        if (!(x.flags & EntTop) || !sameBlock(entityBlock(v), l.blockName))
            continue;
        const Parsed p = parseEntity(*d, v);
        ViewportInfo vi;
        vi.entity = v;
        bool acad = false;
        for (const Group &g : p.gs) {
            auto real = [&] { return realValue(p.bytes, g, d->fmt).value_or(0); };
            // Each 1001 group starts a new application's extended data, so acad is true only while
            // reading the "ACAD" part.
            if (g.code == 1001) {
                acad = trimmed(stringValue(p.bytes, g, d->fmt)) == "ACAD";
                continue;
            }
            if (g.code >= 1000) {
                if (acad && g.code == 1003) {
                    // Names that findLayer does not know are dropped.
                    const LayerId id = findLayer(d->decode(stringValue(p.bytes, g, d->fmt)));
                    if (id != NoLayer)
                        vi.frozenLayers.push_back(id);
                }
                continue;
            }
            switch (g.code) {
            case 10: vi.center.x = real(); break;
            case 20: vi.center.y = real(); break;
            case 30: vi.center.z = real(); break;
            case 40: vi.width = real(); break;
            case 41: vi.height = real(); break;
            case 12: vi.viewCenter.x = real(); break;
            case 22: vi.viewCenter.y = real(); break;
            case 45: vi.viewHeight = real(); break;
            // A missing or unreadable value counts as 1, so the viewport is on; any nonzero value
            // also means on.
            case 68: vi.on = intValue(p.bytes, g, d->fmt).value_or(1) != 0; break;
            case 69: vi.id = intIn(intValue(p.bytes, g, d->fmt), INT_MIN, INT_MAX, 0); break;
            case 331:
            case 341: {
                const auto h = parseHandle(stringValue(p.bytes, g, d->fmt));
                const QHash<std::uint64_t, LayerId> &handles = d->layerHandles();
                // A handle is kept only if it parses, is in layerHandles and the layer it maps to
                // still exists.
                const auto it = h ? handles.constFind(*h) : handles.cend();
                if (it != handles.cend() && layerExists(it.value()))
                    vi.frozenLayers.push_back(it.value());
                break;
            }
            default: break;
            }
        }
        out.push_back(vi);
    }
    return out;
}

// Runs as one undo step. It edits the viewport record so the layer is listed as frozen or not.
// Freezing adds one entry only if none names the layer yet. Thawing removes every entry that names
// it, whether a handle or an extended-data name.
void Drawing::setViewportLayerFrozen(EntityId viewport, LayerId layer, bool frozen)
{
    UndoScope step(*d);
    d->ent(viewport);
    const Slot &s = d->slot(layer);
    const std::int32_t r = d->ents[size_t(viewport)].rec;
    RecordEditor ed = d->editor(r);
    const auto &gs = ed.groups();
    // The record's first group must name the type "VIEWPORT"; otherwise InvalidInput is raised.
    if (gs.empty() || !ieq(trimmed(stringValue(ed.bytes(), gs[0], d->fmt)), "VIEWPORT"))
        raise(acad::err::InvalidInput);
    // Entries naming the layer now: handles and xdata names.
    std::vector<int> hits;
    // With no extended data, firstXdata stays at the group count and the brace scan below does
    // nothing. lastHandle is the last 331/341 group, and statusFlags is the first 90 group.
    int lastHandle = -1, firstXdata = int(gs.size()), statusFlags = -1;
    for (int i = 0; i < int(gs.size()); ++i) {
        const Group &g = gs[size_t(i)];
        if (g.code >= 1000) {
            firstXdata = i;
            break;
        }
        if (g.code == 331 || g.code == 341) {
            lastHandle = i;
            // Handles are compared only when the layer has a nonzero handle.
            if (s.handle && parseHandle(stringValue(ed.bytes(), g, d->fmt)) == s.handle)
                hits.push_back(i);
        } else if (g.code == 90 && statusFlags < 0) {
            statusFlags = i;
        }
    }
    int innerEnd = -1; // the "1002 }" closing the frozen-layer list
    {
        bool acad = false;
        int depth = 0;
        // depth counts the "{" groups within the "ACAD" data and resets at each 1001. The
        // post-decrement matches a "}" found at depth 2, so for "{", "{", names, "}", the inner
        // "}" is taken, and only the first such one.
        for (int i = firstXdata; i < int(gs.size()); ++i) {
            const Group &g = gs[size_t(i)];
            if (g.code == 1001) {
                acad = trimmed(stringValue(ed.bytes(), g, d->fmt)) == "ACAD";
                depth = 0;
                continue;
            }
            if (!acad)
                continue;
            if (g.code == 1002) {
                const std::string_view v = trimmed(stringValue(ed.bytes(), g, d->fmt));
                if (v == "{")
                    ++depth;
                else if (v == "}" && depth-- == 2 && innerEnd < 0)
                    innerEnd = i;
            } else if (g.code == 1003 && d->layerNamed(d->decode(stringValue(ed.bytes(), g, d->fmt))) == layer) {
                hits.push_back(i);
            }
        }
    }
    if (frozen) {
        if (!hits.empty())
            return;
        // R2000-plus files with a layer handle get a 331 group placed after the last handle, or
        // else before the first 90 group, or else before the extended data. Other files get the
        // layer name added to the "ACAD" list, just before its closing brace.
        if (d->isR2000Plus() && s.handle) {
            const int at = lastHandle >= 0 ? lastHandle + 1
                           : statusFlags >= 0 ? statusFlags
                                              : firstXdata;
            ed.insertString(at, 331, formatHandle(s.handle));
        } else {
            // With no inner brace list there is nowhere to write the name, so InvalidInput is
            // raised.
            if (innerEnd < 0)
                raise(acad::err::InvalidInput);
            ed.insertString(innerEnd, 1003, d->encode(s.name));
        }
    } else {
        if (hits.empty())
            return;
        ed.removeAll(std::move(hits));
    }
    // Only reached when the record actually changed, since both no-op cases return earlier.
    d->commit(r, ed);
}

// Returns the block's objects without its sub-objects (EntSub). An unknown name gives an empty
// list.
std::vector<EntityId> Drawing::blockEntities(const QString &blockName) const
{
    std::vector<EntityId> out;
    auto it = d->blockByFolded.find(blockName.toCaseFolded());
    if (it == d->blockByFolded.end())
        return out;
    for (EntityId e : d->blocks[size_t(it->second)].ents)
        if (!(d->ents[size_t(e)].flags & EntSub))
            out.push_back(e);
    return out;
}

// Reads the 10/20/30 values from the block record, before any extended data. An unknown block
// returns the default Point, a missing code leaves that coordinate at the Point's default, and an
// unreadable value gives 0.
Point Drawing::blockBasePoint(const QString &blockName) const
{
    Point pt;
    auto it = d->blockByFolded.find(blockName.toCaseFolded());
    if (it == d->blockByFolded.end())
        return pt;
    const std::string_view b = d->recBytes(d->blocks[size_t(it->second)].rec);
    std::vector<Group> gs;
    scanGroups(b, d->fmt, gs);
    for (const Group &g : gs) {
        if (g.code >= 1000)
            break;
        if (g.code == 10) pt.x = realValue(b, g, d->fmt).value_or(0);
        else if (g.code == 20) pt.y = realValue(b, g, d->fmt).value_or(0);
        else if (g.code == 30) pt.z = realValue(b, g, d->fmt).value_or(0);
    }
    return pt;
}

} // namespace host
