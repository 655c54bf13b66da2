// The order of the lists and combos: names of ASCII characters are sorted by
// a table of the collator's weights, which must give the collator's own
// order in every locale, or not be used.
#include "lists/ascii_order.h"
#include "lists/sorted.h"

#include <QCollatorSortKey>
#include <QLocale>

#include <gtest/gtest.h>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace {

// The order by the collator's sort key of each name.
std::vector<qsizetype> orderByKeys(const QStringList &names)
{
    const QCollator collator = lists::nameCollator();
    std::vector<QCollatorSortKey> keys;
    for (const QString &name : names)
        keys.push_back(collator.sortKey(name));
    std::vector<qsizetype> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return order;
}

QStringList texts(const QStringList &names, const std::vector<qsizetype> &order)
{
    QStringList out;
    for (const qsizetype i : order)
        out.append(names[i]);
    return out;
}

// Names as drawings have them, names that only a contraction or letter case
// tells apart, and random runs of every ASCII character class.
QStringList asciiNames()
{
    QStringList names = {"A-WALL-NEW", "a-wall-new", "A-WALL", "A_WALL", "A WALL", "AWALL", "A-Wall-00012",
                         "A-WALL-0012", "a-wall-12", "0", "Defpoints", "DEFPOINTS", "chata", "Chata", "hrad",
                         "cizi", "CH-1", "H-1", "aa", "Aa", "ab", "zz", "dzs", "dz", "ll", "ny", "cs", "-", "_",
                         "", " lead", "(A)", "[x]", "x~", "x`", "x^", "#1", "$1", "1$", "tab\there", "bell\x07",
                         "del\x7f", "A\x01B", "AB"};
    std::mt19937 random(16);
    const QString alphabet = QStringLiteral("aAbBcChHdDsSzZyYlLnN019 -_.()[]{}#$%&'+,;=@^`~!\t\x01\x7f/");
    for (int i = 0; i < 3000; ++i) {
        QString name;
        const int length = int(random() % 15);
        for (int k = 0; k < length; ++k)
            name.append(alphabet.at(qsizetype(random() % alphabet.size())));
        names.append(name);
    }
    return names;
}

struct Locale {
    const char *name;
    bool table; // the ASCII table stands for this locale's collator
};

void PrintTo(const Locale &l, std::ostream *os) { *os << l.name; }

class NameOrder : public ::testing::TestWithParam<Locale> {
protected:
    void SetUp() override
    {
        m_before = QLocale();
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam().name)));
    }
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    QLocale m_before;
};

TEST_P(NameOrder, AsTheCollatorSortsThem)
{
    const QStringList names = asciiNames();
    EXPECT_EQ(lists::AsciiOrder::of(lists::nameCollator()) != nullptr, GetParam().table);
    EXPECT_EQ(texts(names, lists::sortedOrder(names)), texts(names, orderByKeys(names)));

    // One name outside ASCII: every name by its key.
    QStringList mixed = names.mid(0, 200);
    mixed.append(QStringLiteral("\u58c1-A"));
    mixed.append(QStringLiteral("\u00e9t\u00e9"));
    EXPECT_EQ(texts(mixed, lists::sortedOrder(mixed)), texts(mixed, orderByKeys(mixed)));
}

// Czech and Slovak weigh "ch" as one letter after "h", Danish "aa" as one
// after "z", Hungarian "cs", "dz" and "dzs": no table for them.
INSTANTIATE_TEST_SUITE_P(Locales, NameOrder,
                         ::testing::Values(Locale{"ja_JP", true}, Locale{"en_US", true}, Locale{"de_DE", true},
                                           Locale{"cs_CZ", false}, Locale{"sk_SK", false}, Locale{"da_DK", false},
                                           Locale{"hu_HU", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// What the table rests on: the root collation weighs no ASCII character as
// more than one weight and no run of ASCII characters together (the
// locales' changes to it are looked up when the table is made).
TEST(NameOrderRoot, AsciiIsWeighedCharacterByCharacter)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, decltype(&ucol_close)> root(ucol_open("", &status), &ucol_close);
    ASSERT_TRUE(U_SUCCESS(status));
    std::unique_ptr<USet, decltype(&uset_close)> contractions(uset_openEmpty(), &uset_close);
    std::unique_ptr<USet, decltype(&uset_close)> expansions(uset_openEmpty(), &uset_close);
    ucol_getContractionsAndExpansions(root.get(), contractions.get(), expansions.get(), true, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (UChar32 c = 0; c < 128; ++c)
        EXPECT_FALSE(uset_contains(expansions.get(), c)) << c;
    for (int32_t i = 0; i < uset_getItemCount(contractions.get()); ++i) {
        UChar32 start = 0;
        UChar32 end = 0;
        UChar text[64];
        status = U_ZERO_ERROR;
        const int32_t length = uset_getItem(contractions.get(), i, &start, &end, text, 64, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        if (length > 0) {
            EXPECT_FALSE(std::all_of(text, text + length, [](UChar c) { return c < 128; }))
                << QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length).toStdString();
        }
    }
}

} // namespace
