/*
 * Keeps the drawing's undo history as steps of entries. Each entry holds what one location held
 * before a change, and a step is played back by swapping every entry with the drawing's current
 * value. Each recording method passes through recording(), which notifies the drawing, refuses
 * while replaying or paused, and opens an unnamed step when no begin() is active. Per-step
 * seen-sets keep only the first value of a record, slot, inserted list or structure. begin() and
 * end() nest through m_depth, and the outermost end() calls seal(), which keeps a step only if it
 * changed something. undo() and redo() seal whatever is open, then move one step between the two
 * deques, toggling its entries newest first or oldest first.
 */
#include "host/dxf/undo_log.h"

#include <algorithm>

namespace host::dxf {

// ---- recording -------------------------------------------------------------

bool UndoLog::recording()
{
    // Every change comes here before it touches anything.
    m_d.aboutToChange();
    // Replay toggles entries that change the drawing through these same paths, and refusing here
    // keeps a replay from recording itself. aboutToChange() still runs first, even when nothing is
    // recorded.
    if (m_replaying || m_paused)
        return false;
    // The seen-sets are empty here, cleared by the last resetOpen(). The loose step stays open
    // until the next begin(), undo or redo seals it.
    if (m_depth == 0 && !m_loose) {
        // A change with no step open: it starts a step of its own.
        m_open = Step{};
        m_loose = true;
    }
    return true;
}

void UndoLog::add(Entry e)
{
    // Entries are kept in the order the changes happened, and replay relies on that order to undo
    // newest first.
    m_open.entries.push_back(std::move(e));
}

void UndoLog::record(std::int32_t r)
{
    // Only the first change of a record in a step is kept, because that is the value undo must
    // restore; later calls would keep values from the middle of the step. recording() runs before
    // the insert, so calls made while paused or replaying leave the set untouched.
    if (!recording() || !m_seenRecs.insert(r).second)
        return;
    const Rec &x = m_d.recs[size_t(r)];
    RecEntry e{r, x, {}};
    // Rewritten bytes live in the drawing's edit list. A record with edit < 0 reads from the
    // source text, so no bytes need copying.
    if (x.edit >= 0)
        e.bytes = m_d.edits[size_t(x.edit)];
    add(std::move(e));
}

void UndoLog::slot(LayerId id)
{
    if (!recording() || !m_seenSlots.insert(id).second)
        return;
    // Like a record, a slot is kept once a step, at its value before the step's first change.
    const Slot &s = m_d.layerSlots[size_t(id)];
    // unchanged() compares exactly these ten fields.
    SlotEntry e{id, {}};
    e.slot.name = s.name;
    e.slot.rec = s.rec;
    e.slot.erased = s.erased;
    e.slot.flags = s.flags;
    e.slot.color = s.color;
    e.slot.linetype = s.linetype;
    e.slot.lineweight = s.lineweight;
    e.slot.plot = s.plot;
    e.slot.plotStyle = s.plotStyle;
    e.slot.handle = s.handle;
    add(std::move(e));
}

void UndoLog::link(EntityId e)
{
    // Not deduplicated: each call keeps the layer of that moment, and undoing newest first leaves
    // the earliest one in place.
    if (recording())
        add(LinkEntry{e, m_d.ents[size_t(e)].layer});
}

void UndoLog::folded(const QString &key)
{
    if (!recording())
        return;
    FoldedEntry e{key, std::nullopt};
    // An absent key is kept as nullopt, so undoing removes the key again rather than setting it.
    if (const LayerId id = m_d.byFolded.find(key); id != NoLayer)
        e.value = id;
    add(std::move(e));
}

void UndoLog::twin(const QString &key, const QString &name, LayerId id)
{
    // present is false because the entry describes the state after the change, with the layer
    // already gone from both twin sets; undoing puts it back.
    if (recording())
        add(TwinEntry{key, name, id, false});
}

void UndoLog::layerHandle(std::uint64_t handle)
{
    if (!recording())
        return;
    HandleEntry e{handle, std::nullopt};
    const QHash<std::uint64_t, LayerId> &handles = m_d.layerHandles();
    // As with the name index, a handle not yet mapped is kept as nullopt.
    if (const auto it = handles.constFind(handle); it != handles.cend())
        e.value = it.value();
    add(e);
}

void UndoLog::orderInsert(int index)
{
    // The entry is completed when undone: the layer is whatever sits there.
    if (recording())
        add(OrderEntry{index, NoLayer, true});
}

void UndoLog::orderErase(int index)
{
    // The layer leaving the order is kept so that undo can insert it back at the same index.
    if (recording())
        add(OrderEntry{index, m_d.order[size_t(index)], false});
}

void UndoLog::inserted(std::int32_t before)
{
    // The whole list, once per step: a step adding many layers keeps one
    // copy of the list as it was.
    if (!recording() || !m_seenInserted.insert(before).second)
        return;
    // The list is nullopt when no list was written before this record, so undo erases the list the
    // step created.
    InsertedEntry e{before, std::nullopt};
    if (auto it = m_d.insertedBefore.find(before); it != m_d.insertedBefore.end())
        e.list = it->second;
    add(std::move(e));
}

void UndoLog::currentLayer()
{
    if (recording())
        add(CurrentLayerEntry{m_d.clayer});
}

void UndoLog::headerVar(const std::string &var)
{
    if (!recording())
        return;
    HeaderVarEntry e{var, std::nullopt};
    // A variable with no override is kept as nullopt, and undo then removes the override the step
    // added.
    if (auto it = m_d.headerOverrides.find(var); it != m_d.headerOverrides.end())
        e.value = it->second;
    add(std::move(e));
}

void UndoLog::structure()
{
    if (!recording() || m_seenStructure)
        return;
    // These five values are kept once a step, at the step's start.
    m_seenStructure = true;
    add(StructureEntry{m_d.headerRec, m_d.tablesEndRec, m_d.layerTableRec, m_d.layerEndtabRec,
                       m_d.layerTableHandle});
}

void UndoLog::handles()
{
    // Kept at every call, like link(); newest-first undo ends on the value from before the step.
    if (recording())
        add(HandlesEntry{m_d.nextHandle, m_d.handseedChanged});
}

// ---- replay ----------------------------------------------------------------

namespace {

// Swaps a map's entry for key (absent = no value) with the one kept.
template <typename Map, typename Key, typename Value>
void swapEntry(Map &map, const Key &key, std::optional<Value> &kept)
{
    // After the call the map holds what kept held (none removes the key) and kept holds the map's
    // old value, so two calls restore both. Example: map {k:5} with kept 7 gives map {k:7} and
    // kept 5; kept nullopt instead gives no k and kept 5.
    std::optional<Value> now;
    if (auto it = map.find(key); it != map.end()) {
        now = std::move(it->second);
        map.erase(it);
    }
    if (kept)
        map[key] = std::move(*kept);
    kept = std::move(now);
}

// The same swap for the name index, whose find() reports an absent key as NoLayer.
void swapEntry(NameIndex &index, const QString &key, std::optional<LayerId> &kept)
{
    std::optional<LayerId> now;
    if (const LayerId id = index.find(key); id != NoLayer) {
        now = id;
        index.remove(key);
    }
    if (kept)
        index.set(key, *kept);
    kept = now;
}

// The same swap for a QHash; overload resolution picks it over the general template as the more
// specialised match.
template <typename Key, typename Value>
void swapEntry(QHash<Key, Value> &map, const Key &key, std::optional<Value> &kept)
{
    std::optional<Value> now;
    if (const auto it = map.constFind(key); it != map.cend()) {
        now = it.value();
        map.remove(key);
    }
    if (kept)
        map.insert(key, *kept);
    kept = std::move(now);
}

} // namespace

void UndoLog::toggle(Entry &entry)
{
    // Each entry kind swaps its kept value with the drawing's current one, so the same call undoes
    // and redoes. Afterwards the entry holds the value it just replaced.
    Drawing::Impl &d = m_d;
    std::visit(
        [&d](auto &e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, RecEntry>) {
                Rec &cur = d.recs[size_t(e.r)];
                // What views drew from the objects may be out of date.
                if (cur.kind != RecKind::TableEntry && cur.kind != RecKind::Table && e.r != d.headerRec)
                    ++d.objectRevision;
                // The current edit bytes are taken out before the record is overwritten, since the
                // kept record may point at another edit slot or at none. Example: with kept edit
                // -1 and current edit 3, edits[3] moves into the entry with the current record,
                // and the restored record reads from the source again.
                std::string curBytes;
                if (cur.edit >= 0)
                    curBytes = std::move(d.edits[size_t(cur.edit)]);
                const Rec was = cur;
                cur = e.rec;
                if (cur.edit >= 0)
                    d.edits[size_t(cur.edit)] = std::move(e.bytes);
                e.rec = was;
                e.bytes = std::move(curBytes);
            } else if constexpr (std::is_same_v<T, SlotEntry>) {
                Slot &cur = d.layerSlots[size_t(e.id)];
                std::swap(cur, e.slot);
            } else if constexpr (std::is_same_v<T, LinkEntry>) {
                // The object goes back to the kept layer through unlink and link, so the layers'
                // own lists follow. The layer it left is kept for the next toggle.
                const LayerId now = d.ents[size_t(e.e)].layer;
                d.unlinkRef(e.e);
                d.linkRef(e.e, e.layer);
                e.layer = now;
            } else if constexpr (std::is_same_v<T, FoldedEntry>) {
                swapEntry(d.byFolded, e.key, e.value);
            } else if constexpr (std::is_same_v<T, TwinEntry>) {
                // Toggling flips membership in both twin sets together.
                if (e.present) {
                    d.twinsByFolded.erase({e.key, e.id});
                    d.twinsBySpelling.erase({e.name, e.id});
                } else {
                    d.twinsByFolded.emplace(e.key, e.id);
                    d.twinsBySpelling.emplace(e.name, e.id);
                }
                e.present = !e.present;
            } else if constexpr (std::is_same_v<T, HandleEntry>) {
                swapEntry(d.layerHandles(), e.handle, e.value);
            } else if constexpr (std::is_same_v<T, OrderEntry>) {
                // present means the layer sits at index. Undoing an insert reads which layer that
                // is and removes it, and the next toggle inserts it back.
                if (e.present) {
                    e.id = d.order[size_t(e.index)];
                    d.order.erase(d.order.begin() + e.index);
                } else {
                    d.order.insert(d.order.begin() + e.index, e.id);
                }
                e.present = !e.present;
            } else if constexpr (std::is_same_v<T, InsertedEntry>) {
                swapEntry(d.insertedBefore, e.before, e.list);
            } else if constexpr (std::is_same_v<T, CurrentLayerEntry>) {
                std::swap(d.clayer, e.clayer);
            } else if constexpr (std::is_same_v<T, HeaderVarEntry>) {
                swapEntry(d.headerOverrides, e.var, e.value);
            } else if constexpr (std::is_same_v<T, StructureEntry>) {
                std::swap(d.headerRec, e.headerRec);
                std::swap(d.tablesEndRec, e.tablesEndRec);
                std::swap(d.layerTableRec, e.layerTableRec);
                std::swap(d.layerEndtabRec, e.layerEndtabRec);
                std::swap(d.layerTableHandle, e.layerTableHandle);
            } else if constexpr (std::is_same_v<T, HandlesEntry>) {
                std::swap(d.nextHandle, e.next);
                std::swap(d.handseedChanged, e.changed);
            }
        },
        entry);
}

