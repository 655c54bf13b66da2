// Inner state of host::Drawing, shared by the reader, the writer and the
// model operations.
#pragma once

#include "host/dxf/drawing.h"
#include "host/dxf/groups.h"
#include "host/dxf/mapped_file.h"
#include "host/dxf/name_index.h"
#include "host/dxf/text_codec.h"

#include <QHash>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host {

namespace dxf {

enum class RecKind : std::uint8_t {
    Other,
    Section,
    EndSec,
    Table,
    EndTab,
    TableEntry,
    Block,
    EndBlk,
    Entity,
    Object,
    Eof,
};

// One record of the file: the bytes from a group 0 up to the next.  A
// million of them are common, so this is kept to 16 bytes.
struct Rec {
    std::uint32_t offLow = 0; // offset into the source bytes (low 32 bits), while edit < 0
    std::uint32_t len = 0;
    std::int32_t edit = -1;   // index into Impl::edits once rewritten
    std::uint8_t offHigh = 0; // bits 32..39 of the offset
    RecKind kind = RecKind::Other;
    bool deleted = false;
    bool inserted = false;    // written before another record, see insertedBefore

    std::uint64_t offset() const { return std::uint64_t(offHigh) << 32 | offLow; }
    void setOffset(std::uint64_t off)
    {
        offLow = std::uint32_t(off);
        offHigh = std::uint8_t(off >> 32);
    }
};
static_assert(sizeof(Rec) == 16);

// One layer; tens of thousands are common, so this is kept to 64 bytes.
struct Slot {
    QString name;            // as the table (or first reference) spells it
    // Cached from the table record.
    std::uint64_t plotStyle = 0;
    std::uint64_t handle = 0;
    std::int32_t rec = -1;   // LAYER table record; -1: only referenced by objects
    int flags = 0;
    int color = 7;           // 62 as written (negative = off)
    std::int32_t linetype = 0; // in Impl::linetypeTexts; 0 is "Continuous"
    int lineweight = -3;
    bool plot = true;
    bool erased = false;

    // The case-folded name, its key in byFolded.
    QString folded() const { return name.toCaseFolded(); }
};
static_assert(sizeof(Slot) == 64);

enum EntFlag : std::uint8_t {
    EntSub = 1,       // ATTRIB / VERTEX / SEQEND of an INSERT or POLYLINE
    EntStruct = 2,    // BLOCK / ENDBLK
    EntPaper = 4,     // 67 = 1
    EntTop = 8,       // object of model space or a layout
    EntSynthHandle = 16, // handle made up here (file without handles)
    EntInBlock = 32,  // in a block definition (BLOCK and ENDBLK too), see Impl::blockOf
};

// One object; a million of them are common, so this is kept to 20 bytes
// (the handle in two halves, so nothing is aligned to 8).  Its block and
// its place in its layer's list are found elsewhere (Impl::blockOf,
// Impl::refPos); the ATTRIBs, VERTEXes and SEQEND of an INSERT or POLYLINE
// (EntSub) follow it.
struct Ent {
    std::uint32_t handleLow = 0;
    std::uint32_t handleHigh = 0;
    std::int32_t rec = -1;
    LayerId layer = NoLayer; // slot of group 8, NoLayer when there is none
    std::uint8_t flags = 0;
    // The length of the record's common part as read, 0 when it has none
    // or it is longer than this holds: its type, then only handle, owner,
    // space and the subclass marker "AcDbEntity", up to and with its layer,
    // the groups a reader of its geometry passes over.  Of the record as
    // read: not of one rewritten since (Rec::edit).
    std::uint8_t common = 0;

    std::uint64_t handle() const { return std::uint64_t(handleHigh) << 32 | handleLow; }
    void setHandle(std::uint64_t h)
    {
        handleLow = std::uint32_t(h);
        handleHigh = std::uint32_t(h >> 32);
    }
};
static_assert(sizeof(Ent) == 20);

struct Block {
    QString name;
    std::int32_t rec = -1;
    EntityId first = NoEntity;  // its BLOCK: the block's objects follow it
    std::vector<EntityId> ents; // in file order, BLOCK/ENDBLK left out
};

class UndoLog;

// Asks the system to back the whole 2 MiB pages inside [p, p + n) with huge
// pages: a big buffer filled at once then costs a few hundred page faults
// instead of one per 4 KiB.  Only a wish; nothing happens where the
// system does not grant it.
void adviseHugePages(const void *p, size_t n);

// Not noexcept on purpose: the standard library's tables then keep each
// key's hash beside it, so a look-up does not hash again every name it
// passes in its bucket.  (The layers by name, often tens of thousands, lie
// in a NameIndex instead.)
struct QStringHash {
    size_t operator()(const QString &s) const { return qHash(s); }
};

} // namespace dxf

