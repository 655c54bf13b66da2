/*
 * Adapts the host's open drawings to the acad automation interfaces: an application over the Host,
 * a document over each OpenDrawing, and collections and objects for its layers, linetypes,
 * entities and selection sets. Every wrapper keeps only a weak pointer and locks it again on each
 * call through lockDrawing or HostApplication::host. As a result, a closed drawing or an ended
 * host turns into an AcadError carrying an error number. Layers and entities are held by id and
 * checked for erasure before use, so a wrapper may outlive its object. Several setters call touch
 * or requestRedraw after the edit, and every failure is thrown through fail.
 */
#include "host/automation.h"

#include "host/dxf/error_texts.h"
#include "host/flatten.h"
#include "host/host.h"
#include "host/selection_filter.h"
#include "host/ui/host_window.h"
#include "host/wmf_writer.h"

#include <algorithm>

namespace host {

namespace {

using acad::AcadError;
namespace err = acad::err;

// Throws a text that is already formatted, as used after errorText(...).arg(...) has filled in its
// values.
[[noreturn]] void fail(long number, const QString &description)
{
    throw AcadError(number, description);
}

// A description marked for translation in the "host::AcadError" context.
[[noreturn]] void fail(long number, const char *description)
{
    // Runs the marked text through errorText before throwing.
    throw AcadError(number, errorText(description));
}

// There are three cases. An expired pointer fails. A drawing with no host is returned as it is. A
// hosted drawing is returned only while its host still finds it, so a drawing the host has closed
// fails with NoDocument even if something else still owns it.
std::shared_ptr<OpenDrawing> lockDrawing(const std::weak_ptr<OpenDrawing> &weak)
{
    auto d = weak.lock();
    if (!d || !d->host() || !d->host()->find(d.get())) {
        // Drawings made by tools have no host; they live while referenced.
        if (d && !d->host())
            return d;
        fail(err::NoDocument, QT_TRANSLATE_NOOP("host::AcadError", "The drawing has been closed"));
    }
    return d;
}

// ---- model space, state, linetypes ---------------------------------------

class HostModelSpace : public acad::AcadModelSpace {
public:
    explicit HostModelSpace(std::weak_ptr<OpenDrawing> d) : m_drawing(std::move(d)) {}

private:
    std::weak_ptr<OpenDrawing> m_drawing;
};

class HostState : public acad::AcadState {
public:
    explicit HostState(std::weak_ptr<Host> host) : m_host(std::move(host)) {}
    // Fails once the host has ended. Otherwise it gives the host one step while a script runs,
    // then reports whether the host is idle.
    bool IsQuiescent() const override
    {
        auto h = m_host.lock();
        if (!h || !h->isRunning())
            fail(err::HostClosed, QT_TRANSLATE_NOOP("host::AcadError", "The drawing host has ended"));
        // A caller that polls without running the event loop still lets a
        // running script go on, as it would with a host of its own process.
        if (h->scriptRunning())
            h->step();
        return h->isQuiescent();
    }

private:
    std::weak_ptr<Host> m_host;
};

class HostLinetype : public acad::AcadLinetype {
public:
    // The name is stored when Item builds the object, so it does not follow later renames.
    explicit HostLinetype(QString name) : m_name(std::move(name)) {}
    QString Name() const override { return m_name; }

private:
    QString m_name;
};

class HostLinetypes : public acad::AcadLinetypes {
public:
    explicit HostLinetypes(std::weak_ptr<OpenDrawing> d) : m_drawing(std::move(d)) {}
    // Count and Item each lock the drawing and read the names again, so they can disagree if
    // linetypes change between calls.
    long Count() const override { return lockDrawing(m_drawing)->drawing().linetypeNames().size(); }
    acad::LinetypePtr Item(long index) const override
    {
        const QStringList names = lockDrawing(m_drawing)->drawing().linetypeNames();
        if (index < 0 || index >= names.size())
            fail(err::InvalidIndex, QT_TRANSLATE_NOOP("host::AcadError", "Invalid index"));
        return std::make_shared<HostLinetype>(names[index]);
    }

private:
    std::weak_ptr<OpenDrawing> m_drawing;
};

// ---- layers ---------------------------------------------------------------

class HostLayer : public acad::AcadLayer {
public:
    // The layer is identified by its id, not a pointer. Every accessor goes through open, which
    // fails with ObjectErased once layerExists rejects the id.
    HostLayer(std::weak_ptr<OpenDrawing> d, LayerId id) : m_drawing(std::move(d)), m_id(id) {}