// ---- steps -------------------------------------------------------------------

bool UndoLog::unchanged(const Step &step) const
{
    // Only steps holding records, slots, links, the current layer and header variables can be
    // found unchanged; any other kind of entry keeps the step.
    const Drawing::Impl &d = m_d;
    for (const Entry &entry : step.entries) {
        const bool same = std::visit(
            [&d](const auto &e) {
                using T = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<T, RecEntry>) {
                    const Rec &cur = d.recs[size_t(e.r)];
                    // A record that was deleted or undeleted differs whatever its bytes.
                    if (cur.deleted != e.rec.deleted)
                        return false;
                    // The bytes from before the step: the kept edit when there was one, else the
                    // record's slice of the source text.
                    const std::string_view was =
                        e.rec.edit >= 0 ? std::string_view(e.bytes)
                                        : std::string_view(d.src.constData() + e.rec.offset(), e.rec.len);
                    return d.recBytes(e.r) == was;
                } else if constexpr (std::is_same_v<T, SlotEntry>) {
                    const Slot &s = d.layerSlots[size_t(e.id)];
                    return s.name == e.slot.name && s.rec == e.slot.rec && s.erased == e.slot.erased &&
                           s.flags == e.slot.flags && s.color == e.slot.color &&
                           s.linetype == e.slot.linetype && s.lineweight == e.slot.lineweight &&
                           s.plot == e.slot.plot && s.plotStyle == e.slot.plotStyle &&
                           s.handle == e.slot.handle;
                } else if constexpr (std::is_same_v<T, LinkEntry>) {
                    return d.ents[size_t(e.e)].layer == e.layer;
                } else if constexpr (std::is_same_v<T, CurrentLayerEntry>) {
                    return d.clayer == e.clayer;
                } else if constexpr (std::is_same_v<T, HeaderVarEntry>) {
                    const auto it = d.headerOverrides.find(e.var);
                    return e.value ? it != d.headerOverrides.end() && it->second == *e.value
                                   : it == d.headerOverrides.end();
                } else {
                    // Structural steps (table order, new records, handles)
                    // are never taken as unchanged.
                    return false;
                }
            },
            entry);
        // One differing entry is enough to keep the step.
        if (!same)
            return false;
    }
    return true;
}

