#include "lists/ascii_order.h"

#include <QCollatorSortKey>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <system_error>

namespace lists {

namespace {

constexpr int kAscii = 128;

QString oneChar(int c)
{
    return QString(QChar(char16_t(c)));
}

// True when the locale's collation changes how some ASCII character is
// weighed, alone or in a run with others.  The root collation, which the
// others change, weighs each ASCII character alone, as one weight or none.
bool asciiTailored(const UCollator *coll)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<USet, decltype(&uset_close)> tailored(ucol_getTailoredSet(coll, &status), &uset_close);
    if (U_FAILURE(status) || !tailored)
        return true;
    const int32_t items = uset_getItemCount(tailored.get());
    std::vector<UChar> text(64);
    for (int32_t i = 0; i < items; ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        status = U_ZERO_ERROR;
        int32_t length = uset_getItem(tailored.get(), i, &start, &end, text.data(), int32_t(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(size_t(length) + 1);
            status = U_ZERO_ERROR;
            length = uset_getItem(tailored.get(), i, &start, &end, text.data(), int32_t(text.size()), &status);
        }
        if (U_FAILURE(status))
            return true;
        // A range of characters, or a run that begins with an ASCII one.
        if (length == 0 ? start < kAscii : text[0] < kAscii)
            return true;
    }
    return false;
}

// The primary sort key of every ASCII character in the locale's collation
// data (punctuation and digits weighed as characters); empty when it has
// none.  Nothing when the data cannot be read.
std::optional<std::array<QByteArray, kAscii>> primaryKeys(const QLocale &locale)
{
    const QByteArray name = locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, decltype(&ucol_close)> coll(ucol_open(name.constData(), &status), &ucol_close);
    if (U_FAILURE(status) || !coll)
        return std::nullopt;
    if (asciiTailored(coll.get()))
        return std::nullopt;
    ucol_setAttribute(coll.get(), UCOL_STRENGTH, UCOL_PRIMARY, &status);
    ucol_setAttribute(coll.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(coll.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::array<QByteArray, kAscii> keys;
    for (int c = 0; c < kAscii; ++c) {
        const UChar s[1] = {UChar(c)};
        uint8_t key[64];
        const int32_t n = ucol_getSortKey(coll.get(), s, 1, key, int32_t(sizeof key));
        if (n <= 0 || n > int32_t(sizeof key))
            return std::nullopt;
        // The primary weights end at the first level separator (1).
        const auto *end = static_cast<const uint8_t *>(std::memchr(key, 1, size_t(n)));
        keys[size_t(c)] = QByteArray(reinterpret_cast<const char *>(key), end ? end - key : n - 1);
    }
    return keys;
}

} // namespace

AsciiOrder::AsciiOrder(const QCollator &collator)
{
    const std::optional<std::array<QByteArray, kAscii>> primary = primaryKeys(collator.locale());
    if (!primary)
        return;
    // The collator's own key of each character.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(kAscii);
    for (int c = 0; c < kAscii; ++c)
        keys.push_back(collator.sortKey(oneChar(c)));
    const QCollatorSortKey none = collator.sortKey(QString());
    std::array<int, kAscii> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    // The collator must weigh single characters as their primary weights
    // do: what it ignores has none, characters it takes as one share them,
    // and its order is theirs.  Then two ASCII names compare as their
    // primary weights do (letter case and accents of ASCII characters are
    // not weighed apart from them).
    int weight = 0;
    int previous = -1;
    for (const int c : order) {
        const bool ignored = keys[size_t(c)].compare(none) == 0;
        if (ignored != (*primary)[size_t(c)].isEmpty())
            return;
        if (ignored)
            continue;
        if (previous < 0 || keys[size_t(previous)].compare(keys[size_t(c)]) != 0) {
            if (previous >= 0 && !((*primary)[size_t(previous)] < (*primary)[size_t(c)]))
                return;
            ++weight;
        } else if ((*primary)[size_t(previous)] != (*primary)[size_t(c)]) {
            return;
        }
        m_weight[size_t(c)] = std::uint8_t(weight);
        previous = c;
    }
    m_usable = weight > 0;
}

namespace {

// The tables by locale, each made once for the process: by the first call
// that needs it, or beside it on a thread of its own when asked before.
struct Tables {
    std::mutex mutex;
    std::map<QString, std::shared_future<std::shared_ptr<const AsciiOrder>>> byLocale;
};

Tables &tables()
{
    static Tables t; // its futures wait for a table still being made at exit
    return t;
}

// The collator the table stands for; others have none.
bool fits(const QCollator &collator)
{
    return collator.caseSensitivity() == Qt::CaseInsensitive && !collator.numericMode()
           && !collator.ignorePunctuation();
}

std::shared_future<std::shared_ptr<const AsciiOrder>> tableOf(const QLocale &locale, std::launch how)
{
    Tables &t = tables();
    const std::lock_guard<std::mutex> lock(t.mutex);
    auto &table = t.byLocale[locale.bcp47Name()];
    if (!table.valid()) {
        // A collator of its own: one collator is not used by two threads.
        table = std::async(how, [locale] {
                    QCollator collator(locale);
                    collator.setCaseSensitivity(Qt::CaseInsensitive);
                    collator.setNumericMode(false);
                    collator.setIgnorePunctuation(false);
                    return std::make_shared<const AsciiOrder>(collator);
                }).share();
    }
    return table;
}

} // namespace

void AsciiOrder::prepare(const QCollator &collator)
{
    if (!fits(collator))
        return;
    try {
        tableOf(collator.locale(), std::launch::async);
    } catch (const std::system_error &) {
        // No thread to be had: the first sort makes it.
    }
}

const AsciiOrder *AsciiOrder::of(const QCollator &collator)
{
    if (!fits(collator))
        return nullptr;
    const std::shared_ptr<const AsciiOrder> &table = tableOf(collator.locale(), std::launch::deferred).get();
    return table->usable() ? table.get() : nullptr;
}

std::optional<std::vector<qsizetype>> AsciiOrder::sortedOrder(const std::vector<QStringView> &names) const
{
    // Each name's weights in one buffer; the first eight of them also as one
    // number (weights are 1 .. 127, so a name that ends sooner is smaller).
    const size_t n = names.size();
    size_t units = 0;
    for (const QStringView name : names)
        units += size_t(name.size());
    // Offsets and indexes are kept in 32 bits.
    if (n >= std::numeric_limits<std::uint32_t>::max() || units >= std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    // Written before it is read: no need to clear it first.
    const std::unique_ptr<std::uint8_t[]> weights(new std::uint8_t[units ? units : 1]);
    std::uint8_t *const buffer = weights.get();
    std::uint32_t used = 0;
    std::vector<std::uint32_t> start(n + 1);
    std::vector<std::uint64_t> head(n);
    for (size_t i = 0; i < n; ++i) {
        start[i] = used;
        for (const QChar ch : names[i]) {
            const char16_t c = ch.unicode();
            if (c >= kAscii)
                return std::nullopt;
            const std::uint8_t w = m_weight[c];
            buffer[used] = w;
            used += w != 0;
        }
        std::uint64_t h = 0;
        const std::uint32_t inHead = std::min<std::uint32_t>(used - start[i], 8);
        for (std::uint32_t k = 0; k < inHead; ++k)
            h |= std::uint64_t(buffer[start[i] + k]) << (56 - 8 * k);
        head[i] = h;
    }
    start[n] = used;
    // The heads sorted with their names' indexes beside them: most
    // comparisons read only the two keys they are given.
    struct Key {
        std::uint64_t head;
        std::uint32_t index;
    };
    std::vector<Key> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = Key{head[i], std::uint32_t(i)};
    std::stable_sort(keys.begin(), keys.end(), [&](const Key &a, const Key &b) {
        if (a.head != b.head)
            return a.head < b.head;
        const std::uint32_t la = start[a.index + 1] - start[a.index];
        const std::uint32_t lb = start[b.index + 1] - start[b.index];
        if (la <= 8 || lb <= 8)
            return la < lb;
        const int c = std::memcmp(buffer + start[a.index] + 8, buffer + start[b.index] + 8,
                                  std::min(la, lb) - 8);
        return c != 0 ? c < 0 : la < lb;
    });
    std::vector<qsizetype> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = keys[i].index;
    return order;
}

} // namespace lists