    LayerId id() const { return m_id; }
    std::shared_ptr<OpenDrawing> open() const
    {
        auto d = lockDrawing(m_drawing);
        if (!d->drawing().layerExists(m_id))
            fail(err::ObjectErased, QT_TRANSLATE_NOOP("host::AcadError", "Object was erased"));
        return d;
    }

    // setName and the LayerOn, Freeze and Color setters request a redraw after the change. The
    // lock, plottable, viewport, lineweight and linetype setters only change the drawing.
    QString Name() const override { return open()->drawing().layerName(m_id); }
    void setName(const QString &name) override
    {
        auto d = open();
        d->drawing().setLayerName(m_id, name);
        d->requestRedraw();
    }
    bool LayerOn() const override { return open()->drawing().layerOn(m_id); }
    void setLayerOn(bool on) override { changeShown([&](Drawing &dr) { dr.setLayerOn(m_id, on); }); }
    bool Freeze() const override { return open()->drawing().layerFrozen(m_id); }
    void setFreeze(bool frozen) override
    {
        changeShown([&](Drawing &dr) { dr.setLayerFrozen(m_id, frozen); });
    }
    bool Lock() const override { return open()->drawing().layerLocked(m_id); }
    void setLock(bool locked) override { open()->drawing().setLayerLocked(m_id, locked); }
    bool Plottable() const override { return open()->drawing().layerPlottable(m_id); }
    void setPlottable(bool plottable) override { open()->drawing().setLayerPlottable(m_id, plottable); }
    bool ViewportDefault() const override { return open()->drawing().layerFrozenInNewViewports(m_id); }
    void setViewportDefault(bool frozen) override
    {
        open()->drawing().setLayerFrozenInNewViewports(m_id, frozen);
    }
    int Color() const override { return open()->drawing().layerColor(m_id); }
    void setColor(int color) override { changeShown([&](Drawing &dr) { dr.setLayerColor(m_id, color); }); }
    int Lineweight() const override { return open()->drawing().layerLineweight(m_id); }
    void setLineweight(int lineweight) override { open()->drawing().setLayerLineweight(m_id, lineweight); }
    QString Linetype() const override { return open()->drawing().layerLinetype(m_id); }
    void setLinetype(const QString &name) override { open()->drawing().setLayerLinetype(m_id, name); }
    QString PlotStyleName() const override { return open()->drawing().layerPlotStyleName(m_id); }
    void Delete() override
    {
        auto d = open();
        d->drawing().deleteLayer(m_id);
    }

    // An expired drawing gives null here, so the result is false for any live d.
    bool belongsTo(const OpenDrawing *d) const { return m_drawing.lock().get() == d; }

private:
    // Opens and checks the layer before the change and requests a redraw only after the change
    // returns. A change that throws skips the redraw.
    template <typename F>
    void changeShown(F &&change)
    {
        auto d = open();
        change(d->drawing());
        d->requestRedraw();
    }