void UndoLog::resetOpen()
{
    m_open = Step{};
    m_loose = false;
    // Zeroing the depth means an end() still pending after a replay closed its step finds depth 0
    // and does nothing.
    m_depth = 0;
    m_seenRecs.clear();
    m_seenSlots.clear();
    m_seenInserted.clear();
    m_seenStructure = false;
}

void UndoLog::seal()
{
    // An empty step, or one whose entries all match the drawing again, is dropped without touching
    // redo.
    if (!m_open.entries.empty() && !unchanged(m_open)) {
        m_undo.push_back(std::move(m_open));
        // A kept step starts a new branch of history, so whatever could be redone is gone.
        m_redo.clear();
        // Past the limit the oldest steps are dropped; the limit is at least 1.
        while (int(m_undo.size()) > m_limit)
            m_undo.pop_front();
    }
    resetOpen();
}

void UndoLog::begin(const QString &name)
{
    // Only the outermost begin() names a step. Pending loose changes are sealed first so they stay
    // a step of their own.
    if (m_depth == 0) {
        if (m_loose)
            seal();
        m_open = Step{name, {}};
    }
    ++m_depth;
}

void UndoLog::end()
{
    if (m_depth == 0)
        return; // an end without its begin (the step was closed by an undo)
    if (--m_depth == 0)
        seal();
}

