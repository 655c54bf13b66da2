// Reading a DXF file into records and writing them back.
#include "host/dxf/drawing_impl.h"
#include "host/dxf/undo_log.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/mman.h>

namespace host {

using namespace dxf;

namespace {

template <size_t N>
bool ieq(std::string_view a, const char (&b)[N])
{
    constexpr size_t n = N - 1;
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        char d = b[i];
        if (d >= 'a' && d <= 'z')
            d = char(d - 'a' + 'A');
        if (c != d)
            return false;
    }
    return true;
}

bool istartsWith(const QString &s, const char *prefix)
{
    return s.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

enum class Section { None, Header, Classes, Tables, Blocks, Entities, Objects, Other };

// One scanned group with absolute offsets into the file.
struct RawGroup {
    int code = 0;
    size_t begin = 0, valBegin = 0, valEnd = 0, end = 0;
};

// Fields of the current record noted while scanning, first occurrence
// outside 102 groups and xdata.
struct Quick {
    size_t begin = 0;
    std::string_view type;
    std::string_view name;   // 2
    std::string_view handle; // 5 or 105
    bool hasLayer = false;
    std::string_view layer;  // 8
    long long space = 0;     // 67, the last one
    bool in102 = false;      // inside a 102 group's braces
    bool inXdata = false;    // from the first xdata group on
    // The length of the record's common part, as Ent::common keeps it (0:
    // none), and how far its groups are seen.
    enum class Common : std::uint8_t { Before, AfterMarker, Done };
    Common commonSeen = Common::Before;
    std::uint8_t common = 0;
};

// Notes whether the record's groups so far, after its type, are those of
// a common part (see Ent::common): handle, owner, space and the subclass
// marker "AcDbEntity" as most writers write it, up to the layer.
[[gnu::always_inline]] inline void noteCommon(Quick &q, const RawGroup &g, std::string_view value)
{
    switch (g.code) {
    case 5:
    case 67:
    case 330:
        return;
    case 100:
        if (q.commonSeen == Quick::Common::Before && value == "AcDbEntity") {
            q.commonSeen = Quick::Common::AfterMarker;
            return;
        }
        break;
    case 8:
        if (q.commonSeen == Quick::Common::AfterMarker && g.end - q.begin <= 0xff)
            q.common = std::uint8_t(g.end - q.begin);
        break;
    default:
        break;
    }
    q.commonSeen = Quick::Common::Done;
}

// The value of an integer group; nullopt when it holds none.
std::optional<long long> rawInt(const char *data, const RawGroup &g, Format fmt)
{
    Group rel;
    rel.code = g.code;
    rel.valBegin = 0;
    rel.valEnd = std::uint32_t(g.valEnd - g.valBegin);
    rel.end = rel.valEnd;
    return intValue(std::string_view(data + g.valBegin, g.valEnd - g.valBegin), rel, fmt);
}

// Notes what q keeps of a group other than a group 0; false when a group
// 67 holds no integer.  Like the model's own look-ups: nothing in 102
// groups, nothing from the first xdata group on.
[[gnu::always_inline]] inline bool takeGroup(Quick &q, const RawGroup &g, const char *data, Format fmt)
{
    const std::string_view value(data + g.valBegin, g.valEnd - g.valBegin);
    if (q.commonSeen != Quick::Common::Done)
        noteCommon(q, g, value);
    if (g.code == 102 && !q.inXdata) {
        const std::string_view v = trimmed(value);
        q.in102 = !v.empty() && v.front() == '{';
        return true;
    }
    if (g.code >= 1000)
        q.inXdata = true;
    if (q.in102 || q.inXdata)
        return true;
    switch (g.code) {
    case 2:
        if (q.name.data() == nullptr)
            q.name = value;
        break;
    case 5: // DIMSTYLE uses 5 for its arrow block; its handle is 105
        if (q.handle.data() == nullptr && !ieq(q.type, "DIMSTYLE"))
            q.handle = trimmed(value);
        break;
    case 105:
        if (q.handle.data() == nullptr)
            q.handle = trimmed(value);
        break;
    case 8:
        if (!q.hasLayer) {
            q.hasLayer = true;
            q.layer = value;
        }
        break;
    case 67: {
        const auto v = rawInt(data, g, fmt);
        if (!v)
            return false;
        q.space = *v;
        break;
    }
    default:
        break;
    }
    return true;
}

// The usual ASCII group at pos: a code line quickGroupCode reads, with a
// known code, and a value line with its line ending.  False for anything
// else, which the careful reading deals with.
[[gnu::always_inline]] inline bool quickAsciiGroup(const char *data, size_t size, size_t pos, RawGroup &g)
{
    const char *nl = nullptr;
    const int code = quickGroupCode(data + pos, data + size, nl);
    if (code < 0 || code > 1071)
        return false;
    const size_t valBegin = size_t(nl - data) + 1;
    const char *nl2 = findNewline(data + valBegin, data + size);
    if (!nl2)
        return false;
    g.code = code;
    g.begin = pos;
    g.valBegin = valBegin;
    g.valEnd = size_t(nl2 - data);
    if (g.valEnd > valBegin && data[g.valEnd - 1] == '\r')
        --g.valEnd;
    g.end = size_t(nl2 - data) + 1;
    return true;
}

// Entity types that tie records together.
enum class EntType : std::uint8_t { Plain, Attrib, Vertex, Seqend, Insert, Polyline, Viewport };

EntType entType(std::string_view type)
{
    if (type.empty())
        return EntType::Plain;
    switch (type[0]) {
    case 'A': case 'a':
        return ieq(type, "ATTRIB") ? EntType::Attrib : EntType::Plain;
    case 'V': case 'v':
        return ieq(type, "VERTEX") ? EntType::Vertex : ieq(type, "VIEWPORT") ? EntType::Viewport : EntType::Plain;
    case 'S': case 's':
        return ieq(type, "SEQEND") ? EntType::Seqend : EntType::Plain;
    case 'I': case 'i':
        return ieq(type, "INSERT") ? EntType::Insert : EntType::Plain;
    case 'P': case 'p':
        return ieq(type, "POLYLINE") ? EntType::Polyline : EntType::Plain;
    default:
        return EntType::Plain;
    }
}

// Group 8 values seen (views into the file's bytes) and what they stand
// for, an open-addressing table: one look-up per object, mostly a hit.
// Memory of big tables taken from the system directly and given back when
// freed, so a table that grew, or lived only while the file was read,
// leaves nothing behind in the heap (the reader's peak is the drawing's).
template <typename T>
struct PageAllocator {
    using value_type = T;
    static constexpr size_t kDirect = size_t(64) << 10;
    PageAllocator() = default;
    template <typename U>
    PageAllocator(const PageAllocator<U> &) noexcept {}
    T *allocate(size_t n)
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kDirect)
            return static_cast<T *>(::operator new(bytes, std::align_val_t(alignof(T))));
        void *p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t n) noexcept
    {
        const size_t bytes = n * sizeof(T);
        if (bytes < kDirect)
            ::operator delete(p, std::align_val_t(alignof(T)));
        else
            ::munmap(p, bytes);
    }
    template <typename U>
    bool operator==(const PageAllocator<U> &) const noexcept { return true; }
};

// Raw names (group 8 values as bytes) and their values.  An entry keeps
// the name's hash, its value and where a copy of its bytes lies in one small
// arena, in 16 bytes; the name met last is compared first, as objects often
// follow one another on one layer.
class RawNames {
public:
    // data, size: the file's bytes, which every name lies in.
    RawNames(const char *data, size_t size) : m_data(data), m_size(size) {}

    // The value of that name; -1 when it has none yet.
    [[gnu::always_inline]] std::int32_t find(std::string_view raw)
    {
        const Key k = keyOf(raw);
        if (m_lastValue >= 0 && k == m_lastKey
            && (k.size <= 16 || std::memcmp(raw.data() + 16, m_lastRaw.data() + 16, k.size - 16) == 0))
            return m_lastValue;
        const std::uint32_t h = hashOf(k, raw);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = h & mask; m_slots[i].value >= 0; i = (i + 1) & mask) {
            const Entry &x = m_slots[i];
            if (x.hash == h && x.size == k.size && std::memcmp(m_names.data() + x.at, raw.data(), k.size) == 0) {
                remember(k, raw, x.value);
                return x.value;
            }
        }
        return -1;
    }
    // Room for n names while none is known yet, so the table does not grow.
    void expect(size_t n)
    {
        if (m_count != 0)
            return;
        size_t want = m_slots.size();
        while (4 * n > 3 * want)
            want *= 2;
        if (want != m_slots.size())
            m_slots.assign(want, Entry());
    }
    // Gives a name that find did not know its value.
    void add(std::string_view raw, std::int32_t value)
    {
        const Key k = keyOf(raw);
        remember(k, raw, value);
        if (m_names.size() + raw.size() > 0xFFFFFFFFu)
            return; // names beyond what the table can point at are looked up each time
        if (4 * (m_count + 1) > 3 * m_slots.size()) {
            Table grown(m_slots.size() * 2);
            for (const Entry &x : m_slots)
                if (x.value >= 0)
                    grown[freeSlot(grown, x.hash)] = x;
            m_slots.swap(grown);
        }
        const std::uint32_t h = hashOf(k, raw);
        Entry &x = m_slots[freeSlot(m_slots, h)];
        x.hash = h;
        x.value = value;
        x.at = std::uint32_t(m_names.size());
        x.size = k.size;
        m_names.append(raw);
        ++m_count;
    }

