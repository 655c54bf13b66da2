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

namespace host {

using namespace dxf;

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
    const QString newFolded = name.toCaseFolded();
    if (newFolded != oldFolded && d->byFolded.contains(newFolded))
        raise(acad::err::DuplicateKey);
    // A layer only objects name gets its table record now.
    d->materialize(layer);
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
            if (n.toCaseFolded() == oldFolded)
                hits.push_back(i);
        });
        if (hits.empty())
            continue;
        for (int i : hits)
            ed.setString(i, encoded);
        d->commit(r, ed);
    }
    // The current layer.
    if (d->clayer.toCaseFolded() == oldFolded) {
        d->undo->currentLayer();
        d->clayer = name;
        d->setHeaderVar("$CLAYER", 8, encoded);
    }
    d->undo->folded(oldFolded);
    d->byFolded.remove(oldFolded);
    d->undo->folded(newFolded);
    d->byFolded.set(newFolded, layer, name);
    d->undo->slot(layer);
    s.name = name;
    d->dirty = true;
}

} // namespace host
