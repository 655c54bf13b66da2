// The layer table: layers by name and by index, their properties, the
// layers only objects name, adding and deleting layers, the current layer.
#include "host/dxf/drawing_impl.h"
#include "host/dxf/model_helpers.h"
#include "host/dxf/undo_log.h"
#include "host/dxf/error_texts.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace host {

using namespace dxf;

const Slot &Drawing::Impl::slot(LayerId id) const
{
    // Out-of-range ids raise KeyNotFound, and erased slots raise ObjectErased. This makes erased
    // layers unreachable through any public accessor that goes through slot.
    if (id < 0 || size_t(id) >= layerSlots.size())
        raise(acad::err::KeyNotFound);
    const Slot &s = layerSlots[size_t(id)];
    if (s.erased)
        raise(acad::err::ObjectErased);
    return s;
}

Slot &Drawing::Impl::slot(LayerId id)
{
    // The const overload does the checks, so both overloads reject the same ids.
    return const_cast<Slot &>(std::as_const(*this).slot(id));
}

LayerId Drawing::Impl::slotForRaw(std::string_view raw)
{
    // An object without a layer name is on layer "0".
    QString name = decode(raw);
    // Whitespace-only names count as missing too. Passing true means an unknown name gets a new
    // record-less slot rather than NoLayer.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("0");
    return slotForName(name, true);
}

namespace {

// The first layer of that exact spelling among the twins; NoLayer if none.
LayerId twinSpelled(const Drawing::Impl &d, const QString &name)
{
    // Entries are (spelling, id) pairs. Searching with the lowest possible id finds the lowest-id
    // layer of exactly that spelling.
    if (d.twinsBySpelling.empty())
        return NoLayer;
    const auto it = d.twinsBySpelling.lower_bound({name, std::numeric_limits<LayerId>::min()});
    return it != d.twinsBySpelling.end() && it->first == name ? it->second : NoLayer;
}

} // namespace

LayerId Drawing::Impl::layerNamed(const QString &name) const
{
    // An exact spelling among twins wins over the case-folded index. Layers whose names fold alike
    // stay apart this way.
    if (const LayerId twin = twinSpelled(*this, name); twin != NoLayer)
        return twin;
    return byFolded.find(NameIndex::folded(name));
}

bool Drawing::Impl::hasTwin(LayerId id) const
{
    // A layer is a twin when its folded name is recorded together with its own id.
    return !twinsByFolded.empty() && twinsByFolded.count({layerSlots[size_t(id)].folded(), id}) != 0;
}

void Drawing::Impl::addTwin(LayerId first, LayerId id)
{
    // The first layer and the new one are both filed under the new layer's folded name, and each
    // under its own spelling.
    const QString folded = layerSlots[size_t(id)].folded();
    for (const LayerId l : {first, id}) {
        twinsByFolded.emplace(folded, l);
        twinsBySpelling.emplace(layerSlots[size_t(l)].name, l);
    }
}

void Drawing::Impl::leaveName(LayerId id)
{
    const QString folded = layerSlots[size_t(id)].folded();
    // A layer with no twin just gives up its folded-name entry.
    if (!hasTwin(id)) {
        undo->folded(folded);
        byFolded.remove(folded);
        return;
    }
    const auto drop = [&](LayerId l) {
        const QString name = layerSlots[size_t(l)].name;
        undo->twin(folded, name, l);
        twinsByFolded.erase({folded, l});
        twinsBySpelling.erase({name, l});
    };
    drop(id);
    // A twin is never alone: the first one left takes the name over.
    const auto first = twinsByFolded.lower_bound({folded, std::numeric_limits<LayerId>::min()});
    // Reads the first twin left under the folded name. This relies on every twin group having at
    // least two members.
    const LayerId next = first->second;
    // The folded name passes to the remaining twin only when it pointed at the leaving layer.
    if (byFolded.find(folded) == id) {
        undo->folded(folded);
        byFolded.remove(folded);
        byFolded.set(folded, next, layerSlots[size_t(next)].name);
    }
    // The last one of its name is a layer like any other.
    const auto after = std::next(first);
    // When the next twin is the only one left under the folded name, it is taken out of both twin
    // sets and becomes an ordinary layer.
    if (after == twinsByFolded.end() || after->first != folded)
        drop(next);
}

