/*
 * Sorts layer names with one case-insensitive collator and keeps sorted inserts in combos and
 * lists. sortedOrder returns a permutation of indexes, not the names. It uses a weight table for
 * ASCII-only names when AsciiOrder offers one, and otherwise a stable sort on collation keys. A
 * combo may start with pinned entries, marked by a data role; sorted inserts and merges only touch
 * the entries after them. The findText lookups scan linearly and ignore case, without the
 * collator.
 */
#include "lists/sorted.h"
#include "app/text_list_model.h"
#include "lists/ascii_order.h"

#include <QCollatorSortKey>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace lists {

namespace {

// Set on each entry added by resetCombo; pinnedCount reads only the leading run of entries that
// carry it.
constexpr int kPinnedRole = Qt::UserRole + 0x4c;

// Returns the first index in [first,last) whose text sorts after text, so a name goes after its
// equals. Inserting "b" into ["a","b","b","c"] gives 3.
template <typename TextAt>
int upperBound(const QCollator &collator, int first, int last, const QString &text, TextAt textAt)
{
    while (first < last) {
        const int mid = first + (last - first) / 2;
        if (collator.compare(text, textAt(mid)) < 0)
            last = mid;
        else
            first = mid + 1;
    }
    return first;
}

// Merges the sorted run `existing` with the unsorted `added` into one sorted list.
QStringList mergedSorted(const QStringList &existing, QStringList added)
{
    QStringList all = existing;
    all.append(added);
    sortNames(all);
    return all;
}

} // namespace

QCollator nameCollator()
{
    // The C locale collates by code point, letter case included; the
    // program's own language is then the natural choice.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

void prepareSorting()
{
    AsciiOrder::prepare(nameCollator());
}

std::vector<qsizetype> sortedOrder(const std::vector<QStringView> &names)
{
    std::vector<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Zero or one name comes back in its identity order, without a collator.
    if (names.size() < 2)
        return order;
    const QCollator collator = nameCollator();
    // Names of ASCII characters only are sorted by a table of the collator's
    // weights, without a key each.
    if (const AsciiOrder *ascii = AsciiOrder::of(collator)) {
        // The table may decline, returning no order; keys are then built for all names.
        if (std::optional<std::vector<qsizetype>> byTable = ascii->sortedOrder(names))
            return std::move(*byTable);
    }
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (const QStringView name : names)
        keys.push_back(collator.sortKey(name.toString()));
    // The stable sort keeps names that compare equal, such as ones that differ only in case, in
    // their input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    return order;
}

std::vector<qsizetype> sortedOrder(const QStringList &names)
{
    std::vector<QStringView> views;
    views.reserve(size_t(names.size()));
    for (const QString &name : names)
        views.emplace_back(name);
    return sortedOrder(views);
}

void sortNames(QStringList &names)
{
    if (names.size() < 2)
        return;
    const std::vector<qsizetype> order = sortedOrder(names);
    QStringList sorted;
    sorted.reserve(names.size());
    // Each text is moved out once; the moved-from list is replaced at the end.
    QString *const from = names.data(); // the texts are moved, not copied
    for (qsizetype i : order)
        sorted.append(std::move(from[i]));
    names = std::move(sorted);
}

void resetCombo(QComboBox *combo, const QStringList &pinned)
{
    combo->clear();
    for (const QString &text : pinned) {
        combo->addItem(text);
        // The flag goes on the entry just added, at count() - 1.
        combo->setItemData(combo->count() - 1, true, kPinnedRole);
    }
}

int pinnedCount(const QComboBox *combo)
{
    int n = 0;
    // A flagged entry after an unflagged one is not counted.
    while (n < combo->count() && combo->itemData(n, kPinnedRole).toBool())
        ++n;
    return n;
}

int addSorted(QComboBox *combo, const QString &text)
{
    const QCollator collator = nameCollator();
    const int at = upperBound(collator, pinnedCount(combo), combo->count(), text,
                              [combo](int i) { return combo->itemText(i); });
    combo->insertItem(at, text);
    return at;
}

namespace {

// Puts all (the entries after the pinned ones, in order) in place of the
// entries after the pinned ones, keeping the current entry (by text).
void replaceUnpinned(QComboBox *combo, int pinned, const QStringList &all)
{
    const int current = combo->currentIndex();
    const QString currentText = current >= 0 ? combo->itemText(current) : QString();
    const bool currentPinned = current >= 0 && current < pinned;
    // Signals are blocked so that rebuilding the entries does not run the combo's change handlers.
    combo->blockSignals(true);
    if (combo->count() > pinned)
        combo->model()->removeRows(pinned, combo->count() - pinned, combo->rootModelIndex());
    app::insertComboTexts(combo, pinned, all);
    // A pinned current entry is restored by index and any other by exact text. If the text is
    // gone, findText gives -1 and no entry is current.
    if (current < 0)
        combo->setCurrentIndex(-1);
    else if (currentPinned)
        combo->setCurrentIndex(current);
    else
        combo->setCurrentIndex(combo->findText(currentText, Qt::MatchExactly));
    combo->blockSignals(false);
}

} // namespace

void addSorted(QComboBox *combo, QStringList texts)
{
    if (texts.isEmpty())
        return;
    const int pinned = pinnedCount(combo);
    QStringList existing;
    for (int i = pinned; i < combo->count(); ++i)
        existing.append(combo->itemText(i));
    replaceUnpinned(combo, pinned, mergedSorted(existing, std::move(texts)));
}

void addSortedInOrder(QComboBox *combo, const QStringList &sorted)
{
    if (sorted.isEmpty())
        return;
    const int pinned = pinnedCount(combo);
    // Only a combo holding just its pinned entries takes the list as it comes; otherwise the texts
    // are merged and re-sorted.
    if (pinned != combo->count()) {
        addSorted(combo, sorted);
        return;
    }
    replaceUnpinned(combo, pinned, sorted);
}

int addSorted(QListWidget *list, const QString &text)
{
    const QCollator collator = nameCollator();
    const int at = upperBound(collator, 0, list->count(), text,
                              [list](int i) { return list->item(i)->text(); });
    list->insertItem(at, text);
    return at;
}

void addSorted(QListWidget *list, QStringList texts)
{
    if (texts.isEmpty())
        return;
    QStringList existing;
    existing.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        existing.append(list->item(i)->text());
    const QStringList all = mergedSorted(existing, std::move(texts));
    // Rebuilding the list drops its items, so their selection is lost as well.
    list->clear();
    list->addItems(all);
}

int findText(const QComboBox *combo, const QString &text, bool prefix)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // Scans the pinned entries too and returns the first match ignoring case; prefix mode
        // matches on the start of the entry, so "W" finds "Wall".
        if (prefix ? item.startsWith(text, Qt::CaseInsensitive)
                   : item.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int findText(const QListWidget *list, const QString &text, bool prefix)
{
    for (int i = 0; i < list->count(); ++i) {
        const QString item = list->item(i)->text();
        if (prefix ? item.startsWith(text, Qt::CaseInsensitive)
                   : item.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace lists