    std::weak_ptr<OpenDrawing> m_drawing;
    LayerId m_id;
};

class HostLayers : public acad::AcadLayers {
public:
    explicit HostLayers(std::weak_ptr<OpenDrawing> d) : m_drawing(std::move(d)) {}
    long Count() const override { return lockDrawing(m_drawing)->drawing().layerCount(); }
    acad::LayerPtr Item(long index) const override
    {
        auto d = lockDrawing(m_drawing);
        if (index < 0 || index >= d->drawing().layerCount())
            fail(err::InvalidIndex, QT_TRANSLATE_NOOP("host::AcadError", "Invalid index"));
        // The index is cast to int only after the range check against layerCount.
        return std::make_shared<HostLayer>(m_drawing, d->drawing().layerAt(static_cast<int>(index)));
    }
    acad::LayerPtr Item(const QString &name) const override
    {
        auto d = lockDrawing(m_drawing);
        const LayerId id = d->drawing().findLayer(name);
        // Whatever matching findLayer uses decides what counts as the same name; a NoLayer result
        // turns into KeyNotFound.
        if (id == NoLayer)
            fail(err::KeyNotFound, QT_TRANSLATE_NOOP("host::AcadError", "Key not found"));
        return std::make_shared<HostLayer>(m_drawing, id);
    }
    acad::LayerPtr Add(const QString &name) override
    {
        auto d = lockDrawing(m_drawing);
        return std::make_shared<HostLayer>(m_drawing, d->drawing().addLayer(name));
    }
    // The table straight from the drawing: one lock, no object a layer.
    bool ReadProperties(long count, std::vector<acad::LayerProperties> &out) const override
    {
        auto d = lockDrawing(m_drawing);
        const Drawing &dr = d->drawing();
        // A negative count gives an empty vector and true. For a count above layerCount, the rows
        // below layerCount are filled before InvalidIndex is thrown, so out stays resized and
        // partly filled. With count 5 and 3 layers, rows 0 to 2 are filled and the call fails at
        // row 3.
        out.resize(static_cast<size_t>(std::max(count, 0L)));
        for (long i = 0; i < count; ++i) {
            if (i >= dr.layerCount())
                fail(err::InvalidIndex, QT_TRANSLATE_NOOP("host::AcadError", "Invalid index"));
            const LayerId id = dr.layerAt(static_cast<int>(i));
            acad::LayerProperties &s = out[static_cast<size_t>(i)];
            s.Name = dr.layerName(id);
            s.Linetype = dr.layerLinetype(id);
            s.PlotStyleName = dr.layerPlotStyleName(id);
            s.Freeze = dr.layerFrozen(id);
            s.LayerOn = dr.layerOn(id);
            s.Lock = dr.layerLocked(id);
            s.ViewportDefault = dr.layerFrozenInNewViewports(id);
            s.Plottable = dr.layerPlottable(id);
            s.Color = dr.layerColor(id);
            s.Lineweight = dr.layerLineweight(id);
        }
        return true;
    }

private:
    std::weak_ptr<OpenDrawing> m_drawing;
};

// ---- entities -------------------------------------------------------------

class HostEntity : public acad::AcadEntity {
public:
    HostEntity(std::weak_ptr<OpenDrawing> d, EntityId id) : m_drawing(std::move(d)), m_id(id) {}

    EntityId id() const { return m_id; }
    std::shared_ptr<OpenDrawing> open() const
    {
        auto d = lockDrawing(m_drawing);
        if (!d->drawing().entityExists(m_id))
            fail(err::ObjectErased, QT_TRANSLATE_NOOP("host::AcadError", "Object was erased"));
        return d;
    }
    bool belongsTo(const OpenDrawing *d) const { return m_drawing.lock().get() == d; }
    // An object on a locked layer cannot be changed (moving it there can).
    std::shared_ptr<OpenDrawing> openForWrite() const
    {
        auto d = open();
        const Drawing &drawing = d->drawing();
        const LayerId layer = drawing.entityLayerId(m_id);
        // An entity with no layer (NoLayer) skips the lock check.
        if (layer != NoLayer && drawing.layerLocked(layer))
            fail(err::OnLockedLayer, QT_TRANSLATE_NOOP("host::AcadError", "On locked layer"));
        return d;
    }