private:
    // The first 16 bytes of a name as two words, and its size.
    struct Key {
        std::uint64_t w0 = 0, w1 = 0;
        std::uint32_t size = 0;
        bool operator==(const Key &o) const { return w0 == o.w0 && w1 == o.w1 && size == o.size; }
    };
    struct Entry {
        std::uint32_t hash = 0;
        std::int32_t value = -1;
        std::uint32_t at = 0;   // the name's bytes in m_names
        std::uint32_t size = 0;
    };
    static_assert(sizeof(Entry) == 16);
    using Table = std::vector<Entry, PageAllocator<Entry>>;
    // Over the whole name: names alike in their first 16 bytes are common.
    static std::uint32_t hashOf(const Key &k, std::string_view raw)
    {
        std::uint64_t h = (k.w0 ^ (k.w1 * 0x9E3779B97F4A7C15ull) ^ k.size) * 0xBF58476D1CE4E5B9ull;
        for (size_t i = 16; i < raw.size(); i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, raw.data() + i, std::min<size_t>(8, raw.size() - i));
            h = (h ^ w) * 0x94D049BB133111EBull;
            h ^= h >> 29;
        }
        return std::uint32_t(h ^ (h >> 32));
    }
    static std::size_t freeSlot(const Table &table, std::uint32_t h)
    {
        const std::size_t mask = table.size() - 1;
        std::size_t i = h & mask;
        while (table[i].value >= 0)
            i = (i + 1) & mask;
        return i;
    }
    Key keyOf(std::string_view raw) const
    {
        Key k;
        k.size = std::uint32_t(raw.size());
        const size_t n = std::min<size_t>(raw.size(), 16);
        if constexpr (std::endian::native == std::endian::little) {
            // Whole words where the buffer allows, the bytes past the name
            // masked off.
            if (raw.data() + 16 <= m_data + m_size) {
                std::memcpy(&k.w0, raw.data(), 8);
                std::memcpy(&k.w1, raw.data() + 8, 8);
                if (n < 8) {
                    k.w0 &= n == 0 ? 0 : ~std::uint64_t(0) >> (64 - 8 * n);
                    k.w1 = 0;
                } else if (n < 16) {
                    k.w1 &= n == 8 ? 0 : ~std::uint64_t(0) >> (64 - 8 * (n - 8));
                }
                return k;
            }
        }
        char head[16] = {};
        std::memcpy(head, raw.data(), n);
        std::memcpy(&k.w0, head, 8);
        std::memcpy(&k.w1, head + 8, 8);
        return k;
    }
    void remember(const Key &k, std::string_view raw, std::int32_t value)
    {
        m_lastKey = k;
        m_lastRaw = raw;
        m_lastValue = value;
    }

    const char *m_data;
    size_t m_size;
    std::string m_names;
    Table m_slots = Table(64);
    std::size_t m_count = 0;
    Key m_lastKey;
    std::string_view m_lastRaw;
    std::int32_t m_lastValue = -1;
};

// Gives the pages of a mapped file that a reader has passed back to the
// file cache, a megabyte at a time, so a big file does not sit in the
// process's memory beside what is made of it (two readers hold at most a
// few megabytes of it; a call per megabyte costs nothing to see).  Only a
// saving: what is read again later comes back from the cache.
struct ReleaseBehind {
    static constexpr size_t kStep = size_t(1) << 20;
    static constexpr size_t kKeep = size_t(256) << 10; // the record at hand stays
    MappedFile *file = nullptr;
    size_t done = 0;

    void at(size_t pos)
    {
        if (file && pos >= done + kStep + kKeep) {
            file->release(done, pos - kKeep);
            done = pos - kKeep;
        }
    }
};

// The later part of a long ENTITIES section, read by a second thread while
// the first reads everything before it.  It starts at a byte that looks
// like the start of a record; whether it is one, and lies in the ENTITIES
// section, only the first thread learns when it gets there, and it then
// takes these findings over as if it had read them itself (or drops them).
// It stops before the first record that is no plain entity (ENDSEC,
// SECTION, EOF) and before anything it cannot read the quick way (an odd
// group, a bad value, the file's end): the first thread reads on from
// there, and meets any fault itself, so its message and line are the
// same.
//
// The thread that runs a reader touches nothing but the reader and the
// file's bytes, which do not change while it runs; its findings are read
// only after that thread is joined.  While it runs, the others only tell
// it where to stop and read where it is about, through atomics that carry
// no findings.  (It gives the pages it has passed back to the file cache
// as the first thread does; the mapped file takes such calls from any
// thread.)
class EntityReader {
public:
    // One entity record; each starts where the one before ends, the first
    // at at().
    struct Item {
        std::uint32_t handleLow = 0, handleHigh = 0; // 0: none written
        std::uint32_t len = 0;
        std::int32_t layer = -1;  // index into layers(), -1: no group 8
        EntType type = EntType::Plain;
        bool paper = false;       // 67 = 1
        bool sub = false;         // belongs to the INSERT or POLYLINE before it (see lead())
        std::uint8_t common = 0;  // Ent::common

        std::uint64_t handle() const { return std::uint64_t(handleHigh) << 32 | handleLow; }
    };
    static_assert(sizeof(Item) == 20);

    EntityReader(const char *data, size_t size, size_t at, MappedFile *file)
        : m_data(data), m_size(size), m_at(at), m_release{file, at}, m_names(data, size)
    {
    }
    EntityReader(const EntityReader &) = delete;
    EntityReader &operator=(const EntityReader &) = delete;
    ~EntityReader()
    {
        for (size_t k = 0; k < m_chunks.size(); ++k)
            if (k >= m_given.size() || !m_given[k])
                m_chunks[k].release();
    }

    void run() noexcept;

    // Where the reader is about now, and whether it is still reading: a
    // hint while it runs.
    size_t progress() const { return m_progress.load(std::memory_order_relaxed); }
    bool running() const { return !m_finished.load(std::memory_order_relaxed); }
    // Has the reader stop before the first record that starts at or after
    // that byte (where another reader takes over).
    void stopBefore(size_t at) { m_limit.store(at, std::memory_order_relaxed); }
    // Has it stop soon, its findings not wanted.
    void stop() { m_stop.store(true, std::memory_order_relaxed); }

    size_t at() const { return m_at; }
    size_t stopAt() const { return m_stopAt; }
    std::uint64_t maxHandle() const { return m_maxHandle; }
    size_t count() const { return m_count; }
    // The first items whose sub flag depends on whether an INSERT or
    // POLYLINE before the start is still open (ATTRIBs, VERTEXes and a
    // SEQEND right at the start): the taker decides those.  After them
    // the flags are right, and open() tells whether the last INSERT or
    // POLYLINE is still open at the end.
    size_t lead() const { return m_lead; }
    bool open() const { return m_open == Open::Yes; }
    // Group 8 values in the order they first appear.
    const std::vector<std::string_view> &layers() const { return m_layers; }
    void dropLayers() { std::vector<std::string_view>().swap(m_layers); }
    // Hands the items over in file order, each run of them given back to
    // the system once passed on.
    template <typename F>
    void drain(F f)
    {
        for (Chunk &c : m_chunks) {
            for (size_t i = 0; i < c.count; ++i)
                f(c.items[i]);
            c.release();
        }
        m_chunks.clear();
    }
    // The same from two threads at once, each passing over every item in
    // file order: the second of them to pass a run gives its memory back
    // (and only notes so in a list of its own, which is read once both
    // are joined: the runs themselves are only read while both pass).
    // beginShared() comes before, endShared() after both are joined.
    void beginShared()
    {
        m_passed = std::vector<std::atomic<int>>(m_chunks.size());
        m_given.assign(m_chunks.size(), 0);
    }
    template <typename F>
    void drainShared(F f)
    {
        for (size_t k = 0; k < m_chunks.size(); ++k) {
            // Neither gets more than two runs ahead, so the runs not
            // given back yet stay few.
            while (k >= 2 && m_passed[k - 2].load(std::memory_order_acquire) < 2)
                std::this_thread::yield();
            const Chunk &c = m_chunks[k];
            for (size_t i = 0; i < c.count; ++i)
                f(c.items[i]);
            if (m_passed[k].fetch_add(1, std::memory_order_acq_rel) == 1) {
                ::munmap(c.items, Chunk::kItems * sizeof(Item));
                m_given[k] = 1;
            }
        }
    }
    // A thread that fails lets the other run on to its end.
    void giveUpShared()
    {
        for (std::atomic<int> &p : m_passed)
            p.store(2, std::memory_order_release);
    }
    void endShared()
    {
        for (size_t k = 0; k < m_chunks.size(); ++k)
            if (!m_given[k])
                m_chunks[k].release();
        m_chunks.clear();
        std::vector<std::atomic<int>>().swap(m_passed);
        m_given.clear();
    }

private:
    // Items in runs mapped from the system directly, so each run's memory
    // is given back when it is passed on, and the findings do not add to
    // the peak of the read.
    struct Chunk {
        // Small enough that the run being passed on adds little to the peak.
        static constexpr size_t kItems = (size_t(256) << 10) / sizeof(Item);
        Item *items = nullptr;
        size_t count = 0;
        void release()
        {
            if (items)
                ::munmap(items, kItems * sizeof(Item));
            items = nullptr;
            count = 0;
        }
    };
    bool push(const Quick &q, size_t end);