struct Drawing::Impl {
    // ---- bytes -------------------------------------------------------------
    // The file's bytes where src maps them rather than holds them (it
    // outlives src).
    std::unique_ptr<dxf::MappedFile> mapped;
    QByteArray src;
    // Bytes [from, to) of src, read already, need not stay in memory.
    void releaseSource(size_t from, size_t to)
    {
        if (mapped)
            mapped->release(from, to);
    }
    dxf::Format fmt = dxf::Format::Ascii;
    dxf::AsciiStyle style;
    std::string prefix; // bytes before the first record (sentinel, BOM, comments)
    std::vector<dxf::Rec> recs;
    std::vector<std::string> edits;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> insertedBefore;
    bool dirty = false;
    std::uint64_t objectRevision = 0; // see Drawing::objectRevision
    size_t sourceEnd = 0;  // one past the EOF record in src (bytes after it are dropped)
    // Records each change for undo (undo_log.h); every change below goes
    // through one of its recording calls first.
    std::unique_ptr<dxf::UndoLog> undo;
    // Called before every change (see Drawing::setBeforeChange).
    std::function<void()> beforeChange;
    void aboutToChange() const
    {
        if (beforeChange)
            beforeChange();
    }
    QStringList repairs;   // what the reader mended, one sentence each

    // ---- header ------------------------------------------------------------
    std::int32_t headerRec = -1;
    QString acadver = QStringLiteral("AC1009");
    int version = 1009; // acadver as a number (1009 for R12, 0 for older releases)
    QString codePage;
    std::unique_ptr<dxf::TextCodec> codec;
    // $VAR -> (group code, encoded value), applied when written.
    std::map<std::string, std::pair<int, std::string>> headerOverrides;
    QString clayer; // $CLAYER as read or set
    bool hasHandles = false;
    std::uint64_t nextHandle = 1;
    bool handseedChanged = false;
    int pstyleMode = 1; // $PSTYLEMODE: 1 colour dependent, 0 named

    // ---- tables ------------------------------------------------------------
    std::int32_t tablesFirstRec = -1;  // SECTION of the (first) TABLES section
    std::int32_t tablesEndRec = -1;    // its ENDSEC
    std::int32_t contentStartRec = -1; // first section after HEADER and CLASSES (or EOF)
    std::int32_t layerTableRec = -1;
    std::int32_t layerEndtabRec = -1;
    std::uint64_t layerTableHandle = 0;
    std::vector<dxf::Slot> layerSlots;
    std::vector<LayerId> order; // table order
    // The first layer of each name, ignoring letter case.
    dxf::NameIndex byFolded;
    // Layers whose names repeat one another's, but for letter case: a
    // damaged file's table may hold "a-wall" beside "A-WALL" (or a name
    // twice), and no edit makes more.  Every layer of such a name is here
    // by its folded name and by its name as spelled, with its id (ids grow
    // in file order); a name finds the first layer of its exact spelling,
    // else byFolded's (layerNamed).  Empty for a sound file.
    std::set<std::pair<QString, LayerId>> twinsByFolded;
    std::set<std::pair<QString, LayerId>> twinsBySpelling;
    // Layers by handle, built on first use (layerHandles, which threads
    // reading the drawing may call at once): the first table record with a
    // handle keeps it.
    mutable QHash<std::uint64_t, LayerId> layerByHandle;
    mutable std::atomic<bool> layerByHandleBuilt{false};
    mutable std::mutex layerByHandleMutex;
    std::vector<QString> linetypes;
    // The layers' linetypes as they spell them, each text once (layers
    // mostly share a few); 0 is "Continuous".
    std::vector<QString> linetypeTexts{QStringLiteral("Continuous")};
    QHash<QString, std::int32_t> linetypeTextIndex{{QStringLiteral("Continuous"), 0}};
    // The linetype of the layer record read last, and its bytes.
    std::int32_t lastLinetype = 0;
    std::string lastLinetypeRaw;
    bool haveLastLinetype = false;
    std::unordered_map<std::uint64_t, QString> blockRecordNames; // handle -> name

    // ---- entities ----------------------------------------------------------
    std::vector<dxf::Ent> ents;
    // (handle, entity) sorted, built by entityByHandle on first use; no
    // entity is added after the file is read.
    mutable std::vector<std::pair<std::uint64_t, EntityId>> entByHandle;
    mutable bool entByHandleBuilt = false;
    // Every record with group 8 naming a layer, by layer; built on first
    // use (refsOf), then kept up to date, and each object's place in its
    // list then.
    mutable bool refsBuilt = false;
    mutable std::vector<std::vector<EntityId>> refLists;
    mutable std::vector<std::int32_t> refPos;
    // In file order; the objects of a block, from its BLOCK to its ENDBLK,
    // follow one another in ents.
    std::vector<dxf::Block> blocks;
    std::unordered_map<QString, std::int32_t, dxf::QStringHash> blockByFolded;
    std::vector<EntityId> viewportEnts;

    // ---- objects -----------------------------------------------------------
    std::unordered_map<std::uint64_t, std::int32_t> objByHandle;
    std::vector<std::int32_t> layoutRecs;
    // The layer indexes (LAYER_INDEX objects): each lists the objects of
    // every layer by its name, for the CAD application's partial loading.
    std::vector<std::int32_t> layerIndexRecs;
    std::unordered_map<std::uint64_t, QString> plotStyleNames;