    void setLayer(const QString &name) override
    {
        auto d = openForWrite();
        d->drawing().setEntityLayer(m_id, name);
        // Entity setters mark the drawing with touch rather than calling requestRedraw.
        d->touch();
    }
    void setColor(int color) override
    {
        auto d = openForWrite();
        d->drawing().setEntityColor(m_id, color);
        d->touch();
    }
    void setLinetype(const QString &name) override
    {
        auto d = openForWrite();
        d->drawing().setEntityLinetype(m_id, name);
        d->touch();
    }
    QString TextString() const override
    {
        auto d = open();
        if (!d->drawing().hasText(m_id))
            fail(err::NotSupported, QT_TRANSLATE_NOOP("host::AcadError", "Object doesn't support this property or method"));
        return d->drawing().entityText(m_id);
    }
    void setTextString(const QString &text) override
    {
        // The text check runs before openForWrite, so an entity without text reports NotSupported
        // even on a locked layer. openForWrite is then called only for its lock check, and the
        // drawing from open is used.
        auto d = open();
        if (!d->drawing().hasText(m_id))
            fail(err::NotSupported, QT_TRANSLATE_NOOP("host::AcadError", "Object doesn't support this property or method"));
        openForWrite();
        d->drawing().setEntityText(m_id, text);
        d->touch();
    }
    QString Handle() const override { return open()->drawing().entityHandle(m_id); }

private:
    std::weak_ptr<OpenDrawing> m_drawing;
    EntityId m_id;
};

// ---- selection sets -------------------------------------------------------

class HostSelectionSet : public acad::AcadSelectionSet {
public:
    HostSelectionSet(std::weak_ptr<OpenDrawing> d, std::weak_ptr<SelectionSetData> set)
        : m_drawing(std::move(d)), m_set(std::move(set))
    {
    }

    QString Name() const override { return data().second->name; }

