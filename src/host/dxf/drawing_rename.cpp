// Renaming a layer: its record and every reference by name (objects,
// $CLAYER, viewport xdata).
#include "host/dxf/drawing_impl.h"
#include "host/dxf/model_helpers.h"
#include "host/dxf/undo_log.h"
#include "host/dxf/error_texts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace host {

using namespace dxf;

namespace {

// The type of a record (its group 0), as written.
std::string_view typeOf(const Drawing::Impl &d, std::int32_t r, std::vector<Group> &gs)
{
    const std::string_view bytes = d.recBytes(r);
    scanGroups(bytes, d.fmt, gs);
    return gs.empty() ? std::string_view() : trimmed(stringValue(bytes, gs[0], d.fmt));
}

} // namespace

void Drawing::Impl::dropLayerIndexes()
{
    std::vector<Group> gs, other;
    for (const std::int32_t r : layerIndexRecs) {
        if (recs[size_t(r)].deleted)
            continue;
        const std::string_view bytes = recBytes(r);
        scanGroups(bytes, fmt, gs);
        std::optional<std::uint64_t> handle;
        std::vector<std::uint64_t> owners, buffers;
        bool common = true; // before the first subclass marker
        for (const Group &g : gs) {
            if (g.code == 100) {
                common = false;
                continue;
            }
            const std::optional<std::uint64_t> h = parseHandle(stringValue(bytes, g, fmt));
            if (!h)
                continue;
            if (common && g.code == 5)
                handle = h;
            else if (common && g.code == 330)
                owners.push_back(*h); // the owning dictionary
            else if (!common && g.code == 360)
                buffers.push_back(*h); // a buffer of one layer's objects
        }
        // The buffers it owns go with it.
        for (const std::uint64_t b : buffers) {
            const auto it = objByHandle.find(b);
            if (it == objByHandle.end() || recs[size_t(it->second)].deleted
                || !ieq(typeOf(*this, it->second, other), "IDBUFFER"))
                continue;
            undo->record(it->second);
            recs[size_t(it->second)].deleted = true;
        }
        // Its owner's entry ("3 name" and the pointer to it).
        for (const std::uint64_t o : owners) {
            const auto it = objByHandle.find(o);
            if (!handle || it == objByHandle.end() || recs[size_t(it->second)].deleted)
                continue;
            const std::string_view type = typeOf(*this, it->second, other);
            if (!ieq(type, "DICTIONARY") && !ieq(type, "ACDBDICTIONARYWDFLT"))
                continue;
            RecordEditor ed = editor(it->second);
            std::vector<int> drop;
            int name = -1;
            for (int i = 0; i < int(ed.groups().size()); ++i) {
                const Group &g = ed.groups()[size_t(i)];
                if (g.code == 3) {
                    name = i;
                } else if ((g.code == 350 || g.code == 360)
                           && parseHandle(stringValue(ed.bytes(), g, fmt)) == handle) {
                    if (name >= 0)
                        drop.push_back(name);
                    drop.push_back(i);
                    name = -1;
                }
            }
            if (drop.empty())
                continue;
            ed.removeAll(std::move(drop));
            commit(it->second, ed);
        }
        undo->record(r);
        recs[size_t(r)].deleted = true;
        dirty = true;
    }
}

void Drawing::setLayerName(LayerId layer, const QString &name)
{
    UndoScope step(*d);
    d->slot(layer);
    if (!isValidLayerName(name))
        raise(acad::err::InvalidInput);
    if (d->layerSlots[size_t(layer)].name == name)
        return;
    const QString oldFolded = d->layerSlots[size_t(layer)].folded();
    if (oldFolded == QLatin1String("0") || layerIsXref(layer))
        raise(acad::err::InvalidInput);
    // A name another layer has, in any letter case, is taken; so is a new
    // letter case of the own name while a twin has that name too.
    const QString newFolded = name.toCaseFolded();
    if (const LayerId holder = d->byFolded.find(newFolded);
        (holder != NoLayer && holder != layer) || (holder == layer && d->hasTwin(layer)))
        raise(acad::err::DuplicateKey);
    // A layer only objects name gets its table record now.
    d->materialize(layer);
    d->dropLayerIndexes();
    Slot &s = d->layerSlots[size_t(layer)];
    const std::string encoded = d->encode(name);
    // The table record.
    {
        RecordEditor ed = d->editor(s.rec);
        if (int i = findMain(ed.groups(), ed.bytes(), d->fmt, 2); i >= 0)
            ed.setString(i, encoded);
        else
            ed.insertString(afterLast(ed.groups(), ed.bytes(), d->fmt, {5, 330, 100}, 1), 2, encoded);
        d->commit(s.rec, ed);
    }
    // Every object naming it.
    for (EntityId e : d->refsOf(layer))
        rewriteLayerRef(*d, e, encoded);
    // Viewport lists by name.
    for (EntityId v : d->viewportEnts) {
        const std::int32_t r = d->ents[size_t(v)].rec;
        RecordEditor ed = d->editor(r);
        std::vector<int> hits;
        forEachXdataLayer(*d, ed, [&](int i, const QString &n) {
            if (d->layerNamed(n) == layer)
                hits.push_back(i);
        });
        if (hits.empty())
            continue;
        for (int i : hits)
            ed.setString(i, encoded);
        d->commit(r, ed);
    }
    // The current layer.
    if (d->layerNamed(d->clayer) == layer) {
        d->undo->currentLayer();
        d->clayer = name;
        d->setHeaderVar("$CLAYER", 8, encoded);
    }
    d->leaveName(layer);
    d->undo->folded(newFolded);
    d->byFolded.set(newFolded, layer, name);
    d->undo->slot(layer);
    s.name = name;
    d->dirty = true;
}

} // namespace host