void Drawing::Impl::relinkTwinObjects()
{
    // Only objects on twin layers are looked at. Each one has its layer name read from its record
    // again, and slotForRaw then matches the exact spelling. Objects whose record has no layer
    // group keep their layer.
    std::vector<bool> twin(layerSlots.size());
    for (const auto &[folded, id] : twinsByFolded)
        twin[size_t(id)] = true;
    std::vector<Group> gs;
    for (Ent &e : ents) {
        if (e.layer == NoLayer || !twin[size_t(e.layer)])
            continue;
        const std::string_view bytes = recBytes(e.rec);
        scanGroups(bytes, fmt, gs);
        if (const int i = layerRef(gs, bytes, fmt); i >= 0)
            e.layer = slotForRaw(stringValue(bytes, gs[size_t(i)], fmt));
    }
}

LayerId Drawing::Impl::slotForName(const QString &name, bool createOrphan)
{
    if (const LayerId twin = twinSpelled(*this, name); twin != NoLayer)
        return twin;
    const QString folded = NameIndex::folded(name);
    if (const LayerId known = byFolded.find(folded); known != NoLayer)
        return known;
    if (!createOrphan)
        return NoLayer;
    // Recorded before anything changes, the list of layers included.
    undo->folded(folded);
    const LayerId id = LayerId(layerSlots.size());
    Slot s;
    s.name = name;
    layerSlots.push_back(std::move(s));
    byFolded.set(folded, id, name);
    return id;
}

void Drawing::Impl::readLayerRecord(LayerId id)
{
    std::vector<Group> gs;
    // Rescans the record's groups and rereads every field, the name included.
    scanGroups(recBytes(layerSlots[size_t(id)].rec), fmt, gs);
    readLayerRecord(id, gs, true);
}

void Drawing::Impl::readLayerRecord(LayerId id, const std::vector<Group> &gs, bool readName)
{
    // The undo entry is taken first. Every field is then reset to its default, so a group missing
    // from the record reads as the default rather than a stale value.
    undo->slot(id);
    Slot &s = layerSlots[size_t(id)];
    const std::string_view b = recBytes(s.rec);
    s.flags = 0;
    s.color = 7;
    s.linetype = 0;
    s.lineweight = -3;
    s.plot = true;
    s.plotStyle = 0;
    s.handle = 0;
    auto at = [&](int code) { return findMain(gs, b, fmt, code); };
    int i;
    if (readName) {
        if ((i = at(2)) >= 0)
            s.name = decode(stringValue(b, gs[size_t(i)], fmt));
    }
    // Values outside their range read as the default (the bytes stay).
    if ((i = at(70)) >= 0)
        s.flags = intIn(intValue(b, gs[size_t(i)], fmt), -32768, 65535, 0);
    if ((i = at(62)) >= 0) {
        // 1..255, negative when off.
        const long long c = intValue(b, gs[size_t(i)], fmt).value_or(7);
        // Colours 1..255 and -1..-255 are kept. Other values fall back by sign: 300 and 0 read as
        // 7, and -300 reads as -7.
        s.color = c >= 1 && c <= 255 ? int(c) : c <= -1 && c >= -255 ? int(c) : c < 0 ? -7 : 7;
    }
    if ((i = at(6)) >= 0) {
        // Layers mostly share a few linetypes: one string for each run.
        const std::string_view raw = stringValue(b, gs[size_t(i)], fmt);
        // Only the previous raw bytes are cached, so runs of layers with the same linetype decode
        // and intern it once per run.
        if (!haveLastLinetype || raw != lastLinetypeRaw) {
            lastLinetype = linetypeText(decode(raw));
            lastLinetypeRaw.assign(raw);
            haveLastLinetype = true;
        }
        s.linetype = lastLinetype;
    }
    if ((i = at(370)) >= 0) {
        // Values outside -3..211 read as -3. A value in range that is not a standard weight also
        // reads as -3: 17 is one example.
        s.lineweight = intIn(intValue(b, gs[size_t(i)], fmt), -3, 211, -3);
        if (!Drawing::isValidLineweight(s.lineweight))
            s.lineweight = -3;
    }
    if ((i = at(290)) >= 0)
        s.plot = intValue(b, gs[size_t(i)], fmt).value_or(1) != 0;
    else if (!isR2000Plus() && s.folded() == QLatin1String("defpoints"))
        s.plot = false; // never plotted, though these versions cannot say so
    if ((i = at(390)) >= 0)
        s.plotStyle = parseHandle(stringValue(b, gs[size_t(i)], fmt)).value_or(0);
    if ((i = at(5)) >= 0)
        s.handle = parseHandle(stringValue(b, gs[size_t(i)], fmt)).value_or(0);
}

