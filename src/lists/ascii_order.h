// The names' order without the collator's sort key for each name, where the
// names are made of ASCII characters only.
//
// For such names the collator's order is the order of the characters'
// weights, one after the other, when each ASCII character has one weight of
// its own (or none) and no run of them is weighed together.  Those weights
// are taken from the collator itself, one character at a time; ICU's
// collation data of the collator's locale says whether any ASCII character
// expands or contracts with another.  Where that is not so, or the collator
// weighs letter case or accents of single ASCII characters, there is no
// table and the callers sort by the collator's keys.
#pragma once

#include <QCollator>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace lists {

class AsciiOrder {
public:
    // The table of this collator (ignoring letter case, punctuation not
    // ignored, numbers by their digits), or none.  Built once per locale
    // for the process.
    static const AsciiOrder *of(const QCollator &collator);
    // Starts building the table of this collator on a thread of its own;
    // the first of() waits for it.
    static void prepare(const QCollator &collator);

    // The weight of each ASCII character, 1 .. 127, equal for characters the
    // collator takes as one; 0 for those it ignores.
    std::uint8_t weight(char16_t c) const { return m_weight[c]; }

    // The names sorted (stably) as the collator sorts them, as indexes into
    // names; nothing when a name has a character outside ASCII.
    std::optional<std::vector<qsizetype>> sortedOrder(const std::vector<QStringView> &names) const;

    // Built from a collator; usable() false when the table cannot stand for it.
    explicit AsciiOrder(const QCollator &collator);
    bool usable() const { return m_usable; }

private:
    std::array<std::uint8_t, 128> m_weight{};
    bool m_usable = false;
};

} // namespace lists