    // ---- access ------------------------------------------------------------
    std::string_view recBytes(std::int32_t r) const
    {
        const dxf::Rec &x = recs[size_t(r)];
        if (x.edit >= 0)
            return edits[size_t(x.edit)];
        return std::string_view(src.constData() + x.offset(), x.len);
    }
    dxf::AsciiStyle styleOf(std::int32_t r) const;
    dxf::RecordEditor editor(std::int32_t r) const;
    void commit(std::int32_t r, dxf::RecordEditor &ed);
    std::int32_t appendRecord(std::string bytes, dxf::RecKind kind);

    QString decode(std::string_view raw) const { return codec->decode(raw); }
    std::string encode(const QString &s) const { return codec->encode(s); }
    bool isR12() const { return version < 1012; }
    bool isR2000Plus() const { return version >= 1015; }
    // "AC1015" -> 1015; releases before R11 ("AC2.10", "AC1006") stay below
    // 1009; a missing or unreadable version counts as R12.
    static int versionNumber(const QString &acadver);

    // ---- reading and writing (dxf_io.cpp) -----------------------------------
    // splitAt, laterAt: where a second thread starts on the ENTITIES
    // section and where the first takes over the rest (see
    // Drawing::fromBytes).
    void parse(const QString &fileName, qint64 splitAt = -1, qint64 laterAt = -1);
    void writeTo(const std::function<void(std::string_view)> &sink) const;
    void writeRec(std::int32_t r, const std::function<void(std::string_view)> &sink) const;
    std::string headerBytes() const;
    // The HEADER section, added before the first section when the file has
    // none.
    void ensureHeader();
    // Sets a header variable when the drawing is written.
    void setHeaderVar(const std::string &var, int code, std::string value);
    // The LAYER table, added to the TABLES section (itself added when the
    // file has none) when the file has none.
    void ensureLayerTable();
    // A record of the file's form built from string groups.
    std::string buildRecord(const std::vector<std::pair<int, std::string>> &groups) const;

    // ---- model helpers (drawing.cpp) ----------------------------------------
    const dxf::Slot &slot(LayerId id) const;
    dxf::Slot &slot(LayerId id);
    const dxf::Ent &ent(EntityId id) const;
    // The index into blocks of the block the object lies in; -1 for the
    // ENTITIES section.
    std::int32_t blockOf(EntityId id) const;
    // The slot of a raw group 8 value.
    LayerId slotForRaw(std::string_view raw);
    LayerId slotForName(const QString &name, bool createOrphan);
    // The layer a name addresses: the first of that exact spelling, else
    // the first of that name in any letter case; NoLayer when none.
    LayerId layerNamed(const QString &name) const;
    // Whether another layer has the folded name of this one.
    bool hasTwin(LayerId id) const;
    // A layer read from the table after another of its folded name.
    void addTwin(LayerId first, LayerId id);
    // Takes the layer (renamed or deleted) out of the layers of its folded
    // name; the first one left becomes the one byFolded finds.  A layer
    // without twins leaves byFolded.
    void leaveName(LayerId id);
    // Objects on a layer with twins find again the layer they spell (the
    // reader, when objects came before the table).
    void relinkTwinObjects();
    void readLayerRecord(LayerId id);
    // The same from the record's groups; its name is taken as it is when
    // readName is false (the reader has just set it from the same group).
    void readLayerRecord(LayerId id, const std::vector<dxf::Group> &gs, bool readName);
    // A layer that objects (or $CLAYER) name but the table lacks gets its
    // table record: the first change to it writes one.
    void materialize(LayerId id);
    // A layer the table lacks that nothing names any more (the current
    // layer moved on, its last object moved away) gets its record, so it
    // is still there when the drawing is read again.
    void keepLayer(LayerId id);
    // Moves a layer that just got its record behind the other records in
    // the layer order.
    void placeInTable(LayerId id);
    // The index of a layer linetype's text in linetypeTexts (added if new).
    std::int32_t linetypeText(const QString &text);
    // "Continuous" as the linetype table spells it.
    QString continuousName() const;
    // The bytes of a new layer record of this file's version and form.
    std::string newLayerRecord(const QString &name);
    // A layer renamed or deleted, or an object moved to another layer,
    // leaves the layer indexes stale: they are dropped with the buffers
    // they own and their owners' entries, as the CAD application builds
    // them anew when it saves (where its settings ask for them).
    void dropLayerIndexes();
    void linkRef(EntityId e, LayerId layer);
    void unlinkRef(EntityId e);
    // The records naming the layer (any order).
    const std::vector<EntityId> &refsOf(LayerId layer) const;
    void buildRefs() const;
    // layerByHandle, built if it is not yet; every reader and writer of it
    // goes through here.
    QHash<std::uint64_t, LayerId> &layerHandles() const;
    // The first entity with that handle in file order; NoEntity if none.
    EntityId entityByHandle(std::uint64_t handle) const;
    std::uint64_t newHandle();
};

} // namespace host