// Counts the layers in table order, and deleteLayer takes erased layers out of that order.
int Drawing::layerCount() const { return int(d->order.size()); }

LayerId Drawing::layerAt(int index) const
{
    if (index < 0 || size_t(index) >= d->order.size())
        raise(acad::err::InvalidIndex);
    return d->order[size_t(index)];
}

// Linear search; a layer not in the order, such as an erased one, gives -1.
int Drawing::layerIndex(LayerId layer) const
{
    auto it = std::find(d->order.begin(), d->order.end(), layer);
    return it == d->order.end() ? -1 : int(it - d->order.begin());
}

bool Drawing::layerExists(LayerId layer) const
{
    return layer >= 0 && size_t(layer) < d->layerSlots.size() && !d->layerSlots[size_t(layer)].erased;
}

LayerId Drawing::findLayer(const QString &name) const
{
    // A name that maps to an erased slot reports NoLayer.
    const LayerId id = d->layerNamed(name);
    return id != NoLayer && layerExists(id) ? id : NoLayer;
}

bool Drawing::isValidLayerName(const QString &name)
{
    // Accepts 1 to 255 characters with no control characters and none of the listed punctuation.
    if (name.isEmpty() || name.size() > 255)
        return false;
    static const QString bad = QStringLiteral("<>/\\\":;?*|,=`");
    for (QChar c : name)
        if (bad.contains(c) || c.unicode() < 0x20)
            return false;
    return true;
}