bool UndoLog::canUndo()
{
    // Pending changes count, since undo() seals them into a step before replaying.
    return !m_undo.empty() || !m_open.entries.empty();
}

bool UndoLog::canRedo()
{
    // While changes are pending, redo is reported unavailable, because sealing them, if they
    // change anything, clears the redo list.
    return !m_redo.empty() && m_open.entries.empty();
}

QString UndoLog::undoName()
{
    if (!m_open.entries.empty())
        return m_open.name;
    return m_undo.empty() ? QString() : m_undo.back().name;
}

QString UndoLog::redoName()
{
    return canRedo() ? m_redo.back().name : QString();
}

bool UndoLog::undo()
{
    // The drawing is notified here since replay changes it without passing through recording().
    m_d.aboutToChange();
    return replay(m_undo, m_redo, true);
}

bool UndoLog::redo()
{
    m_d.aboutToChange();
    return replay(m_redo, m_undo, false);
}

bool UndoLog::replay(std::deque<Step> &from, std::deque<Step> &to, bool backwards)
{
    // Whatever step is open is closed first: what it holds is one step.
    if (m_depth > 0 || m_loose)
        seal();
    // For undo() the step just sealed is the one undone. For redo() a sealed step has cleared the
    // redo list, so this returns false.
    if (from.empty())
        return false;
    Step step = std::move(from.back());
    from.pop_back();
    // Set around the toggles so the changes they make are not recorded.
    m_replaying = true;
    // Undo runs the entries newest first so each location ends at its value from before the step;
    // redo runs them oldest first.
    if (backwards)
        for (auto it = step.entries.rbegin(); it != step.entries.rend(); ++it)
            toggle(*it);
    else
        for (Entry &e : step.entries)
            toggle(e);
    m_replaying = false;
    to.push_back(std::move(step));
    // Any replay marks the drawing modified, even one that returns it to how it was saved.
    m_d.dirty = true;
    return true;
}

void UndoLog::clear()
{
    m_undo.clear();
    m_redo.clear();
    resetOpen();
}

std::size_t UndoLog::memory() const
{
    // An estimate: the step and its entry vector's capacity, plus the heap text of record bytes,
    // inserted lists and header variables. Other entries' strings are not counted.
    const auto stepBytes = [](const Step &step) {
        std::size_t n = sizeof(Step) + step.entries.capacity() * sizeof(Entry);
        for (const Entry &entry : step.entries) {
            if (const auto *r = std::get_if<RecEntry>(&entry))
                n += r->bytes.capacity();
            else if (const auto *i = std::get_if<InsertedEntry>(&entry))
                n += i->list ? i->list->capacity() * sizeof(std::int32_t) : 0;
            else if (const auto *h = std::get_if<HeaderVarEntry>(&entry))
                n += h->var.capacity() + (h->value ? h->value->second.capacity() : 0);
        }
        return n;
    };
    std::size_t n = m_open.entries.empty() ? 0 : stepBytes(m_open);
    for (const Step &s : m_undo)
        n += stepBytes(s);
    for (const Step &s : m_redo)
        n += stepBytes(s);
    return n;
}

void UndoLog::setLimit(int steps)
{
    // Zero or negative limits become 1, and the history is trimmed at once, oldest first.
    m_limit = std::max(1, steps);
    while (int(m_undo.size()) > m_limit)
        m_undo.pop_front();
}

} // namespace host::dxf