    void Select(int mode, const acad::FilterTypes &types, const acad::FilterData &values) override
    {
        auto [d, set] = data();
        // Only mode 5 is accepted; any other mode fails with its number in the message. Matches
        // from selectAll are added to what the set already holds, because the set is not cleared
        // first.
        if (mode != 5)
            fail(err::InvalidInput, errorText(QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: selection mode %1 needs points")).arg(mode));
        const SelectionFilter filter(types, values);
        for (EntityId e : filter.selectAll(d->drawing()))
            set->add(e);
    }

    void SelectOnScreen(const acad::FilterTypes &types, const acad::FilterData &values) override
    {
        auto [d, set] = data();
        const SelectionFilter filter(types, values);
        Host *host = d->host();
        if (!host)
            fail(err::InvalidInput, QT_TRANSLATE_NOOP("host::AcadError", "No window to pick in"));
        // A cancelled pick returns with the set unchanged.
        const PickAnswer answer = host->pick(*d);
        if (answer.cancelled)
            return;
        if (!m_set.lock() || !host->find(d.get()))
            return; // closed or deleted while the user picked
        const Drawing &drawing = d->drawing();
        // Handles that are unknown, that are not top-level, or that fail the filter are skipped
        // without an error.
        for (const QString &handle : answer.handles) {
            const EntityId e = drawing.findEntity(handle);
            if (e != NoEntity && drawing.isTopLevel(e) && filter.matches(drawing, e))
                set->add(e);
        }
    }

    void AddItems(const std::vector<acad::EntityPtr> &items) override
    {
        // Every item is checked before any is added, so one foreign or erased item fails the call
        // with nothing added.
        auto [d, set] = data();
        std::vector<EntityId> ids;
        ids.reserve(items.size());
        for (const auto &item : items) {
            auto *entity = dynamic_cast<HostEntity *>(item.get());
            if (!entity || !entity->belongsTo(d.get()))
                fail(err::InvalidInput, QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: object of another drawing"));
            entity->open(); // erased objects fail
            ids.push_back(entity->id());
        }
        for (EntityId e : ids)
            set->add(e);
    }

    void Clear() override { data().second->clear(); }
    long Count() const override { return static_cast<long>(data().second->items.size()); }

    acad::EntityPtr Item(long index) const override
    {
        auto [d, set] = data();
        if (index < 0 || index >= static_cast<long>(set->items.size()))
            fail(err::InvalidIndex, QT_TRANSLATE_NOOP("host::AcadError", "Invalid index"));
        return std::make_shared<HostEntity>(m_drawing, set->items[static_cast<size_t>(index)]);
    }

    void Delete() override
    {
        // Removes the set from the drawing's list. Other wrappers hold it only weakly, so they
        // fail with ObjectErased once no shared owner, such as a setData result, remains.
        auto [d, set] = data();
        auto &sets = d->selectionSets();
        sets.erase(std::remove(sets.begin(), sets.end(), set), sets.end());
    }

    std::shared_ptr<SelectionSetData> setData() const { return data().second; }

private:
    std::pair<std::shared_ptr<OpenDrawing>, std::shared_ptr<SelectionSetData>> data() const
    {
        // A closed drawing fails first through lockDrawing; an expired set then fails with
        // ObjectErased.
        auto d = lockDrawing(m_drawing);
        auto set = m_set.lock();
        if (!set)
            fail(err::ObjectErased, QT_TRANSLATE_NOOP("host::AcadError", "Object was erased"));
        return {d, set};
    }

    std::weak_ptr<OpenDrawing> m_drawing;
    std::weak_ptr<SelectionSetData> m_set;
};

class HostSelectionSets : public acad::AcadSelectionSets {
public:
    explicit HostSelectionSets(std::weak_ptr<OpenDrawing> d) : m_drawing(std::move(d)) {}

    long Count() const override
    {
        return static_cast<long>(lockDrawing(m_drawing)->selectionSets().size());
    }
    acad::SelectionSetPtr Item(long index) const override
    {
        auto d = lockDrawing(m_drawing);
        auto &sets = d->selectionSets();
        if (index < 0 || index >= static_cast<long>(sets.size()))
            fail(err::InvalidIndex, QT_TRANSLATE_NOOP("host::AcadError", "Invalid index"));
        return std::make_shared<HostSelectionSet>(m_drawing, sets[static_cast<size_t>(index)]);
    }
    // Names compare case-insensitively, as in Add's duplicate check, so "a" finds a set added as
    // "A". The fail after the loop never returns.
    acad::SelectionSetPtr Item(const QString &name) const override
    {
        auto d = lockDrawing(m_drawing);
        for (const auto &set : d->selectionSets())
            if (set->name.compare(name, Qt::CaseInsensitive) == 0)
                return std::make_shared<HostSelectionSet>(m_drawing, set);
        fail(err::KeyNotFound, QT_TRANSLATE_NOOP("host::AcadError", "Key not found"));
    }
    acad::SelectionSetPtr Add(const QString &name) override
    {
        auto d = lockDrawing(m_drawing);
        // Names of only whitespace count as empty. Duplicates are found case-insensitively, so
        // adding "SET1" next to "Set1" fails with DuplicateKey.
        if (name.trimmed().isEmpty())
            fail(err::InvalidInput, QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: empty name"));
        for (const auto &set : d->selectionSets())
            if (set->name.compare(name, Qt::CaseInsensitive) == 0)
                fail(err::DuplicateKey, QT_TRANSLATE_NOOP("host::AcadError", "Duplicate record name"));
        auto set = std::make_shared<SelectionSetData>();
        set->name = name;
        // The drawing's list owns the set; the returned wrapper refers to it only weakly.
        d->selectionSets().push_back(set);
        return std::make_shared<HostSelectionSet>(m_drawing, set);
    }

private:
    std::weak_ptr<OpenDrawing> m_drawing;
};

// ---- document -------------------------------------------------------------

class HostDocument : public acad::AcadDocument {
public:
    explicit HostDocument(std::weak_ptr<OpenDrawing> d) : m_drawing(std::move(d)) {}

    QString FullName() const override { return lockDrawing(m_drawing)->fullName(); }
    QString Name() const override { return lockDrawing(m_drawing)->name(); }
    QString Path() const override { return lockDrawing(m_drawing)->path(); }
    acad::ModelSpacePtr ModelSpace() const override
    {
        // lockDrawing is called here only to fail early on a closed drawing; the returned
        // collection locks again on each call.
        lockDrawing(m_drawing);
        return std::make_shared<HostModelSpace>(m_drawing);
    }
    acad::LayersPtr Layers() const override
    {
        lockDrawing(m_drawing);
        return std::make_shared<HostLayers>(m_drawing);
    }
    acad::LinetypesPtr Linetypes() const override
    {
        lockDrawing(m_drawing);
        return std::make_shared<HostLinetypes>(m_drawing);
    }
    acad::LayerPtr ActiveLayer() const override
    {
        auto d = lockDrawing(m_drawing);
        return std::make_shared<HostLayer>(m_drawing, d->drawing().currentLayer());
    }
    void setActiveLayer(const acad::LayerPtr &layer) override
    {
        auto d = lockDrawing(m_drawing);
        auto *hostLayer = dynamic_cast<HostLayer *>(layer.get());
        // Only a HostLayer of this same drawing is accepted, and open() rejects an erased layer
        // before it is made current.
        if (!hostLayer || !hostLayer->belongsTo(d.get()))
            fail(err::InvalidInput, QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: layer of another drawing"));
        hostLayer->open();
        d->drawing().setCurrentLayer(hostLayer->id());
    }
    // Layout 0 reports 1, and any other layout reports 0.
    int ActiveSpace() const override { return lockDrawing(m_drawing)->activeLayout() == 0 ? 1 : 0; }
    bool MSpace() const override { return lockDrawing(m_drawing)->modelSpaceActive(); }
    void Regen(int) override
    {
        // The argument is ignored. Regenerating here means marking the drawing touched and
        // requesting a redraw.
        auto d = lockDrawing(m_drawing);
        d->touch();
        d->requestRedraw();
    }
    acad::SelectionSetsPtr SelectionSets() const override
    {
        lockDrawing(m_drawing);
        return std::make_shared<HostSelectionSets>(m_drawing);
    }
    acad::EntityPtr HandleToObject(const QString &handle) const override
    {
        auto d = lockDrawing(m_drawing);
        // Surrounding spaces are trimmed before the lookup.
        const EntityId e = d->drawing().findEntity(handle.trimmed());
        if (e == NoEntity)
            fail(err::InvalidInput, QT_TRANSLATE_NOOP("host::AcadError", "Unknown handle"));
        return std::make_shared<HostEntity>(m_drawing, e);
    }
    void Export(const QString &fileName, const QString &extension,
                const acad::SelectionSetPtr &selectionSet) override
    {
        auto d = lockDrawing(m_drawing);
        // Only WMF is accepted, in any letter case.
        if (extension.compare(QLatin1String("WMF"), Qt::CaseInsensitive) != 0)
            fail(err::InvalidInput, errorText(QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: export type %1")).arg(extension));
        auto *set = dynamic_cast<HostSelectionSet *>(selectionSet.get());
        // A null selectionSet leaves the entity list empty, while a set from another
        // implementation fails.
        std::vector<EntityId> entities;
        if (set)
            entities = set->setData()->items;
        else if (selectionSet)
            fail(err::InvalidInput, QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: selection set of another host"));
        const Primitives primitives = visiblePrimitives(d->drawing(), entities);
        QString error;
        // The extension is always appended, so "out" becomes "out.wmf".
        const QString target = fileName + QStringLiteral(".wmf");
        if (!writePlaceableWmf(target, primitives, &error))
            fail(err::FileError, errorText(QT_TRANSLATE_NOOP("host::AcadError", "File error: %1: %2")).arg(target, error));
    }
    void StartUndoMark(const QString &name) override
    {
        lockDrawing(m_drawing)->drawing().beginUndoStep(name);
    }
    void EndUndoMark() override { lockDrawing(m_drawing)->drawing().endUndoStep(); }
    long UndoRedoCount() const override { return lockDrawing(m_drawing)->undoRedoCount(); }

private:
    std::weak_ptr<OpenDrawing> m_drawing;
};

// ---- application ----------------------------------------------------------

class HostApplication : public acad::AcadApplication {
public:
    explicit HostApplication(std::weak_ptr<Host> host) : m_host(std::move(host)) {}

    QString Caption() const override
    {
        // Prefers the live window title and falls back to the host's stored caption when there is
        // no window.
        Host &h = host();
        if (h.window())
            return h.window()->windowTitle();
        return h.caption();
    }
    void setWindowState(int state) override
    {
        // Only states 1 to 3 are accepted. A valid state with no window does nothing.
        if (state < 1 || state > 3)
            fail(err::InvalidInput, errorText(QT_TRANSLATE_NOOP("host::AcadError", "Invalid input: window state %1")).arg(state));
        if (HostWindow *w = host().window())
            w->setWindowStateCode(state);
    }
    // These still fail when the host has ended, but when there is no window the change is dropped.
    void setWidth(int pixels) override { withWindow([&](HostWindow &w) { w.setOuterWidth(pixels); }); }
    void setHeight(int pixels) override { withWindow([&](HostWindow &w) { w.setOuterHeight(pixels); }); }
    void setWindowTop(int pixels) override { withWindow([&](HostWindow &w) { w.setOuterTop(pixels); }); }
    void setWindowLeft(int pixels) override { withWindow([&](HostWindow &w) { w.setOuterLeft(pixels); }); }
    void setVisible(bool visible) override { withWindow([&](HostWindow &w) { w.setVisible(visible); }); }
    acad::DocumentPtr ActiveDocument() const override
    {
        // The document holds the active drawing weakly; no active drawing gives NoDocument.
        auto d = host().activeDrawing();
        if (!d)
            fail(err::NoDocument, QT_TRANSLATE_NOOP("host::AcadError", "No document is open"));
        return std::make_shared<HostDocument>(d);
    }
    void Update() override
    {
        if (HostWindow *w = host().window())
            w->refresh();
    }
    acad::StatePtr GetAcadState() const override
    {
        // Called only so an ended host fails with HostClosed now; the state object locks the host
        // again on each poll.
        host();
        return std::make_shared<HostState>(m_host);
    }
    std::shared_ptr<void> AdviseStateChanged(std::function<void()> callback) override
    {
        Host &h = host();
        // Disconnects when the client lets go of it.
        struct Subscription {
            std::vector<QMetaObject::Connection> connections;
            ~Subscription()
            {
                for (const auto &c : connections)
                    QObject::disconnect(c);
            }
        };
        auto sub = std::make_shared<Subscription>();
        // The callback is moved into one shared copy, so the three connections call the same
        // function object.
        auto call = [cb = std::make_shared<std::function<void()>>(std::move(callback))] { (*cb)(); };
        // Each connection uses the host as its context, so Qt drops it if the host is destroyed
        // first. The subscription's destructor disconnects whatever is left.
        sub->connections.push_back(QObject::connect(&h, &Host::busyChanged, &h, call));
        sub->connections.push_back(QObject::connect(&h, &Host::drawingsChanged, &h, call));
        sub->connections.push_back(QObject::connect(&h, &Host::quitting, &h, call));
        // Returned as shared_ptr<void>; releasing the last copy runs the destructor of
        // Subscription.
        return sub;
    }
    std::optional<acad::ScriptRecord> LastScript() const override { return host().lastScript(); }

private:
    Host &host() const
    {
        // Fails with HostClosed both when the host is gone and when it is no longer running.
        auto h = m_host.lock();
        if (!h || !h->isRunning())
            fail(err::HostClosed, QT_TRANSLATE_NOOP("host::AcadError", "The drawing host has ended"));
        return *h;
    }
    template <typename F>
    void withWindow(F &&f)
    {
        if (HostWindow *w = host().window())
            f(*w);
    }

    std::weak_ptr<Host> m_host;
};

} // namespace

acad::ApplicationPtr applicationFor(const std::shared_ptr<Host> &host)
{
    // The application holds the host weakly, so it does not keep the host alive; its calls fail
    // once the host ends.
    return std::make_shared<HostApplication>(host);
}

acad::DocumentPtr documentFor(const std::shared_ptr<OpenDrawing> &drawing)
{
    // A drawing without a host stays usable for as long as some owner keeps it, as lockDrawing
    // allows.
    return std::make_shared<HostDocument>(drawing);
}

} // namespace host
