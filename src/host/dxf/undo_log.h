// The undo history of one drawing.
//
// Every change is recorded at the point where the drawing's state is
// modified, as the value that location held before (a record's bytes, a
// layer's cached fields, a name index entry, ...) or as the inverse of a
// structural step (an entry added to the layer order).  A step costs what it
// changed, never a copy of the drawing.  Undoing a step swaps every recorded
// value with the current one, newest first; redoing swaps them back, oldest
// first, so the same entries serve both directions and the saved bytes after
// an undo are those before the change.
//
// Steps are opened and closed in nested pairs; only the outermost pair makes
// a step, named by its opener.  Changes made with no step open form one
// step that is closed by the next opener, undo or redo.
#pragma once

#include "host/dxf/drawing_impl.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace host::dxf {

class UndoLog {
public:
    explicit UndoLog(Drawing::Impl &d) : m_d(d) {}

    // ---- recording: each called just before the location changes ---------
    void record(std::int32_t r);          // a record's bytes or its deleted flag
    void slot(LayerId id);                // a layer's cached fields
    void link(EntityId e);                // an object about to leave its layer
    void folded(const QString &key);      // an entry of the name index
    // A layer about to leave the twins of its folded name (key, spelled name).
    void twin(const QString &key, const QString &name, LayerId id);
    void layerHandle(std::uint64_t handle);
    void orderInsert(int index);          // order gets a layer at index
    void orderErase(int index);           // order loses the layer at index
    void inserted(std::int32_t before);   // the records written before `before`
    void currentLayer();                  // the current layer's name
    void headerVar(const std::string &var); // a header variable set on writing
    void structure();                     // the header and layer table records
    void handles();                       // the next handle and $HANDSEED

    // ---- steps -------------------------------------------------------------
    void begin(const QString &name);
    void end();
    bool canUndo();
    bool canRedo();
    QString undoName();
    QString redoName();
    bool undo();
    bool redo();
    void clear();
    void setLimit(int steps);
    // Bytes the history holds (its steps and the values they keep).
    std::size_t memory() const;
    // Reading a file is no change: nothing is recorded until resumed.
    void pause(bool paused) { m_paused = paused; }

private:
    struct RecEntry {
        std::int32_t r;
        Rec rec;
        std::string bytes; // the record's rewritten bytes, when rec.edit >= 0
    };
    struct SlotEntry {
        LayerId id;
        Slot slot;
    };
    struct LinkEntry {
        EntityId e;
        LayerId layer;
    };
    struct FoldedEntry {
        QString key;
        std::optional<LayerId> value;
    };
    struct TwinEntry {
        QString key;
        QString name;
        LayerId id;
        bool present; // the layer is among the twins now
    };
    struct HandleEntry {
        std::uint64_t handle;
        std::optional<LayerId> value;
    };
    struct OrderEntry {
        int index;
        LayerId id;
        bool present; // the layer is at index now
    };
    struct InsertedEntry {
        std::int32_t before;
        std::optional<std::vector<std::int32_t>> list;
    };
    struct CurrentLayerEntry {
        QString clayer;
    };
    struct HeaderVarEntry {
        std::string var;
        std::optional<std::pair<int, std::string>> value;
    };
    struct StructureEntry {
        std::int32_t headerRec, tablesEndRec, layerTableRec, layerEndtabRec;
        std::uint64_t layerTableHandle;
    };
    struct HandlesEntry {
        std::uint64_t next;
        bool changed;
    };
    using Entry = std::variant<RecEntry, SlotEntry, LinkEntry, FoldedEntry, TwinEntry, HandleEntry,
                               OrderEntry, InsertedEntry, CurrentLayerEntry, HeaderVarEntry,
                               StructureEntry, HandlesEntry>;
    struct Step {
        QString name;
        std::vector<Entry> entries;
    };

    bool recording();
    void add(Entry e);
    // True when every value the step recorded is the value there now (a
    // command that set back what it changed): such a step is not kept.
    bool unchanged(const Step &step) const;
    void seal();
    void resetOpen(); // no step open, nothing seen
    void toggle(Entry &e);
    bool replay(std::deque<Step> &from, std::deque<Step> &to, bool backwards);

    Drawing::Impl &m_d;
    std::deque<Step> m_undo;
    std::deque<Step> m_redo;
    Step m_open;
    int m_depth = 0;
    bool m_loose = false;   // m_open holds changes made with no step open
    bool m_replaying = false;
    bool m_paused = false;
    std::unordered_set<std::int32_t> m_seenRecs;
    std::unordered_set<LayerId> m_seenSlots;
    std::unordered_set<std::int32_t> m_seenInserted;
    bool m_seenStructure = false;
    int m_limit = 100;
};

// Opens a step for as long as it lives: each public change of the drawing
// is one step unless a caller's step is open around it.
class UndoScope {
public:
    explicit UndoScope(Drawing::Impl &d, const QString &name = QString()) : m_log(*d.undo)
    {
        m_log.begin(name);
    }
    ~UndoScope() { m_log.end(); }
    UndoScope(const UndoScope &) = delete;
    UndoScope &operator=(const UndoScope &) = delete;

private:
    UndoLog &m_log;
};

} // namespace host::dxf