    const char *m_data;
    size_t m_size;
    size_t m_at;
    ReleaseBehind m_release;
    size_t m_stopAt = 0;
    std::atomic<size_t> m_limit{SIZE_MAX};
    std::atomic<size_t> m_progress{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_finished{false};
    std::uint64_t m_maxHandle = 0;
    size_t m_count = 0;
    size_t m_lead = 0;
    enum class Open : std::uint8_t { Unknown, Yes, No };
    Open m_open = Open::Unknown;
    RawNames m_names;
    std::vector<std::string_view> m_layers;
    std::vector<Chunk> m_chunks;
    std::vector<std::atomic<int>> m_passed; // by drainShared: how many passed each run
    std::vector<std::uint8_t> m_given;      // ... and which runs it gave back
};

void EntityReader::run() noexcept
{
    size_t pos = m_at;
    size_t recStart = m_at;
    Quick q;
    bool open = false;
    try {
        RawGroup g;
        for (unsigned n = 1;; ++n) {
            if ((n & 1023) == 0) {
                if (m_stop.load(std::memory_order_relaxed))
                    break;
                m_progress.store(pos, std::memory_order_relaxed);
                m_release.at(pos);
            }
            if (!quickAsciiGroup(m_data, m_size, pos, g))
                break;
            if (g.code == 0) {
                if (open && !push(q, g.begin))
                    break;
                open = false;
                recStart = g.begin;
                if (g.begin >= m_limit.load(std::memory_order_relaxed))
                    break;
                const std::string_view type = trimmed(std::string_view(m_data + g.valBegin, g.valEnd - g.valBegin));
                if (ieq(type, "SECTION") || ieq(type, "ENDSEC") || ieq(type, "EOF"))
                    break;
                q = Quick();
                q.begin = g.begin;
                q.type = type;
                open = true;
            } else if (!open || !takeGroup(q, g, m_data, Format::Ascii)) {
                break;
            }
            pos = g.end;
        }
    } catch (...) {
        // Out of memory: the first thread reads the rest.
    }
    m_stopAt = recStart;
    m_names = RawNames(m_data, m_size); // not needed any more
    m_finished.store(true, std::memory_order_relaxed);
}

bool EntityReader::push(const Quick &q, size_t end)
{
    if (end - q.begin > 0xFFFFFFFFu || (q.begin >> 40))
        return false;
    Item it;
    if (!q.handle.empty()) {
        const auto h = parseHandle(q.handle);
        if (!h)
            return false;
        it.handleLow = std::uint32_t(*h);
        it.handleHigh = std::uint32_t(*h >> 32);
        m_maxHandle = std::max(m_maxHandle, *h);
    }
    it.len = std::uint32_t(end - q.begin);
    it.common = q.common;
    it.type = entType(q.type);
    it.paper = q.space == 1;
    // As the taker would tie it to the objects before it.
    if (it.type == EntType::Attrib || it.type == EntType::Vertex || it.type == EntType::Seqend) {
        if (m_open == Open::Unknown)
            m_lead = m_count + 1;
        else
            it.sub = m_open == Open::Yes;
        if (it.type == EntType::Seqend)
            m_open = Open::No;
    } else {
        m_open = it.type == EntType::Insert || it.type == EntType::Polyline ? Open::Yes : Open::No;
    }
    if (q.hasLayer) {
        it.layer = m_names.find(q.layer);
        if (it.layer < 0) {
            it.layer = std::int32_t(m_layers.size());
            m_layers.push_back(q.layer);
            m_names.add(q.layer, it.layer);
        }
    }
    if (m_chunks.empty() || m_chunks.back().count == Chunk::kItems) {
        void *p = ::mmap(nullptr, Chunk::kItems * sizeof(Item), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return false;
        m_chunks.emplace_back();
        m_chunks.back().items = static_cast<Item *>(p);
    }
    Chunk &c = m_chunks.back();
    c.items[c.count++] = it;
    ++m_count;
    return true;
}

// The first record start (a group 0 line followed by a name) in the
// megabyte from p on, or 0.
size_t recordStartFrom(const char *data, size_t size, size_t p)
{
    const size_t limit = std::min(size, p + (size_t(1) << 20));
    if (p >= limit)
        return 0;
    const char *nl = static_cast<const char *>(std::memchr(data + p, '\n', limit - p));
    while (nl && size_t(nl - data) + 1 < limit) {
        p = size_t(nl - data) + 1;
        const char *codeEnd = nullptr;
        if (quickGroupCode(data + p, data + size, codeEnd) == 0 && size_t(codeEnd - data) + 1 < size) {
            const unsigned char c = static_cast<unsigned char>(codeEnd[1]);
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
                return p;
        }
        nl = static_cast<const char *>(std::memchr(data + p, '\n', limit - p));
    }
    return 0;
}

// Where a second thread starts on the ENTITIES section of a file of this
// size: the first record start (a group 0 line followed by a name) after
// the point that leaves both threads about the same work, or 0 when the
// file is too small to gain from it or its ENTITIES section is not found
// in its first half.
size_t splitPoint(const char *data, size_t size, size_t from)
{
    constexpr size_t kMinSize = size_t(2) << 20;
    if (size - from < kMinSize || std::thread::hardware_concurrency() < 2)
        return 0;
    const std::string_view head(data + from, (size - from) / 2);
    size_t entities = 0;
    // memmem: a plain search would stop at every line feed.
    for (const char *at = static_cast<const char *>(::memmem(head.data(), head.size(), "\nENTITIES", 9)); at;
         at = static_cast<const char *>(::memmem(at + 1, head.size() - size_t(at + 1 - head.data()), "\nENTITIES", 9))) {
        const size_t i = size_t(at - head.data());
        if (i + 9 < head.size() && (head[i + 9] == '\n' || head[i + 9] == '\r')) {
            entities = from + i + 9;
            break;
        }
    }
    if (!entities)
        return 0;
    // The first thread reads the header, the tables and the blocks, at
    // about a quarter of the pace of plain entities, its own entities at
    // some two thirds of the second thread's pace (it builds the model as
    // it goes), and takes the second thread's findings over.
    const double before = double(entities - from), rest = double(size - entities);
    return recordStartFrom(data, size, entities + size_t(std::max(0.0, (rest - 4 * before) / 2.6)));
}

// The least that the first thread takes from what the second has left.
constexpr size_t kMinStolen = size_t(1) << 20;

class Parser {
public:
    Parser(Drawing::Impl &d, const QString &fileName, qint64 splitAt, qint64 laterAt)
        : d(d), m_file(fileName), m_data(d.src.constData()), m_size(size_t(d.src.size())),
          m_release{d.mapped.get(), 0}, m_layerNames(m_data, m_size), m_requestedSplit(splitAt),
          m_requestedLater(laterAt)
    {
    }
    ~Parser() { stopSecondReader(); }
    void run();

private:
    [[noreturn]] void fail(size_t offset, const QString &message) const;
    bool nextGroup(RawGroup &g)
    {
        if (d.fmt == Format::Ascii && m_pos < m_size && quickAsciiGroup(m_data, m_size, m_pos, g)) {
            m_pos = g.end;
            return true;
        }
        return nextGroupCarefully(g);
    }
    bool nextGroupCarefully(RawGroup &g);
    std::string_view str(const RawGroup &g) const
    {
        return std::string_view(m_data + g.valBegin, g.valEnd - g.valBegin);
    }
    void closeRecord(size_t end);
    // The second thread on the ENTITIES section (see EntityReader).
    void startSecondReader(size_t from);
    void stopSecondReader();
    // At the record start g where the second thread began: takes its
    // findings over when this is a record of the ENTITIES section.
    bool joinSecondReader(const RawGroup &g);
    // Takes a reader's findings over as if read here, and reads on where
    // it stopped; last: no part follows.
    void takeOver(EntityReader &reader, size_t at, bool last);
    void onRecord(std::int32_t r);
    void onHeader(std::int32_t r);
    void onTableEntry(std::int32_t r);
    void reserveLayers(std::int32_t tableRec);
    void onEntity(std::int32_t r, RecKind kind);
    void addEntity(std::int32_t r, RecKind kind, std::uint64_t handle, bool paper, EntType type, LayerId layer,
                   std::uint8_t common);
    void onObject(std::int32_t r);
    void finish();
    // Repairs of files other readers open all the same.
    void note(const QString &repair);
    std::int32_t insertBefore(std::int32_t r, const std::vector<std::pair<int, std::string>> &groups,
                              RecKind kind);
    void keepStrayVars(std::string_view bytes);
    void placeStrayVars();
    void stripEndsec(std::int32_t r);
    void openImplicitSection(std::int32_t r, Section section, const char *name);
    void closeImplicitSection(std::int32_t beforeRec);
    // When the record before is the ENDSEC of a section of that name, drops
    // it, so that section goes on; false otherwise.
    bool reopenLastSection(const std::string &name);

    Drawing::Impl &d;
    QString m_file;
    const char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
    ReleaseBehind m_release;
    Quick m_q;
    bool m_inRecord = false;
    bool m_done = false;
    bool m_started = false;
    size_t m_eofEnd = 0;
    // Header variables found outside the HEADER section ("9 $NAME" and its
    // value groups, as written), to be moved into it.
    std::vector<std::pair<std::string, std::string>> m_strayVars;
    bool m_implicitSection = false;   // a section the file forgot to open
    std::string m_sectionName;        // of the open section, upper case
    std::string m_lastClosedName;     // of the section the last ENDSEC closed
    std::int32_t m_lastEndsec = -1;   // that ENDSEC, while nothing followed it

    Section m_section = Section::None;
    QString m_table;            // table being read
    std::int32_t m_block = -1;  // block being read
    EntityId m_openParent = NoEntity;
    bool m_firstObject = true;
    std::uint64_t m_rootDict = 0;
    std::uint64_t m_maxHandle = 0;
    std::int32_t m_lastSourceRec = -1; // the record read last from the file's bytes
    QStringList m_twinNames;    // the first two layers of one name, but for letter case
    bool m_objectsBeforeLayers = false; // objects came before a layer record
    LayerId layerOf(std::string_view raw);
    RawNames m_layerNames;
    bool m_blockPaper = false; // the block being read is a paper-space block
    bool m_blockSpace = false; // ... is the block of model space or a layout
    std::vector<Group> m_groups;
    qint64 m_requestedSplit = -1;
    qint64 m_requestedLater = -1;
    size_t m_splitAt = SIZE_MAX; // where the second thread began, while it counts
    std::unique_ptr<EntityReader> m_second;
    std::thread m_secondThread;  // runs m_second, and nothing else
};

void Parser::fail(size_t offset, const QString &message) const
{
    qint64 line = 0;
    if (d.fmt == Format::Ascii)
        line = 1 + std::count(m_data, m_data + std::min(offset, m_size), '\n');
    else
        line = qint64(offset);
    // Before the first section nothing says this is a DXF file at all.
    throw DxfError(m_file, line,
                   m_started || message.startsWith(QLatin1String("not a DXF"))
                       ? message
                       : QStringLiteral("not a DXF file (%1)").arg(message));
}

bool Parser::nextGroupCarefully(RawGroup &g)
{
    if (m_pos >= m_size)
        return false;
    g.begin = m_pos;
    if (d.fmt == Format::Ascii) {
        const char *nl = nullptr;
        if (const int quick = quickGroupCode(m_data + m_pos, m_data + m_size, nl); quick >= 0) {
            g.code = quick;
        } else {
            nl = static_cast<const char *>(std::memchr(m_data + m_pos, '\n', m_size - m_pos));
            if (!nl)
                fail(m_pos, QStringLiteral("unexpected end of file"));
            const std::string_view codeLine(m_data + m_pos, size_t(nl - m_data) - m_pos);
            const auto code = parseInt(codeLine);
            if (!code || *code < -5 || *code > 1071)
                fail(m_pos, QStringLiteral("invalid group code \"%1\"")
                                .arg(QString::fromLatin1(codeLine.data(),
                                                         qsizetype(std::min<size_t>(codeLine.size(), 40)))
                                         .trimmed()));
            g.code = int(*code);
        }
        if (g.code > 1071)
            fail(m_pos, QStringLiteral("invalid group code \"%1\"").arg(g.code));
        m_pos = size_t(nl - m_data) + 1;
        g.valBegin = m_pos;
        const char *nl2 = findNewline(m_data + m_pos, m_data + m_size);
        if (!nl2) {
            // The last line may lack its line ending, but it must be there.
            if (m_pos >= m_size)
                fail(g.begin, QStringLiteral("unexpected end of file"));
            g.valEnd = m_size;
            if (g.valEnd > m_pos && m_data[g.valEnd - 1] == '\r')
                --g.valEnd;
            m_pos = m_size;
        } else {
            g.valEnd = size_t(nl2 - m_data);
            if (g.valEnd > m_pos && m_data[g.valEnd - 1] == '\r')
                --g.valEnd;
            m_pos = size_t(nl2 - m_data) + 1;
        }
        g.end = m_pos;
        return true;
    }
    // Binary.
    if (d.fmt == Format::Binary) {
        if (m_size - m_pos < 2)
            fail(m_pos, QStringLiteral("unexpected end of file"));
        std::int16_t c;
        std::memcpy(&c, m_data + m_pos, 2);
        g.code = c;
        m_pos += 2;
    } else {
        const unsigned char c = static_cast<unsigned char>(m_data[m_pos]);
        if (c == 255) {
            if (m_size - m_pos < 3)
                fail(m_pos, QStringLiteral("unexpected end of file"));
            std::int16_t cc;
            std::memcpy(&cc, m_data + m_pos + 1, 2);
            g.code = cc;
            m_pos += 3;
        } else {
            g.code = c;
            m_pos += 1;
        }
    }
    if (g.code < -5 || g.code > 1071)
        fail(g.begin, QStringLiteral("invalid group code %1").arg(g.code));
    const size_t avail = m_size - m_pos;
    size_t sz = 0;
    switch (valueType(g.code)) {
    case ValueType::Double:
    case ValueType::Int64:
        sz = 8;
        break;
    case ValueType::Int32:
        sz = 4;
        break;
    case ValueType::Int16:
        sz = 2;
        break;
    case ValueType::Bool:
        sz = 1;
        break;
    case ValueType::Chunk:
        if (avail < 1)
            fail(g.begin, QStringLiteral("unexpected end of file"));
        sz = 1 + size_t(static_cast<unsigned char>(m_data[m_pos]));
        break;
    case ValueType::String: {
        const void *nul = std::memchr(m_data + m_pos, 0, avail);
        if (!nul)
            fail(g.begin, QStringLiteral("unexpected end of file"));
        sz = size_t(static_cast<const char *>(nul) - (m_data + m_pos)) + 1;
        break;
    }
    }
    if (sz > avail)
        fail(g.begin, QStringLiteral("unexpected end of file"));
    const ValueType t = valueType(g.code);
    g.valBegin = t == ValueType::Chunk ? m_pos + 1 : m_pos;
    g.valEnd = t == ValueType::String ? m_pos + sz - 1 : m_pos + sz;
    m_pos += sz;
    g.end = m_pos;
    return true;
}

void Parser::run()
{
    if (m_size >= kBinarySentinel.size()
        && std::memcmp(m_data, kBinarySentinel.data(), kBinarySentinel.size()) == 0) {
        d.fmt = Format::Binary;
        m_pos = kBinarySentinel.size();
        // 1-byte group codes: "\0SECTION"; 2-byte: "\0\0SECTION".
        if (m_size > m_pos + 1 && m_data[m_pos] == 0 && m_data[m_pos + 1] == 'S')
            d.fmt = Format::BinaryR12;
    } else {
        d.fmt = Format::Ascii;
        if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
        // Style of new groups, from the first line.
        const char *nl = static_cast<const char *>(std::memchr(m_data + m_pos, '\n', m_size - m_pos));
        if (nl) {
            d.style.crlf = nl > m_data && nl[-1] == '\r';
            d.style.padCodes = m_data[m_pos] == ' ';
        }
    }
    d.codec = std::make_unique<TextCodec>(false, QStringLiteral("ANSI_1252"));
    // Room for the records and objects of a typical file, so the lists do
    // not grow by copying (what is not used is never touched).
    d.recs.reserve(m_size / 64 + 16);
    d.ents.reserve(m_size / 64 + 16);
    // Huge pages spare the faults of big lists; the last one, partly used,
    // costs up to 2 MiB, which only pays on big files.
    if (m_size >= (size_t(64) << 20)) {
        adviseHugePages(d.recs.data(), d.recs.capacity() * sizeof(Rec));
        adviseHugePages(d.ents.data(), d.ents.capacity() * sizeof(Ent));
    }
    if (d.fmt == Format::Ascii)
        startSecondReader(m_pos);

    // Anything before the first group 0 must be comments; header variables
    // there are moved into the HEADER section.
    RawGroup g;
    size_t firstRecord = m_pos;
    const size_t start = m_pos;
    bool sawStart = false;
    std::string comments(m_data, start); // sentinel, BOM and 999 groups
    bool inStrayVar = false;
    while (!m_done && nextGroup(g)) {
        m_release.at(m_pos);
        if (!sawStart) {
            const std::string_view groupBytes(m_data + g.begin, g.end - g.begin);
            if (g.code == 999) {
                comments.append(groupBytes);
                inStrayVar = false;
                continue;
            }
            if (g.code == 9 && trimmed(str(g)).substr(0, 1) == "$") {
                m_strayVars.emplace_back(std::string(trimmed(str(g))), std::string(groupBytes));
                inStrayVar = true;
                continue;
            }
            if (inStrayVar && g.code != 0) {
                m_strayVars.back().second.append(groupBytes);
                continue;
            }
            if (g.code != 0 || !ieq(trimmed(str(g)), "SECTION"))
                fail(g.begin, QStringLiteral("not a DXF file"));
            sawStart = true;
            m_started = true;
            firstRecord = g.begin;
            if (m_strayVars.empty())
                d.prefix.assign(m_data, firstRecord);
            else
                d.prefix = std::move(comments);
        }
        if (g.begin >= m_splitAt && joinSecondReader(g))
            continue;
        if (g.code == 0) {
            if (m_inRecord)
                closeRecord(g.begin);
            m_inRecord = true;
            m_q = Quick();
            m_q.begin = g.begin;
            m_q.type = trimmed(str(g));
            if (ieq(m_q.type, "EOF")) {
                closeRecord(g.end);
                m_done = true;
                m_eofEnd = g.end;
            }
            continue;
        }
        if (!takeGroup(m_q, g, m_data, d.fmt))
            fail(g.begin, QStringLiteral("invalid integer value for group code %1").arg(g.code));
    }
    stopSecondReader();
    if (!sawStart)
        fail(m_pos, QStringLiteral("not a DXF file"));
    if (!m_done) {
        // A file that ends after a whole section lost nothing but its EOF
        // marker; one that ends inside a section was cut short.
        if (m_inRecord)
            closeRecord(m_size);
        if (m_section != Section::None && !m_implicitSection)
            fail(m_size, QStringLiteral("unexpected end of file (no EOF marker)"));
        if (!m_table.isEmpty() || m_block >= 0)
            fail(m_size, QStringLiteral("unexpected end of file (no EOF marker)"));
        // The last line may lack its line ending: the file's last record
        // gets one before anything made here (an ENDSEC closing a table
        // that stood outside any section, the EOF marker) follows it.
        const std::int32_t last = m_lastSourceRec;
        if (d.fmt == Format::Ascii && last >= 0) {
            const std::string_view b = d.recBytes(last);
            if (!b.empty() && b.back() != '\n') {
                std::string fixed(b);
                fixed += d.style.crlf ? "\r\n" : "\n";
                d.recs[size_t(last)].edit = std::int32_t(d.edits.size());
                d.edits.push_back(std::move(fixed));
            }
        }
        closeImplicitSection(-1);
        Rec eof;
        eof.kind = RecKind::Eof;
        eof.edit = std::int32_t(d.edits.size());
        d.edits.push_back(d.buildRecord({{0, "EOF"}}));
        d.recs.push_back(eof);
        note(QCoreApplication::translate("host::Repairs", "the end-of-file marker was missing and has been added"));
    }
    placeStrayVars();
    d.sourceEnd = m_done ? m_eofEnd : m_size;
    // A mended drawing differs from its file until it is saved; layers of
    // one name are kept as they are, and only said.
    d.dirty = !d.repairs.isEmpty();
    if (!m_twinNames.isEmpty())
        note(QCoreApplication::translate("host::Repairs", "some layers have the name of another layer, in the same or another letter case (\"%1\", \"%2\"); each is kept as a layer of its own")
                 .arg(m_twinNames[0], m_twinNames[1]));
    finish();
}

void Parser::note(const QString &repair)
{
    if (!d.repairs.contains(repair))
        d.repairs << repair;
}

// A record made here, written before record r (-1: at the end).
std::int32_t Parser::insertBefore(std::int32_t r, const std::vector<std::pair<int, std::string>> &groups,
                                  RecKind kind)
{
    if (r < 0) {
        Rec x;
        x.kind = kind;
        x.edit = std::int32_t(d.edits.size());
        d.edits.push_back(d.buildRecord(groups));
        d.recs.push_back(x);
        return std::int32_t(d.recs.size() - 1);
    }
    const std::int32_t n = d.appendRecord(d.buildRecord(groups), kind);
    d.insertedBefore[r].push_back(n);
    return n;
}

void Parser::keepStrayVars(std::string_view bytes)
{
    // "9 $NAME" starts a variable; its value groups follow until the next 9.
    scanGroups(bytes, d.fmt, m_groups);
    for (const Group &g : m_groups) {
        const std::string_view gb = bytes.substr(g.begin, g.end - g.begin);
        if (g.code == 9 && trimmed(stringValue(bytes, g, d.fmt)).substr(0, 1) == "$")
            m_strayVars.emplace_back(std::string(trimmed(stringValue(bytes, g, d.fmt))), std::string(gb));
        else if (!m_strayVars.empty() && g.code != 0 && g.code != 9 && !m_strayVars.back().second.empty())
            m_strayVars.back().second.append(gb);
    }
}

// Puts the stray header variables into the HEADER section (made before
// the first section when the file has none); a variable the header has
// already keeps the header's value.
void Parser::placeStrayVars()
{
    if (m_strayVars.empty())
        return;
    std::string header;
    if (d.headerRec >= 0) {
        header = std::string(d.recBytes(d.headerRec));
    } else {
        header = d.buildRecord({{0, "SECTION"}, {2, "HEADER"}});
    }
    std::vector<Group> gs;
    scanGroups(header, d.fmt, gs);
    std::vector<std::string> have;
    for (const Group &g : gs)
        if (g.code == 9)
            have.emplace_back(trimmed(stringValue(header, g, d.fmt)));
    for (auto &[name, bytes] : m_strayVars) {
        if (std::find(have.begin(), have.end(), name) != have.end())
            continue;
        // A variable without a value is dropped.
        std::vector<Group> vg;
        scanGroups(bytes, d.fmt, vg);
        if (vg.size() < 2)
            continue;
        if (d.fmt == Format::Ascii && !bytes.empty() && bytes.back() != '\n')
            bytes += d.style.crlf ? "\r\n" : "\n";
        if (d.fmt == Format::Ascii && !header.empty() && header.back() != '\n')
            header += d.style.crlf ? "\r\n" : "\n";
        header += bytes;
        have.push_back(name);
    }
    m_strayVars.clear();
    if (d.headerRec >= 0) {
        Rec &x = d.recs[size_t(d.headerRec)];
        if (x.edit < 0) {
            x.edit = std::int32_t(d.edits.size());
            d.edits.push_back(std::move(header));
        } else {
            d.edits[size_t(x.edit)] = std::move(header);
        }
    } else {
        const std::int32_t sec = d.appendRecord(std::move(header), RecKind::Section);
        const std::int32_t end = d.appendRecord(d.buildRecord({{0, "ENDSEC"}}), RecKind::EndSec);
        auto &list = d.insertedBefore[0];
        list.insert(list.begin(), {sec, end});
        d.headerRec = sec;
    }
    note(QCoreApplication::translate("host::Repairs", "header variables outside the HEADER section have been moved into it"));
}

// An ENDSEC is one group; variables after it are kept for the header,
// anything else there is dropped.
void Parser::stripEndsec(std::int32_t r)
{
    const std::string_view bytes = d.recBytes(r);
    scanGroups(bytes, d.fmt, m_groups);
    if (m_groups.size() <= 1)
        return;
    const std::string first(bytes.substr(0, m_groups[0].end));
    const std::string rest(bytes.substr(m_groups[0].end));
    keepStrayVars(rest);
    Rec &x = d.recs[size_t(r)];
    x.edit = std::int32_t(d.edits.size());
    d.edits.push_back(first);
    note(QCoreApplication::translate("host::Repairs", "groups after an ENDSEC have been moved or removed"));
}

void Parser::openImplicitSection(std::int32_t r, Section section, const char *name)
{
    // Right after a section of that name ended, that section goes on:
    // one of its own would be a second of that name, which readers take
    // as the first's end (and ours joins on the next read).
    if (!reopenLastSection(name))
        insertBefore(r, {{0, "SECTION"}, {2, name}}, RecKind::Section);
    m_section = section;
    m_sectionName = name;
    m_implicitSection = true;
    note(QCoreApplication::translate("host::Repairs", "a %1 standing outside any section has been put into a %2 section")
             .arg(section == Section::Tables ? QStringLiteral("table") : QStringLiteral("block"),
                  QLatin1String(name)));
}

bool Parser::reopenLastSection(const std::string &name)
{
    if (m_lastEndsec < 0 || m_lastClosedName != name || d.recs[size_t(m_lastEndsec)].deleted)
        return false;
    d.recs[size_t(m_lastEndsec)].deleted = true;
    return true;
}

void Parser::closeImplicitSection(std::int32_t beforeRec)
{
    if (!m_implicitSection)
        return;
    insertBefore(beforeRec, {{0, "ENDSEC"}}, RecKind::EndSec);
    m_implicitSection = false;
    m_section = Section::None;
    m_lastEndsec = -1;
}

void Parser::closeRecord(size_t end)
{
    Rec r;
    r.setOffset(m_q.begin);
    r.len = std::uint32_t(end - m_q.begin);
    if (end - m_q.begin > 0xFFFFFFFFu)
        fail(m_q.begin, QStringLiteral("record too large"));
    if (m_q.begin >> 40)
        fail(m_q.begin, QStringLiteral("file too large"));
    d.recs.push_back(r);
    m_inRecord = false;
    m_lastSourceRec = std::int32_t(d.recs.size() - 1);
    onRecord(m_lastSourceRec);
}

void Parser::onRecord(std::int32_t r)
{
    // Records made here may move the vector: look the record up each time.
    auto rec = [&]() -> Rec & { return d.recs[size_t(r)]; };
    const std::string_view type = m_q.type;
    if (ieq(type, "SECTION")) {
        if (m_implicitSection && m_table.isEmpty() && m_block < 0)
            closeImplicitSection(r);
        if (m_section != Section::None)
            fail(m_q.begin, QStringLiteral("SECTION inside a section (missing ENDSEC)"));
        rec().kind = RecKind::Section;
        const std::string_view name = trimmed(m_q.name);
        if (name.empty())
            fail(m_q.begin, QStringLiteral("SECTION without a name"));
        m_section = ieq(name, "HEADER")     ? Section::Header
                    : ieq(name, "CLASSES")  ? Section::Classes
                    : ieq(name, "TABLES")   ? Section::Tables
                    : ieq(name, "BLOCKS")   ? Section::Blocks
                    : ieq(name, "ENTITIES") ? Section::Entities
                    : ieq(name, "OBJECTS")  ? Section::Objects
                                            : Section::Other;
        if (m_section == Section::Entities || m_section == Section::Blocks)
            m_layerNames.expect(d.layerSlots.size());
        m_sectionName = QString::fromLatin1(name.data(), qsizetype(name.size())).toUpper().toStdString();
        if (m_section == Section::Header) {
            onHeader(r);
            if (!m_strayVars.empty()) {
                placeStrayVars();
                onHeader(r);
            }
        } else {
            if (!m_strayVars.empty()) {
                // Variables before the first section say how to read the rest.
                const bool early = d.headerRec < 0 && r == 0;
                placeStrayVars();
                if (early)
                    onHeader(d.headerRec);
            }
            // A section that goes on right after it ended is one section:
            // other readers keep only the last of two.
            if (reopenLastSection(m_sectionName)) {
                rec().deleted = true;
                note(QCoreApplication::translate("host::Repairs", "sections of the same name one after the other have been joined"));
            }
            if (m_section == Section::Tables && d.tablesFirstRec < 0)
                d.tablesFirstRec = r;
            if (d.contentStartRec < 0 && m_section != Section::Classes)
                d.contentStartRec = r;
        }
        m_lastEndsec = -1;
        return;
    }
    if (ieq(type, "EOF")) {
        rec().kind = RecKind::Eof;
        if (m_implicitSection && m_table.isEmpty() && m_block < 0)
            closeImplicitSection(r);
        if (m_section != Section::None)
            fail(m_q.begin, QStringLiteral("unexpected end of file (section not closed)"));
        if (d.contentStartRec < 0)
            d.contentStartRec = r;
        return;
    }
    if (m_section == Section::None) {
        // What other readers open all the same: a surplus ENDSEC, a table
        // or a block that stands outside any section.
        if (ieq(type, "ENDSEC")) {
            rec().kind = RecKind::EndSec;
            stripEndsec(r);
            rec().deleted = true;
            note(QCoreApplication::translate("host::Repairs", "an ENDSEC outside any section has been removed"));
            return;
        }
        if (ieq(type, "TABLE"))
            openImplicitSection(r, Section::Tables, "TABLES");
        else if (ieq(type, "BLOCK"))
            openImplicitSection(r, Section::Blocks, "BLOCKS");
        else
            fail(m_q.begin, QStringLiteral("\"%1\" outside a section")
                                .arg(QString::fromLatin1(type.data(), qsizetype(std::min<size_t>(type.size(), 40)))));
    }
    m_lastEndsec = -1;
    if (ieq(type, "ENDSEC")) {
        if (!m_table.isEmpty())
            fail(m_q.begin, QStringLiteral("table %1 not closed (missing ENDTAB)").arg(m_table));
        if (m_block >= 0)
            fail(m_q.begin, QStringLiteral("block not closed (missing ENDBLK)"));
        rec().kind = RecKind::EndSec;
        stripEndsec(r);
        // The layer names of the objects are not needed after them (and
        // are found again if more objects follow); those of the blocks
        // serve the objects after them.
        if (m_section == Section::Entities)
            m_layerNames = RawNames(m_data, m_size);
        if (m_section == Section::Tables && d.tablesEndRec < 0)
            d.tablesEndRec = r;
        m_section = Section::None;
        m_implicitSection = false;
        m_lastClosedName = m_sectionName;
        m_lastEndsec = r;
        return;
    }
    switch (m_section) {
    case Section::Tables:
        if (ieq(type, "TABLE")) {
            if (!m_table.isEmpty())
                fail(m_q.begin, QStringLiteral("TABLE inside a table (missing ENDTAB)"));
            rec().kind = RecKind::Table;
            m_table = QString::fromLatin1(trimmed(m_q.name).data(), qsizetype(trimmed(m_q.name).size())).toUpper();
            if (m_table.isEmpty())
                fail(m_q.begin, QStringLiteral("TABLE without a name"));
            if (m_table == QLatin1String("LAYER")) {
                d.layerTableRec = r;
                if (auto h = parseHandle(m_q.handle))
                    d.layerTableHandle = *h;
                reserveLayers(r);
            }
        } else if (ieq(type, "ENDTAB")) {
            if (m_table.isEmpty())
                fail(m_q.begin, QStringLiteral("ENDTAB outside a table"));
            rec().kind = RecKind::EndTab;
            if (m_table == QLatin1String("LAYER"))
                d.layerEndtabRec = r;
            m_table.clear();
        } else {
            if (m_table.isEmpty())
                fail(m_q.begin, QStringLiteral("table entry outside a table"));
            rec().kind = RecKind::TableEntry;
            onTableEntry(r);
        }
        return;
    case Section::Blocks:
        if (ieq(type, "BLOCK")) {
            if (m_block >= 0)
                fail(m_q.begin, QStringLiteral("BLOCK inside a block (missing ENDBLK)"));
            rec().kind = RecKind::Block;
            Block b;
            b.name = d.decode(m_q.name);
            b.rec = r;
            b.first = EntityId(d.ents.size());
            m_blockPaper = istartsWith(b.name, "*Paper_Space");
            m_blockSpace = m_blockPaper || istartsWith(b.name, "*Model_Space");
            d.blocks.push_back(b);
            m_block = std::int32_t(d.blocks.size() - 1);
            d.blockByFolded.emplace(b.name.toCaseFolded(), m_block);
            onEntity(r, RecKind::Block);
        } else if (ieq(type, "ENDBLK")) {
            if (m_block < 0)
                fail(m_q.begin, QStringLiteral("ENDBLK without BLOCK"));
            rec().kind = RecKind::EndBlk;
            onEntity(r, RecKind::EndBlk);
            m_block = -1;
        } else {
            if (m_block < 0)
                fail(m_q.begin, QStringLiteral("entity outside a block"));
            rec().kind = RecKind::Entity;
            onEntity(r, RecKind::Entity);
        }
        return;
    case Section::Entities:
        rec().kind = RecKind::Entity;
        onEntity(r, RecKind::Entity);
        return;
    case Section::Objects:
        rec().kind = RecKind::Object;
        onObject(r);
        return;
    case Section::Header:
        fail(m_q.begin, QStringLiteral("unexpected group 0 in the HEADER section"));
    default:
        rec().kind = RecKind::Other;
        if (auto h = parseHandle(m_q.handle))
            m_maxHandle = std::max(m_maxHandle, *h);
        return;
    }
}

void Parser::onHeader(std::int32_t r)
{
    d.headerRec = r;
    const std::string_view bytes = d.recBytes(r);
    scanGroups(bytes, d.fmt, m_groups);
    QString codePage;
    std::string_view clayer;
    bool haveClayer = false;
    for (size_t i = 0; i + 1 < m_groups.size(); ++i) {
        const Group &g = m_groups[i];
        if (g.code != 9)
            continue;
        const std::string_view var = trimmed(stringValue(bytes, g, d.fmt));
        const Group &v = m_groups[i + 1];
        if (v.code == 9 || v.code == 0)
            continue; // a variable without a value
        // Text only from a group that holds text.
        const bool text = valueType(v.code) == ValueType::String;
        const std::string_view val = text ? trimmed(stringValue(bytes, v, d.fmt)) : std::string_view();
        if (var == "$ACADVER" && text) {
            d.acadver = QString::fromLatin1(val.data(), qsizetype(val.size())).toUpper();
        } else if (var == "$DWGCODEPAGE" && text) {
            codePage = QString::fromLatin1(val.data(), qsizetype(val.size()));
        } else if (var == "$HANDSEED" && text) {
            if (auto h = parseHandle(val))
                d.nextHandle = std::max<std::uint64_t>(d.nextHandle, *h);
        } else if (var == "$HANDLING") {
            d.hasHandles = intValue(bytes, v, d.fmt).value_or(0) != 0;
        } else if (var == "$PSTYLEMODE") {
            d.pstyleMode = intValue(bytes, v, d.fmt).value_or(1) == 0 ? 0 : 1;
        } else if (var == "$CLAYER" && text) {
            // The last one counts, as for other readers; a change writes
            // every one.
            clayer = stringValue(bytes, v, d.fmt);
            haveClayer = true;
        }
    }
    d.version = Drawing::Impl::versionNumber(d.acadver);
    d.codePage = codePage;
    d.codec = std::make_unique<TextCodec>(d.version >= 1021, codePage);
    // Raw names met so far were read with the codec before.
    m_layerNames = RawNames(m_data, m_size);
    if (haveClayer)
        d.clayer = d.decode(clayer);
    if (d.isR2000Plus())
        d.hasHandles = true;
    // Integers padded to 6 columns, as the CAD application writes them?
    if (d.fmt == Format::Ascii) {
        for (const Group &g : m_groups)
            if (valueType(g.code) == ValueType::Int16) {
                d.style.padInts = g.valEnd > g.valBegin && bytes[g.valBegin] == ' ';
                break;
            }
    }
}

// Room for the layers the LAYER table says it holds (its group 70, which
// the CAD application keeps at least at the count), so the lists do not
// grow by copying; a count the rest of the file cannot hold is not
// believed.
void Parser::reserveLayers(std::int32_t tableRec)
{
    const std::string_view bytes = d.recBytes(tableRec);
    scanGroups(bytes, d.fmt, m_groups);
    const auto it = std::find_if(m_groups.begin(), m_groups.end(), [](const Group &g) { return g.code == 70; });
    if (it == m_groups.end())
        return;
    const long long n = intValue(bytes, *it, d.fmt).value_or(0);
    // A layer record takes some 40 bytes at the least.
    if (n <= 0 || size_t(n) > (m_size - m_q.begin) / 40)
        return;
    d.layerSlots.reserve(d.layerSlots.size() + size_t(n));
    d.order.reserve(d.order.size() + size_t(n));
    d.byFolded.reserveEntries(size_t(n));
    m_layerNames.expect(size_t(n));
}

void Parser::onTableEntry(std::int32_t r)
{
    if (auto h = parseHandle(m_q.handle))
        m_maxHandle = std::max(m_maxHandle, *h);
    if (m_table == QLatin1String("LAYER") && ieq(m_q.type, "LAYER")) {
        const QString name = d.decode(m_q.name);
        if (m_q.name.data() == nullptr || name.isEmpty())
            fail(m_q.begin, QStringLiteral("LAYER without a name"));
        const QString folded = NameIndex::folded(name);
        LayerId id = NoLayer;
        const LayerId known = d.byFolded.find(folded);
        if (known != NoLayer && d.layerSlots[size_t(known)].rec < 0) {
            id = known; // objects named it before the table did
        } else {
            id = LayerId(d.layerSlots.size());
            d.layerSlots.emplace_back();
            if (known == NoLayer)
                d.byFolded.set(folded, id, name);
        }
        Slot &s = d.layerSlots[size_t(id)];
        s.name = name;
        s.rec = r;
        if (!d.ents.empty())
            m_objectsBeforeLayers = true;
        if (known != NoLayer && known != id) {
            // A second layer of the name in some letter case: both stay,
            // each found by its own spelling.  Objects before the table
            // that spell it so found the first: names are looked up anew.
            if (m_twinNames.isEmpty())
                m_twinNames = {d.layerSlots[size_t(known)].name, name};
            d.addTwin(known, id);
            if (const LayerId cached = m_layerNames.find(m_q.name); cached >= 0 && cached != d.layerNamed(name))
                m_layerNames = RawNames(m_data, m_size);
        }
        // Objects naming it with the same bytes find it without decoding
        // and folding their names (the layer those names find, which is
        // the first of that spelling).
        if (!name.trimmed().isEmpty() && m_layerNames.find(m_q.name) < 0)
            m_layerNames.add(m_q.name, d.layerNamed(name));
        d.order.push_back(id);
        // Values the model reads must be sound.
        const std::string_view bytes = d.recBytes(r);
        scanGroups(bytes, d.fmt, m_groups);
        for (const Group &g : m_groups)
            if (g.code == 62 || g.code == 70 || g.code == 370 || g.code == 290)
                if (!intValue(bytes, g, d.fmt))
                    fail(m_q.begin + g.begin,
                         QStringLiteral("invalid integer value for group code %1").arg(g.code));
        d.readLayerRecord(id, m_groups, false);
    } else if (m_table == QLatin1String("LTYPE") && ieq(m_q.type, "LTYPE")) {
        d.linetypes.push_back(d.decode(m_q.name));
    } else if (m_table == QLatin1String("BLOCK_RECORD") && ieq(m_q.type, "BLOCK_RECORD")) {
        if (auto h = parseHandle(m_q.handle))
            d.blockRecordNames.emplace(*h, d.decode(m_q.name));
    }
}

void Parser::onEntity(std::int32_t r, RecKind kind)
{
    std::uint64_t handle = 0;
    if (!m_q.handle.empty()) {
        const auto h = parseHandle(m_q.handle);
        if (!h)
            fail(m_q.begin, QStringLiteral("invalid handle \"%1\"")
                                .arg(QString::fromLatin1(m_q.handle.data(),
                                                         qsizetype(std::min<size_t>(m_q.handle.size(), 40)))));
        handle = *h;
    }
    addEntity(r, kind, handle, m_q.space == 1, kind == RecKind::Entity ? entType(m_q.type) : EntType::Plain,
              m_q.hasLayer ? layerOf(m_q.layer) : NoLayer, d.fmt == Format::Ascii ? m_q.common : 0);
}

void Parser::addEntity(std::int32_t r, RecKind kind, std::uint64_t handle, bool paper, EntType type, LayerId layer,
                       std::uint8_t common)
{
    const EntityId id = EntityId(d.ents.size());
    Ent e;
    e.rec = r;
    e.setHandle(handle);
    e.layer = layer;
    e.common = common;
    m_maxHandle = std::max(m_maxHandle, handle);
    if (paper)
        e.flags |= EntPaper;
    if (kind != RecKind::Entity) {
        e.flags |= EntStruct;
        m_openParent = NoEntity;
    } else {
        const bool sub = type == EntType::Attrib || type == EntType::Vertex || type == EntType::Seqend;
        if (sub && m_openParent != NoEntity) {
            e.flags |= EntSub;
            if (type == EntType::Seqend)
                m_openParent = NoEntity;
        } else {
            m_openParent = (type == EntType::Insert || type == EntType::Polyline) ? id : NoEntity;
        }
        if (type == EntType::Viewport)
            d.viewportEnts.push_back(id);
    }
    if (m_block >= 0) {
        e.flags |= EntInBlock;
        if (m_blockPaper)
            e.flags |= EntPaper;
        if (!(e.flags & (EntSub | EntStruct)) && m_blockSpace)
            e.flags |= EntTop;
        if (!(e.flags & EntStruct))
            d.blocks[size_t(m_block)].ents.push_back(id);
    } else {
        if (!(e.flags & EntSub))
            e.flags |= EntTop;
    }
    d.ents.push_back(e);
}

LayerId Parser::layerOf(std::string_view raw)
{
    LayerId id = m_layerNames.find(raw);
    if (id == NoLayer) {
        id = d.slotForRaw(raw);
        m_layerNames.add(raw, id);
    }
    return id;
}

void Parser::startSecondReader(size_t from)
{
    size_t at = 0;
    if (m_requestedSplit > 0)
        at = size_t(m_requestedSplit) < m_size ? size_t(m_requestedSplit) : 0;
    else if (m_requestedSplit < 0)
        at = splitPoint(m_data, m_size, from);
    if (at <= from)
        return;
    m_second = std::make_unique<EntityReader>(m_data, m_size, at, d.mapped.get());
    if (m_requestedLater > 0 && size_t(m_requestedLater) > at)
        m_second->stopBefore(size_t(m_requestedLater));
    try {
        m_secondThread = std::thread([reader = m_second.get()] { reader->run(); });
    } catch (const std::system_error &) {
        m_second.reset(); // no thread to be had: one does it all
        return;
    }
    m_splitAt = at;
}

void Parser::stopSecondReader()
{
    if (m_secondThread.joinable()) {
        m_second->stop();
        m_secondThread.join();
    }
    m_second.reset();
    m_splitAt = SIZE_MAX;
}

bool Parser::joinSecondReader(const RawGroup &g)
{
    m_splitAt = SIZE_MAX;
    if (g.begin != m_second->at() || g.code != 0) {
        stopSecondReader();
        return false;
    }
    if (m_inRecord)
        closeRecord(g.begin);
    if (m_section != Section::Entities) {
        stopSecondReader();
        return false;
    }
    // When the second thread is not done yet, this one reads the later
    // half of what it has left, from a record start on (the second thread
    // stops before it), so both are done at about the same time; both
    // parts are then taken over here.
    std::unique_ptr<EntityReader> later;
    size_t at = 0;
    // Asked for: the second thread told where to stop when it starts, or
    // (below -1) only once it is done, when it has read on past it.
    const bool toldLate = m_requestedLater < -1;
    if (m_requestedLater > 0 || toldLate) {
        const size_t want = toldLate ? size_t(0) - size_t(m_requestedLater) : size_t(m_requestedLater);
        if (want > g.begin && want < m_size)
            at = want;
    } else if (m_requestedLater == -1 && m_second->running()) {
        const size_t from = m_second->progress();
        if (from > g.begin && m_size - from >= kMinStolen)
            at = recordStartFrom(m_data, m_size, from + (m_size - from) / 2);
    }
    if (at > 0) {
        if (toldLate)
            m_secondThread.join();
        m_second->stopBefore(at);
        later = std::make_unique<EntityReader>(m_data, m_size, at, d.mapped.get());
        later->run();
    }
    // The second thread's findings are its own until it is joined.
    if (m_secondThread.joinable())
        m_secondThread.join();
    takeOver(*m_second, g.begin, !later);
    m_second.reset();
    // The later part follows only when the second thread stopped right
    // before it (not at a fault or the section's end before that, nor
    // past it when it was done before it was told where to stop).
    if (later && m_pos == later->at())
        takeOver(*later, g.begin, true);
    else if (later)
        m_layerNames = RawNames(m_data, m_size);
    return true;
}

void Parser::takeOver(EntityReader &second, size_t at, bool last)
{
    // Layers first named there get their slots in the order they appear,
    // as when read here.
    std::vector<LayerId> layers;
    layers.reserve(second.layers().size());
    for (const std::string_view raw : second.layers())
        layers.push_back(layerOf(raw));
    second.dropLayers();
    // The names are not needed after the last part (and are found again
    // if more objects follow); a part after this one names the same
    // layers, mostly.
    if (last)
        m_layerNames = RawNames(m_data, m_size);
    m_maxHandle = std::max(m_maxHandle, second.maxHandle());
    const size_t n = second.count();
    if (n > 0)
        m_lastEndsec = -1;
    // The records are appended on a thread of their own while this one
    // appends the objects; on a small part one does both.
    const std::int32_t baseRec = std::int32_t(d.recs.size());
    const EntityId baseEnt = EntityId(d.ents.size());
    if (size_t(INT32_MAX) - size_t(baseRec) < n || size_t(INT32_MAX) - size_t(baseEnt) < n)
        fail(at, QStringLiteral("file too large"));
    // Each record starts where the one before it ends.
    struct RecMaker {
        std::uint64_t offset;
        Rec operator()(const EntityReader::Item &it)
        {
            Rec x;
            x.setOffset(offset);
            x.len = it.len;
            offset += it.len;
            x.kind = RecKind::Entity;
            return x;
        }
    };
    // The objects of the ENTITIES section as addEntity makes them, the
    // first few tied to what lies before the part here.
    size_t i = 0;
    const size_t lead = second.lead();
    auto entOf = [&](const EntityReader::Item &it) {
        const EntityId id = baseEnt + EntityId(i);
        Ent e;
        e.rec = baseRec + std::int32_t(i);
        e.setHandle(it.handle());
        e.layer = it.layer < 0 ? NoLayer : layers[size_t(it.layer)];
        e.common = it.common;
        bool sub = it.sub;
        if (i < lead) {
            sub = m_openParent != NoEntity;
            if (!sub || it.type == EntType::Seqend)
                m_openParent = NoEntity;
        } else if (i == lead) {
            // From here on the part's own chain holds.
            m_openParent = NoEntity;
        }
        e.flags = std::uint8_t((it.paper ? EntPaper : 0) | (sub ? EntSub : EntTop));
        if (it.type == EntType::Viewport)
            d.viewportEnts.push_back(id);
        if (i >= lead && (it.type == EntType::Insert || it.type == EntType::Polyline))
            m_openParent = id;
        ++i;
        return e;
    };
    RecMaker recOf{second.at()};
    auto both = [&](const EntityReader::Item &it) {
        d.recs.push_back(recOf(it));
        d.ents.push_back(entOf(it));
    };
    if (n < (size_t(16) << 10)) {
        second.drain(both);
    } else {
        // The records' thread touches only the reader, the list of records
        // and what it is given here; it is joined before anything else
        // reads them.
        second.beginShared();
        auto recsFailed = std::make_unique<std::exception_ptr>();
        std::thread recs;
        try {
            recs = std::thread([reader = &second, out = &d.recs, make = recOf, failed = recsFailed.get()]() mutable {
                try {
                    reader->drainShared([&](const EntityReader::Item &it) { out->push_back(make(it)); });
                } catch (...) {
                    *failed = std::current_exception();
                    reader->giveUpShared();
                }
            });
        } catch (const std::system_error &) {
            // No thread to be had: this one does both.
        }
        if (!recs.joinable()) {
            second.drain(both);
        } else {
            try {
                second.drainShared([&](const EntityReader::Item &it) { d.ents.push_back(entOf(it)); });
            } catch (...) {
                second.giveUpShared();
                recs.join();
                throw;
            }
            recs.join();
            if (*recsFailed)
                std::rethrow_exception(*recsFailed);
            second.endShared();
        }
    }
    if (n > lead && !second.open())
        m_openParent = NoEntity;
    m_pos = second.stopAt();
}

void Parser::onObject(std::int32_t r)
{
    if (ieq(m_q.type, "LAYER_INDEX"))
        d.layerIndexRecs.push_back(r);
    const auto h = parseHandle(m_q.handle);
    if (!h)
        return;
    m_maxHandle = std::max(m_maxHandle, *h);
    d.objByHandle.emplace(*h, r);
    if (m_firstObject && ieq(m_q.type, "DICTIONARY"))
        m_rootDict = *h;
    m_firstObject = false;
    if (ieq(m_q.type, "LAYOUT"))
        d.layoutRecs.push_back(r);
}

// Reads "3 name / 350 handle" pairs of a DICTIONARY object.
std::vector<std::pair<QString, std::uint64_t>> dictionaryEntries(const Drawing::Impl &d, std::int32_t r)
{
    std::vector<std::pair<QString, std::uint64_t>> out;
    std::vector<Group> gs;
    const std::string_view bytes = d.recBytes(r);
    scanGroups(bytes, d.fmt, gs);
    QString name;
    bool haveName = false;
    for (const Group &g : gs) {
        if (g.code == 3) {
            name = d.decode(stringValue(bytes, g, d.fmt));
            haveName = true;
        } else if ((g.code == 350 || g.code == 360) && haveName) {
            if (auto h = parseHandle(stringValue(bytes, g, d.fmt)))
                out.emplace_back(name, *h);
            haveName = false;
        }
    }
    return out;
}

void Parser::finish()
{
    d.prefix.resize(d.prefix.size()); // bytes before the first record
    (void)m_eofEnd;
    // Plot style names: root dictionary -> ACAD_PLOTSTYLENAME -> entries.
    if (m_rootDict) {
        auto it = d.objByHandle.find(m_rootDict);
        if (it != d.objByHandle.end())
            for (const auto &[name, h] : dictionaryEntries(d, it->second))
                if (name.compare(QLatin1String("ACAD_PLOTSTYLENAME"), Qt::CaseInsensitive) == 0) {
                    auto ps = d.objByHandle.find(h);
                    if (ps != d.objByHandle.end())
                        for (const auto &[psName, psHandle] : dictionaryEntries(d, ps->second))
                            d.plotStyleNames.emplace(psHandle, psName);
                }
    }
    // Objects read before the table named a layer of two spellings by the
    // first that came; each finds the layer it spells now, as the objects
    // after the table do.
    if (m_objectsBeforeLayers && !d.twinsByFolded.empty())
        d.relinkTwinObjects();
    // Layers the table lacks but objects or $CLAYER name, and layer "0",
    // are layers all the same, with default properties ("0" first).
    {
        if (!d.clayer.trimmed().isEmpty())
            d.slotForName(d.clayer, true);
        const LayerId zero = d.slotForName(QStringLiteral("0"), true);
        std::vector<LayerId> implicit;
        for (LayerId id = 0; id < LayerId(d.layerSlots.size()); ++id)
            if (d.layerSlots[size_t(id)].rec < 0 && id != zero)
                implicit.push_back(id);
        if (d.layerSlots[size_t(zero)].rec < 0)
            d.order.insert(d.order.begin(), zero);
        d.order.insert(d.order.end(), implicit.begin(), implicit.end());
        const std::int32_t continuous = d.linetypeText(d.continuousName());
        for (Slot &s : d.layerSlots)
            if (s.rec < 0)
                s.linetype = continuous;
    }
    // Files without handles still get handles for the caller; they are not
    // written.
    d.nextHandle = std::max(d.nextHandle, m_maxHandle + 1);
    for (size_t i = 0; i < d.ents.size(); ++i) {
        Ent &e = d.ents[i];
        if (e.handle() == 0) {
            e.setHandle(d.nextHandle++);
            e.flags |= EntSynthHandle;
        }
    }
}

} // namespace

void Drawing::Impl::parse(const QString &fileName, qint64 splitAt, qint64 laterAt)
{
    // Reading a file is no change to undo.
    undo->pause(true);
    Parser p(*this, fileName, splitAt, laterAt);
    p.run();
    undo->pause(false);
}

std::string Drawing::Impl::headerBytes() const
{
    const std::string_view orig = recBytes(headerRec);
    std::map<std::string, std::pair<int, std::string>> vars = headerOverrides;
    if (handseedChanged)
        vars["$HANDSEED"] = {5, formatHandle(nextHandle)};
    if (vars.empty())
        return std::string(orig);
    RecordEditor ed(std::string(orig), fmt, styleOf(headerRec));
    for (const auto &[var, value] : vars) {
        const auto &[code, text] = value;
        bool found = false;
        // Every occurrence: readers differ in which one they keep.
        for (int i = 0; i < int(ed.groups().size()); ++i) {
            const Group &g = ed.groups()[size_t(i)];
            if (g.code != 9 || trimmed(stringValue(ed.bytes(), g, fmt)) != var)
                continue;
            found = true;
            const int next = i + 1;
            const int n = int(ed.groups().size());
            if (next < n && ed.groups()[size_t(next)].code == code)
                ed.setString(next, text);
            else if (next < n && ed.groups()[size_t(next)].code != 9 && ed.groups()[size_t(next)].code != 0)
                ed.replaceString(next, code, text); // a value of another type
            else
                ed.insertString(next, code, text);
            ++i;
        }
        if (!found) {
            ed.insertString(int(ed.groups().size()), 9, var);
            ed.insertString(int(ed.groups().size()), code, text);
        }
    }
    return ed.takeBytes();
}

std::string Drawing::Impl::buildRecord(const std::vector<std::pair<int, std::string>> &groups) const
{
    RecordEditor ed(std::string(), fmt, style);
    for (const auto &[code, value] : groups) {
        const ValueType t = valueType(code);
        if (t == ValueType::String)
            ed.insertString(int(ed.groups().size()), code, value);
        else
            ed.insertInt(int(ed.groups().size()), code, parseInt(value).value_or(0));
    }
    return ed.takeBytes();
}

void Drawing::Impl::ensureHeader()
{
    if (headerRec >= 0 || recs.empty())
        return;
    const std::int32_t sec = appendRecord(buildRecord({{0, "SECTION"}, {2, "HEADER"}}), RecKind::Section);
    const std::int32_t end = appendRecord(buildRecord({{0, "ENDSEC"}}), RecKind::EndSec);
    undo->structure();
    undo->inserted(0);
    auto &list = insertedBefore[0];
    list.insert(list.begin(), {sec, end});
    headerRec = sec;
}

void Drawing::Impl::setHeaderVar(const std::string &var, int code, std::string value)
{
    ensureHeader();
    undo->headerVar(var);
    headerOverrides[var] = {code, std::move(value)};
    dirty = true;
}

void Drawing::Impl::ensureLayerTable()
{
    if (layerTableRec >= 0 && layerEndtabRec >= 0)
        return;
    undo->structure();
    std::vector<std::pair<int, std::string>> table{{0, "TABLE"}, {2, "LAYER"}};
    if (isR2000Plus()) {
        layerTableHandle = newHandle();
        table.insert(table.end(), {{5, formatHandle(layerTableHandle)},
                                   {330, "0"},
                                   {100, "AcDbSymbolTable"}});
    }
    table.emplace_back(70, "0");
    const bool haveTables = tablesEndRec >= 0;
    const std::int32_t before = haveTables ? tablesEndRec
                                : contentStartRec >= 0 ? contentStartRec
                                                       : std::int32_t(recs.size() - 1);
    std::vector<std::int32_t> made;
    if (!haveTables)
        made.push_back(appendRecord(buildRecord({{0, "SECTION"}, {2, "TABLES"}}), RecKind::Section));
    layerTableRec = appendRecord(buildRecord(table), RecKind::Table);
    made.push_back(layerTableRec);
    layerEndtabRec = appendRecord(buildRecord({{0, "ENDTAB"}}), RecKind::EndTab);
    made.push_back(layerEndtabRec);
    if (!haveTables) {
        tablesEndRec = appendRecord(buildRecord({{0, "ENDSEC"}}), RecKind::EndSec);
        made.push_back(tablesEndRec);
    }
    undo->inserted(before);
    auto &list = insertedBefore[before];
    list.insert(list.end(), made.begin(), made.end());
    dirty = true;
}

void Drawing::Impl::writeRec(std::int32_t r, const std::function<void(std::string_view)> &sink) const
{
    // Records made later (new layers, a new header) go before their place.
    auto ins = insertedBefore.find(r);
    if (ins != insertedBefore.end())
        for (std::int32_t n : ins->second)
            writeRec(n, sink);
    if (recs[size_t(r)].deleted)
        return;
    if (r == headerRec && (!headerOverrides.empty() || handseedChanged))
        sink(headerBytes());
    else
        sink(recBytes(r));
}

void Drawing::Impl::writeTo(const std::function<void(std::string_view)> &sink) const
{
    sink(prefix);
    // Records read from the file and left as they were lie one after the
    // other in its bytes: each such run is passed on in one piece.
    const char *base = src.constData();
    std::uint64_t runBegin = 0, runEnd = 0;
    auto flush = [&]() {
        if (runEnd > runBegin)
            sink(std::string_view(base + runBegin, size_t(runEnd - runBegin)));
        runBegin = runEnd = 0;
    };
    const std::int32_t n = std::int32_t(recs.size());
    for (std::int32_t r = 0; r < n; ++r) {
        const Rec &x = recs[size_t(r)];
        if (x.inserted)
            continue;
        if (x.edit < 0 && !x.deleted && r != headerRec && (insertedBefore.empty() || !insertedBefore.count(r))) {
            const std::uint64_t off = x.offset();
            if (off != runEnd || runEnd == runBegin) {
                flush();
                runBegin = off;
            }
            runEnd = off + x.len;
            continue;
        }
        flush();
        writeRec(r, sink);
    }
    flush();
}

int Drawing::Impl::versionNumber(const QString &acadver)
{
    const QString v = acadver.trimmed().toUpper();
    if (v.size() == 6 && v.startsWith(QLatin1String("AC"))) {
        bool ok = false;
        const int n = v.mid(2).toInt(&ok);
        if (ok && v[2].isDigit())
            return n;
    }
    // "AC2.10", "AC1.50": the releases before numbered versions.
    if (v.startsWith(QLatin1String("AC")) && v.contains(QLatin1Char('.')))
        return 0;
    return 1009;
}

} // namespace host
