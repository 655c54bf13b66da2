// The object index: objects by layer and by handle, built on first use.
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

// Ids below zero or at or past the object count raise KeyNotFound. Negative ids are tested first,
// so the cast to size_t cannot wrap them into range.
const Ent &Drawing::Impl::ent(EntityId id) const
{
    if (id < 0 || size_t(id) >= ents.size())
        raise(acad::err::KeyNotFound);
    return ents[size_t(id)];
}

// Does no bounds check, so the id must already be valid. Objects without EntInBlock give -1.
// Otherwise blocks must be sorted by first object: upper_bound finds the first block starting
// after the id, and one less is the block holding it. With blocks starting at 10 and 40, id 25
// gives index 1 and so block 0.
std::int32_t Drawing::Impl::blockOf(EntityId id) const
{
    if (!(ents[size_t(id)].flags & EntInBlock))
        return -1;
    const auto it = std::upper_bound(blocks.begin(), blocks.end(), id,
                                     [](EntityId e, const Block &b) { return e < b.first; });
    return std::int32_t(it - blocks.begin()) - 1;
}

// The layer is always stored. The per-layer lists are touched only once buildRefs has run. A layer
// added after the build gets a list by growing the lists to the slot count. refPos keeps the
// object's place in its list so unlinkRef can remove it without a search.
void Drawing::Impl::linkRef(EntityId e, LayerId layer)
{
    Ent &x = ents[size_t(e)];
    x.layer = layer;
    if (!refsBuilt)
        return;
    refPos[size_t(e)] = -1;
    if (layer == NoLayer)
        return;
    if (size_t(layer) >= refLists.size())
        refLists.resize(layerSlots.size());
    auto &refs = refLists[size_t(layer)];
    refPos[size_t(e)] = std::int32_t(refs.size());
    refs.push_back(e);
}

// Removal swaps the last entry into the freed place, so list order is not kept. With refs [3,8,5],
// removing 3 moves 5 to place 0 and gives [5,8]. When the object is itself last, refPos is set to
// -1 only after the swap, so it still ends at -1. The undo entry is taken before anything changes.
void Drawing::Impl::unlinkRef(EntityId e)
{
    Ent &x = ents[size_t(e)];
    if (x.layer == NoLayer)
        return;
    undo->link(e);
    if (refsBuilt) {
        auto &refs = refLists[size_t(x.layer)];
        const EntityId last = refs.back();
        const std::int32_t pos = refPos[size_t(e)];
        refs[size_t(pos)] = last;
        refPos[size_t(last)] = pos;
        refs.pop_back();
        refPos[size_t(e)] = -1;
    }
    x.layer = NoLayer;
}

// The lists in one pass over the objects, each sized exactly, in file order.
void Drawing::Impl::buildRefs() const
{
    // Counting first lets each list reserve its exact size. The second pass then fills the lists
    // in object order and records each position.
    if (refsBuilt)
        return;
    std::vector<std::int32_t> counts(layerSlots.size(), 0);
    for (const Ent &x : ents)
        if (x.layer != NoLayer)
            ++counts[size_t(x.layer)];
    refLists.assign(layerSlots.size(), {});
    for (size_t i = 0; i < layerSlots.size(); ++i)
        refLists[i].reserve(size_t(counts[i]));
    refPos.assign(ents.size(), -1);
    for (size_t i = 0; i < ents.size(); ++i) {
        const Ent &x = ents[i];
        if (x.layer == NoLayer)
            continue;
        auto &refs = refLists[size_t(x.layer)];
        refPos[i] = std::int32_t(refs.size());
        refs.push_back(EntityId(i));
    }
    refsBuilt = true;
}

const std::vector<EntityId> &Drawing::Impl::refsOf(LayerId layer) const
{
    // Layers created after the build may be past the end of the lists, so they are grown to the
    // slot count and such a layer yields an empty list.
    buildRefs();
    if (size_t(layer) >= refLists.size())
        refLists.resize(layerSlots.size());
    return refLists[size_t(layer)];
}

EntityId Drawing::Impl::entityByHandle(std::uint64_t handle) const
{
    // Built once, as (handle, id) pairs in object order, with zero handles left out. A handle
    // equal to or lower than the one before marks the list unsorted. Sorting pairs orders equal
    // handles by id, which is file order.
    if (!entByHandleBuilt) {
        entByHandle.clear();
        entByHandle.reserve(ents.size());
        bool sorted = true;
        for (size_t i = 0; i < ents.size(); ++i)
            if (ents[i].handle()) {
                if (!entByHandle.empty() && entByHandle.back().first >= ents[i].handle())
                    sorted = false;
                entByHandle.emplace_back(ents[i].handle(), EntityId(i));
            }
        // Files list their objects mostly in handle order; equal handles
        // keep file order, so the first one is found.
        if (!sorted)
            std::sort(entByHandle.begin(), entByHandle.end());
        entByHandleBuilt = true;
    }
    // Pairing the handle with id -1 makes lower_bound land on the first entry of that handle, so
    // duplicates resolve to the earliest object.
    const auto it = std::lower_bound(entByHandle.begin(), entByHandle.end(),
                                     std::make_pair(handle, EntityId(-1)));
    return it != entByHandle.end() && it->first == handle ? it->second : NoEntity;
}

// Keeps only top-level objects. The sort is needed because removals reorder the per-layer lists.
std::vector<EntityId> Drawing::layerEntities(LayerId layer) const
{
    d->slot(layer); // raises for a layer that is not there
    std::vector<EntityId> out;
    for (EntityId e : d->refsOf(layer))
        if (d->ents[size_t(e)].flags & EntTop)
            out.push_back(e);
    std::sort(out.begin(), out.end());
    return out;
}

// Counts every object on the layer except those flagged EntSub or EntStruct.
int Drawing::layerObjectCount(LayerId layer) const
{
    d->slot(layer);
    int n = 0;
    for (EntityId e : d->refsOf(layer))
        if (!(d->ents[size_t(e)].flags & (EntSub | EntStruct)))
            ++n;
    return n;
}

int Drawing::entityCapacity() const { return int(d->ents.size()); }

bool Drawing::entityExists(EntityId entity) const
{
    // An id in range is not enough: the object's record must also not be marked deleted.
    return entity >= 0 && size_t(entity) < d->ents.size()
           && !d->recs[size_t(d->ents[size_t(entity)].rec)].deleted;
}

EntityId Drawing::findEntity(const QString &handle) const
{
    // Text that parseHandle rejects yields NoEntity rather than an error.
    const QByteArray b = handle.toLatin1();
    const auto h = parseHandle(std::string_view(b.constData(), size_t(b.size())));
    if (!h)
        return NoEntity;
    return d->entityByHandle(*h);
}

std::vector<EntityId> Drawing::topLevelEntities() const
{
    std::vector<EntityId> out;
    // Ids come out in ascending order, because the scan runs over the object table.
    for (size_t i = 0; i < d->ents.size(); ++i)
        if (d->ents[i].flags & EntTop)
            out.push_back(EntityId(i));
    return out;
}

} // namespace host