std::string Drawing::Impl::newLayerRecord(const QString &name)
{
    // Shaped like layer "0" of this file (or its first layer), so it is
    // valid for the file's version and form.
    LayerId model = NoLayer;
    // Record-less layers are skipped. The first layer in order with a record is the fallback
    // model, and layer "0" replaces it as soon as it is met.
    for (LayerId id : order) {
        const Slot &s = layerSlots[size_t(id)];
        if (s.rec < 0)
            continue;
        if (s.folded() == QLatin1String("0")) {
            model = id;
            break;
        }
        if (model == NoLayer)
            model = id;
    }
    std::string bytes;
    if (model != NoLayer) {
        bytes = std::string(recBytes(layerSlots[size_t(model)].rec));
    } else {
        // Used only when no layer has a record. The "0" handle and name are overwritten below.
        std::vector<std::pair<int, std::string>> groups{{0, "LAYER"}};
        if (isR2000Plus())
            groups.insert(groups.end(), {{5, "0"},
                                         {330, formatHandle(layerTableHandle)},
                                         {100, "AcDbSymbolTableRecord"},
                                         {100, "AcDbLayerTableRecord"}});
        groups.insert(groups.end(), {{2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
        if (isR2000Plus())
            groups.emplace_back(370, "-3");
        bytes = buildRecord(groups);
    }
    RecordEditor ed(std::move(bytes), fmt,
                    model != NoLayer ? styleOf(layerSlots[size_t(model)].rec) : style);
    // Drop the model's own attachments: 102 groups (reactors, extension
    // dictionary) and xdata, in one pass.
    {
        std::vector<int> drop;
        bool in102 = false;
        // Starts at 1, which leaves group 0 alone. Codes of 1000 and up are dropped. A 102 group
        // starting with "{" opens a bracket and a matching "}" closes it: both are dropped, and so
        // is everything between. A 102 group outside any bracket is kept.
        for (int i = 1; i < int(ed.groups().size()); ++i) {
            const Group &g = ed.groups()[size_t(i)];
            if (g.code >= 1000) {
                drop.push_back(i);
            } else if (g.code == 102) {
                const std::string_view v = trimmed(stringValue(ed.bytes(), g, fmt));
                if (v.substr(0, 1) == "{")
                    in102 = true;
                else if (v == "}" && in102)
                    in102 = false;
                else if (!in102)
                    continue;
                drop.push_back(i);
            } else if (in102) {
                drop.push_back(i);
            }
        }
        ed.removeAll(std::move(drop));
    }
    auto at = [&](int code) { return findMain(ed.groups(), ed.bytes(), fmt, code); };
    if (int i = at(5); i >= 0)
        ed.setString(i, formatHandle(newHandle()));
    // The owner is set only when the table's handle is known and nonzero.
    if (int i = at(330); i >= 0 && layerTableHandle)
        ed.setString(i, formatHandle(layerTableHandle));
    if (int i = at(2); i >= 0)
        ed.setString(i, encode(name));
    else
        ed.insertString(afterLast(ed.groups(), ed.bytes(), fmt, {5, 330, 100}, 1), 2, encode(name));
    if (int i = at(70); i >= 0)
        ed.setInt(i, 0);
    if (int i = at(62); i >= 0)
        ed.setInt(i, 7);
    else
        ed.insertInt(afterLast(ed.groups(), ed.bytes(), fmt, {2, 70}, int(ed.groups().size())), 62, 7);
    // Copied model values are reset. Dropping the true colour and colour name leaves the index
    // colour 7 in force, and dropping the plot flag makes the layer plot.
    std::vector<int> drop;
    for (int code : {420, 430, 290}) // true colour, colour name, plot flag
        if (int i = at(code); i >= 0)
            drop.push_back(i);
    ed.removeAll(std::move(drop));
    if (int i = at(6); i >= 0)
        ed.setString(i, encode(continuousName()));
    if (int i = at(370); i >= 0)
        ed.setInt(i, -3);
    return ed.takeBytes();
}

QString Drawing::Impl::continuousName() const
{
    // The first case-insensitive match gives the file's spelling, and "CONTINUOUS" is used when
    // the table has none.
    for (const QString &lt : linetypes)
        if (lt.compare(QLatin1String("Continuous"), Qt::CaseInsensitive) == 0)
            return lt;
    return QStringLiteral("CONTINUOUS");
}

void Drawing::Impl::placeInTable(LayerId id)
{
    // Layers with records first (as a reload lists them), then those the
    // table lacks; layer "0" may stand first either way.
    auto it = std::find(order.begin(), order.end(), id);
    // The layer's old place, if any, is removed first, so it never appears twice.
    if (it != order.end()) {
        undo->orderErase(int(it - order.begin()));
        order.erase(it);
    }
    // Walks back over trailing layers with no record, except "0". For [0, A, B, C], where only 0
    // and A have records, a new layer goes in at 2, giving [0, A, X, B, C].
    size_t at = order.size();
    while (at > 0 && layerSlots[size_t(order[at - 1])].rec < 0
           && layerSlots[size_t(order[at - 1])].folded() != QLatin1String("0"))
        --at;
    undo->orderInsert(int(at));
    order.insert(order.begin() + std::ptrdiff_t(at), id);
}

void Drawing::Impl::keepLayer(LayerId id)
{
    if (id == NoLayer || size_t(id) >= layerSlots.size())
        return;
    const Slot &s = layerSlots[size_t(id)];
    // A record-less layer with no objects that is neither "0" nor current is written out here.
    // Called for the layer that stops being current.
    if (s.rec < 0 && !s.erased && refsOf(id).empty() && s.folded() != QLatin1String("0")
        && layerNamed(clayer) != id)
        materialize(id);
}

QHash<std::uint64_t, LayerId> &Drawing::Impl::layerHandles() const
{
    // Double-checked build under the mutex. When handles repeat, the first layer in order wins.
    // Layers without a record, erased layers and zero handles are left out.
    if (!layerByHandleBuilt.load(std::memory_order_acquire)) {
        const std::lock_guard<std::mutex> lock(layerByHandleMutex);
        if (!layerByHandleBuilt.load(std::memory_order_relaxed)) {
            layerByHandle.clear();
            for (const LayerId id : order) {
                const Slot &s = layerSlots[size_t(id)];
                if (s.rec >= 0 && !s.erased && s.handle && !layerByHandle.contains(s.handle))
                    layerByHandle.insert(s.handle, id);
            }
            layerByHandleBuilt.store(true, std::memory_order_release);
        }
    }
    return layerByHandle;
}

void Drawing::Impl::materialize(LayerId id)
{
    Slot &s = layerSlots[size_t(id)];
    // Does nothing for layers that already have a record.
    if (s.rec >= 0)
        return;
    layerHandles(); // as it is before the layer moves in the order
    ensureLayerTable();
    // The new record is noted as inserted before the layer table's end record, so it is written
    // inside the table.
    const std::int32_t rec = appendRecord(newLayerRecord(s.name), RecKind::TableEntry);
    undo->inserted(layerEndtabRec);
    insertedBefore[layerEndtabRec].push_back(rec);
    undo->slot(id);
    Slot &slot = layerSlots[size_t(id)];
    slot.rec = rec;
    placeInTable(id);
    readLayerRecord(id);
    // The new handle is added to the map, with an undo entry taken first.
    if (slot.handle) {
        undo->layerHandle(slot.handle);
        layerHandles()[slot.handle] = id;
    }
    // The table's entry count (a maximum, as the CAD application keeps it).
    long long records = 0;
    // Counts layers that have records. The table's count is only ever raised: a stored 5 with 6
    // layers becomes 6, while a stored 8 stays 8.
    for (LayerId l : order)
        if (layerSlots[size_t(l)].rec >= 0)
            ++records;
    RecordEditor table = editor(layerTableRec);
    if (int i = findMain(table.groups(), table.bytes(), fmt, 70); i >= 0) {
        const long long n = intValue(table.bytes(), table.groups()[size_t(i)], fmt).value_or(0);
        if (n < records) {
            table.setInt(i, records);
            commit(layerTableRec, table);
        }
    }
    dirty = true;
}

LayerId Drawing::addLayer(const QString &name)
{
    UndoScope step(*d);
    if (!isValidLayerName(name))
        raise(acad::err::InvalidInput);
    // An existing layer matching the name, case-folded, is returned instead of a new one.
    if (const LayerId existing = findLayer(name); existing != NoLayer)
        return existing;
    const LayerId id = d->slotForName(name, true);
    d->undo->slot(id);
    // The slot is set up as a new, live, record-less layer, and the folded name is pointed at it,
    // before materialize writes its record.
    Slot &s = d->layerSlots[size_t(id)];
    s.name = name;
    s.erased = false;
    s.rec = -1;
    const QString folded = name.toCaseFolded();
    d->undo->folded(folded);
    d->byFolded.set(folded, id, name);
    d->materialize(id);
    return id;
}

QString Drawing::layerName(LayerId layer) const { return d->slot(layer).name; }

namespace {

template <typename F>
void editLayer(Drawing::Impl &d, LayerId layer, F f)
{
    // Checks the id first. A layer the table lacks gets its record here. After the edit is
    // committed, the slot is reread from the bytes so both agree.
    d.slot(layer);
    d.materialize(layer); // a layer the table lacks is written when changed
    const std::int32_t rec = d.layerSlots[size_t(layer)].rec;
    RecordEditor ed = d.editor(rec);
    f(ed);
    d.commit(rec, ed);
    d.readLayerRecord(layer);
}

void setFlag(Drawing::Impl &d, LayerId layer, int bit, bool on)
{
    // An unchanged flag word returns early, so a record-less layer is not written for a no-op.
    const Slot &s = d.slot(layer);
    const int flags = on ? (s.flags | bit) : (s.flags & ~bit);
    if (flags == s.flags)
        return;
    editLayer(d, layer, [&](RecordEditor &ed) {
        const int i = findMain(ed.groups(), ed.bytes(), d.fmt, 70);
        if (i >= 0)
            ed.setInt(i, flags);
        else
            ed.insertInt(afterLast(ed.groups(), ed.bytes(), d.fmt, {2}, int(ed.groups().size())), 70,
                         flags);
    });
}

void setColorValue(Drawing::Impl &d, LayerId layer, int value, bool dropTrueColor)
{
    // Writes the signed colour, inserting it after the name or flags when missing. With
    // dropTrueColor, the 430 and 420 groups go, so the index colour governs.
    editLayer(d, layer, [&](RecordEditor &ed) {
        const int i = findMain(ed.groups(), ed.bytes(), d.fmt, 62);
        if (i >= 0)
            ed.setInt(i, value);
        else
            ed.insertInt(afterLast(ed.groups(), ed.bytes(), d.fmt, {2, 70}, int(ed.groups().size())),
                         62, value);
        if (dropTrueColor) {
            std::vector<int> drop;
            for (int code : {430, 420})
                if (int k = findMain(ed.groups(), ed.bytes(), d.fmt, code); k >= 0)
                    drop.push_back(k);
            ed.removeAll(std::move(drop));
        }
    });
}

} // namespace

// Off is stored as a negative colour.
bool Drawing::layerOn(LayerId layer) const { return d->slot(layer).color >= 0; }

void Drawing::setLayerOn(LayerId layer, bool on)
{
    UndoScope step(*d);
    const Slot &s = d->slot(layer);
    if ((s.color >= 0) == on)
        return;
    // A stored 0 counts as 7. Colour 5 turned off is stored as -5, and turning it on again gives
    // 5.
    const int c = s.color == 0 ? 7 : std::abs(s.color);
    setColorValue(*d, layer, on ? c : -c, false);
}

bool Drawing::layerFrozen(LayerId layer) const { return d->slot(layer).flags & 1; }

void Drawing::setLayerFrozen(LayerId layer, bool frozen)
{
    UndoScope step(*d);
    d->slot(layer);
    // The current layer cannot be frozen.
    if (frozen && currentLayer() == layer)
        raise(acad::err::InvalidLayer);
    setFlag(*d, layer, 1, frozen);
}

bool Drawing::layerFrozenInNewViewports(LayerId layer) const { return d->slot(layer).flags & 2; }

void Drawing::setLayerFrozenInNewViewports(LayerId layer, bool frozen)
{
    UndoScope step(*d);
    setFlag(*d, layer, 2, frozen);
}

bool Drawing::layerLocked(LayerId layer) const { return d->slot(layer).flags & 4; }
void Drawing::setLayerLocked(LayerId layer, bool locked)
{
    UndoScope step(*d);
    setFlag(*d, layer, 4, locked);
}

bool Drawing::layerPlottable(LayerId layer) const { return d->slot(layer).plot; }

void Drawing::setLayerPlottable(LayerId layer, bool plottable)
{
    UndoScope step(*d);
    const Slot &s = d->slot(layer);
    if (s.plot == plottable)
        return;
    // R12 has no plot flag: every layer plots, and "not plotted" cannot be
    // stored.
    if (d->isR12() || !d->isR2000Plus())
        throw acad::AcadError(acad::err::InvalidInput,
                              QStringLiteral("Invalid input: this drawing version has no plot flag"));
    editLayer(*d, layer, [&](RecordEditor &ed) {
        const int i = findMain(ed.groups(), ed.bytes(), d->fmt, 290);
        if (i >= 0)
            ed.setInt(i, plottable ? 1 : 0);
        else
            ed.insertInt(afterLast(ed.groups(), ed.bytes(), d->fmt, {2, 70, 62, 420, 430, 6},
                                   int(ed.groups().size())),
                         290, 0);
    });
}

int Drawing::layerColor(LayerId layer) const
{
    // The sign only means on or off, and a stored 0 reads as 7.
    const int c = std::abs(d->slot(layer).color);
    return c == 0 ? 7 : c;
}

void Drawing::setLayerColor(LayerId layer, int color)
{
    UndoScope step(*d);
    const Slot &s = d->slot(layer);
    if (color < 1 || color > 255)
        raise(acad::err::InvalidInput);
    // Keeps the off state by keeping the sign, and drops any true colour.
    setColorValue(*d, layer, s.color < 0 ? -color : color, true);
}

std::int32_t Drawing::Impl::linetypeText(const QString &text)
{
    // Interns linetype names: each distinct text is stored once and slots keep its index.
    const auto it = linetypeTextIndex.constFind(text);
    if (it != linetypeTextIndex.cend())
        return it.value();
    const std::int32_t i = std::int32_t(linetypeTexts.size());
    linetypeTexts.push_back(text);
    linetypeTextIndex.insert(text, i);
    return i;
}

QString Drawing::layerLinetype(LayerId layer) const
{
    return d->linetypeTexts[size_t(d->slot(layer).linetype)];
}

void Drawing::setLayerLinetype(LayerId layer, const QString &linetype)
{
    UndoScope step(*d);
    const Slot &s = d->slot(layer);
    QString spelled;
    // The linetype must be in the table, and the last case-insensitive match gives the spelling
    // written.
    for (const QString &lt : d->linetypes)
        if (lt.compare(linetype, Qt::CaseInsensitive) == 0)
            spelled = lt;
    // A layer cannot have ByLayer/ByBlock as its linetype.
    if (spelled.isEmpty() || spelled.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0
        || spelled.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
        raise(acad::err::KeyNotFound);
    // Compares the table spelling with the stored text. Only a different spelling leads to a
    // write.
    if (d->linetypeTexts[size_t(s.linetype)] == spelled)
        return;
    editLayer(*d, layer, [&](RecordEditor &ed) {
        const int i = findMain(ed.groups(), ed.bytes(), d->fmt, 6);
        if (i >= 0)
            ed.setString(i, d->encode(spelled));
        else
            ed.insertString(afterLast(ed.groups(), ed.bytes(), d->fmt, {2, 70, 62, 420, 430},
                                      int(ed.groups().size())),
                            6, d->encode(spelled));
    });
}

int Drawing::layerLineweight(LayerId layer) const { return d->slot(layer).lineweight; }

const std::vector<int> &Drawing::standardLineweights()
{
    static const std::vector<int> v = {0,  5,  9,  13, 15, 18, 20, 25,  30,  35,  40,  50,
                                       53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    return v;
}

bool Drawing::isValidLineweight(int lineweight)
{
    // -3 is accepted besides the standard weights.
    if (lineweight == -3)
        return true;
    const auto &v = standardLineweights();
    return std::find(v.begin(), v.end(), lineweight) != v.end();
}

void Drawing::setLayerLineweight(LayerId layer, int lineweight)
{
    UndoScope step(*d);
    const Slot &s = d->slot(layer);
    if (!isValidLineweight(lineweight))
        raise(acad::err::InvalidInput);
    if (s.lineweight == lineweight)
        return;
    // Checked after the no-change return, so setting an unchanged weight succeeds on any version.
    if (!d->isR2000Plus())
        throw acad::AcadError(acad::err::InvalidInput,
                              QStringLiteral("Invalid input: this drawing version has no lineweights"));
    editLayer(*d, layer, [&](RecordEditor &ed) {
        const int i = findMain(ed.groups(), ed.bytes(), d->fmt, 370);
        if (i >= 0)
            ed.setInt(i, lineweight);
        else
            ed.insertInt(afterLast(ed.groups(), ed.bytes(), d->fmt, {2, 70, 62, 420, 430, 6, 290},
                                   int(ed.groups().size())),
                         370, lineweight);
    });
}

QString Drawing::layerPlotStyleName(LayerId layer) const
{
    const Slot &s = d->slot(layer);
    // Colour-dependent plot styles are named after the layer's colour; the
    // names of the 255 colours are made once and shared (a snapshot of a
    // large drawing asks for one per layer).
    if (d->pstyleMode != 0) {
        static const std::array<QString, 256> colorNames = [] {
            std::array<QString, 256> names;
            for (int c = 1; c < 256; ++c)
                names[size_t(c)] = QStringLiteral("Color_") + QString::number(c);
            return names;
        }();
        const int c = layerColor(layer);
        // Colours 1..255 take the shared names, and any other colour is formatted on the spot.
        return c >= 1 && c <= 255 ? colorNames[size_t(c)] : QStringLiteral("Color_") + QString::number(c);
    }
    // Otherwise the stored plot style handle is looked up by name, with "Normal" when it is zero
    // or unknown.
    if (s.plotStyle) {
        auto it = d->plotStyleNames.find(s.plotStyle);
        if (it != d->plotStyleNames.end())
            return it->second;
    }
    return QStringLiteral("Normal");
}

bool Drawing::layerIsXref(LayerId layer) const
{
    const Slot &s = d->slot(layer);
    // A '|' in the name or flag bit 16 marks the layer.
    return s.name.contains(QLatin1Char('|')) || (s.flags & 16);
}

void Drawing::deleteLayer(LayerId layer)
{
    UndoScope step(*d);
    Slot &s = d->slot(layer);
    // Builds the handle map before anything changes.
    d->layerHandles();
    const QString folded = s.folded();
    if (folded == QLatin1String("0") || folded == QLatin1String("defpoints")
        || currentLayer() == layer || layerIsXref(layer))
        raise(acad::err::LockedOrInUse);
    // Only a layer that no object names can be deleted.
    if (!d->refsOf(layer).empty())
        raise(acad::err::LockedOrInUse);
    // Viewport frozen-layer entries pointing at it.
    const std::uint64_t handle = s.handle;
    for (EntityId v : d->viewportEnts) {
        const std::int32_t r = d->ents[size_t(v)].rec;
        RecordEditor ed = d->editor(r);
        std::vector<int> drop;
        // Stops at the first code of 1000 or more, so only non-xdata 331 and 341 groups are
        // matched. A zero handle matches nothing.
        for (int i = 0; i < int(ed.groups().size()); ++i) {
            const Group &g = ed.groups()[size_t(i)];
            if (g.code >= 1000)
                break;
            if ((g.code == 331 || g.code == 341) && handle
                && parseHandle(stringValue(ed.bytes(), g, d->fmt)) == handle)
                drop.push_back(i);
        }
        forEachXdataLayer(*d, ed, [&](int i, const QString &n) {
            if (d->layerNamed(n) == layer)
                drop.push_back(i);
        });
        if (drop.empty())
            continue;
        ed.removeAll(std::move(drop));
        d->commit(r, ed);
    }
    // Then the layer's record is marked deleted, its name released, the slot marked erased, and
    // its handle and table place removed, each with an undo entry first.
    d->dropLayerIndexes();
    if (s.rec >= 0) {
        d->undo->record(s.rec);
        d->recs[size_t(s.rec)].deleted = true;
    }
    d->leaveName(layer);
    d->undo->slot(layer);
    s.erased = true;
    if (s.handle) {
        d->undo->layerHandle(s.handle);
        d->layerHandles().remove(s.handle);
    }
    const auto at = std::find(d->order.begin(), d->order.end(), layer);
    d->undo->orderErase(int(at - d->order.begin()));
    d->order.erase(at);
    d->dirty = true;
}

LayerId Drawing::currentLayer() const
{
    // An empty or unknown current name falls back to "0". The result is NoLayer when "0" is
    // missing too.
    LayerId id = findLayer(d->clayer.isEmpty() ? QStringLiteral("0") : d->clayer);
    if (id == NoLayer)
        id = findLayer(QStringLiteral("0"));
    return id;
}

void Drawing::setCurrentLayer(LayerId layer)
{
    UndoScope step(*d);
    const Slot &s = d->slot(layer);
    // A frozen layer cannot be made current.
    if (s.flags & 1)
        raise(acad::err::InvalidLayer);
    const LayerId before = currentLayer();
    // Returns early only when the stored name is spelled exactly the same, so a case-only
    // difference still rewrites the header.
    if (before == layer && d->clayer == s.name)
        return;
    d->undo->currentLayer();
    d->clayer = s.name;
    // The previous current layer may now have no reason to exist, so keepLayer gives it a record
    // when it would otherwise vanish.
    d->keepLayer(before);
    d->setHeaderVar("$CLAYER", 8, d->encode(s.name));
}

QStringList Drawing::linetypeNames() const
{
    QStringList out;
    // Names come out in the table's order.
    for (const QString &n : d->linetypes)
        out << n;
    return out;
}

bool Drawing::hasLinetype(const QString &name) const
{
    // The comparison ignores case.
    for (const QString &n : d->linetypes)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace host
