// The layers by case-folded name: a map from names to layer ids kept in two
// flat arrays, for tables of tens of thousands of layers.
//
// Each bucket holds a name's hash and the place of its entry; the entries
// (a spelling of the name and the id) lie in one list.  A look-up compares
// the stored hashes and only then names, and growing moves 8-byte buckets
// without hashing any name again.  An entry may keep the name as the layer
// spells it (sharing the layer's text) instead of its folded form, so a
// layer with capitals costs no second string.  Entries of removed names are
// reused by later ones.
#pragma once

#include "host/dxf/drawing.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace host::dxf {

class NameIndex {
public:
    NameIndex() : m_seed(std::uint64_t(qGlobalQHashSeed()) | 1) {}

    // The id of the name; NoLayer when it has none.
    LayerId find(const QString &key) const
    {
        if (m_buckets.empty())
            return NoLayer;
        const std::uint32_t h = hashOf(key);
        const size_t mask = m_buckets.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Bucket &b = m_buckets[i];
            if (b.entry == kEmpty)
                return NoLayer;
            if (b.entry >= 0 && b.hash == h && sameName(m_entries[size_t(b.entry)].first, key))
                return m_entries[size_t(b.entry)].second;
        }
    }
    bool contains(const QString &key) const { return find(key) != NoLayer; }

    // name.toCaseFolded(), without Qt's tables for names of ASCII (their
    // letters fold to their small forms) and without a new string for a
    // name that is folded already.
    static QString folded(const QString &name)
    {
        const QChar *p = name.constData();
        const qsizetype n = name.size();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t c = p[i].unicode();
            if (c >= 0x80)
                return name.toCaseFolded();
            if (c >= 'A' && c <= 'Z')
                break;
        }
        if (i == n)
            return name;
        QString out = name;
        QChar *q = out.data();
        for (; i < n; ++i) {
            const char16_t c = q[i].unicode();
            if (c >= 0x80)
                return name.toCaseFolded();
            if (c >= 'A' && c <= 'Z')
                q[i] = QChar(char16_t(c + 32));
        }
        return out;
    }

    // Gives the name that id (replacing any it had).  spelling, when given,
    // is what the entry keeps: a text whose folded form is key.
    void set(const QString &key, LayerId id, const QString &spelling = QString())
    {
        const std::uint32_t h = hashOf(key);
        if (m_buckets.empty() || 4 * (m_used + 1) > 3 * m_buckets.size())
            rehash(m_live + 1);
        const size_t mask = m_buckets.size() - 1;
        size_t freeAt = SIZE_MAX;
        size_t i = h & mask;
        for (;; i = (i + 1) & mask) {
            Bucket &b = m_buckets[i];
            if (b.entry == kEmpty)
                break;
            if (b.entry == kRemoved) {
                if (freeAt == SIZE_MAX)
                    freeAt = i;
                continue;
            }
            if (b.hash == h && sameName(m_entries[size_t(b.entry)].first, key)) {
                m_entries[size_t(b.entry)].second = id;
                return;
            }
        }
        std::int32_t e;
        if (!m_freeEntries.empty()) {
            e = m_freeEntries.back();
            m_freeEntries.pop_back();
            m_entries[size_t(e)] = {spelling.isNull() ? key : spelling, id};
        } else {
            e = std::int32_t(m_entries.size());
            m_entries.emplace_back(spelling.isNull() ? key : spelling, id);
        }
        if (freeAt == SIZE_MAX) {
            freeAt = i;
            ++m_used; // an empty bucket taken; a removed one was counted already
        }
        m_buckets[freeAt] = {h, e};
        ++m_live;
    }

    void remove(const QString &key)
    {
        if (m_buckets.empty())
            return;
        const std::uint32_t h = hashOf(key);
        const size_t mask = m_buckets.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Bucket &b = m_buckets[i];
            if (b.entry == kEmpty)
                return;
            if (b.entry >= 0 && b.hash == h && sameName(m_entries[size_t(b.entry)].first, key)) {
                m_entries[size_t(b.entry)] = {};
                m_freeEntries.push_back(b.entry);
                b.entry = kRemoved;
                --m_live;
                return;
            }
        }
    }

    // Room for n more entries (the buckets still grow as names come).
    void reserveEntries(size_t n) { m_entries.reserve(m_entries.size() + n); }

private:
    static constexpr std::int32_t kEmpty = -1;
    static constexpr std::int32_t kRemoved = -2;
    struct Bucket {
        std::uint32_t hash = 0;
        std::int32_t entry = kEmpty;
    };

    // Whether the kept spelling folds to key.  Letters of ASCII fold to
    // their small forms; anything else is folded as QString folds it.
    static bool sameName(const QString &spelling, const QString &key)
    {
        if (spelling.size() != key.size())
            return spelling.toCaseFolded() == key;
        const QChar *a = spelling.constData();
        const QChar *b = key.constData();
        for (qsizetype i = 0; i < key.size(); ++i) {
            const char16_t x = a[i].unicode();
            if (x >= 0x80 || b[i].unicode() >= 0x80)
                return spelling.toCaseFolded() == key;
            if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != b[i].unicode())
                return false;
        }
        return true;
    }

    std::uint32_t hashOf(const QString &key) const
    {
        const QChar *p = key.constData();
        size_t n = size_t(key.size());
        std::uint64_t h = m_seed ^ (n * 0x9E3779B97F4A7C15ull);
        for (; n >= 4; n -= 4, p += 4) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
            h ^= h >> 29;
        }
        std::uint64_t w = 0;
        std::memcpy(&w, p, n * 2);
        h = (h ^ w) * 0x94D049BB133111EBull;
        h ^= h >> 32;
        return std::uint32_t(h);
    }

    // Buckets for at least n names, the removed ones left out.
    void rehash(size_t n)
    {
        size_t size = 16;
        while (4 * n > 3 * size || size < 2 * n)
            size *= 2;
        std::vector<Bucket> grown(size);
        const size_t mask = size - 1;
        for (const Bucket &b : m_buckets) {
            if (b.entry < 0)
                continue;
            size_t i = b.hash & mask;
            while (grown[i].entry != kEmpty)
                i = (i + 1) & mask;
            grown[i] = b;
        }
        m_buckets.swap(grown);
        m_used = m_live;
    }

    std::uint64_t m_seed;
    std::vector<Bucket> m_buckets;                      // a power of two of them
    std::vector<std::pair<QString, LayerId>> m_entries; // removed ones: empty name
    std::vector<std::int32_t> m_freeEntries;
    size_t m_used = 0; // buckets not empty (names and removed ones)
    size_t m_live = 0; // names
};

} // namespace host::dxf
