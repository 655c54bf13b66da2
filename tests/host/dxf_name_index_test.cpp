// The layers-by-name index against a plain map of folded names: the same
// answers through growth, removals and reused entries, for names kept as
// their layers spell them (capitals, letters beyond ASCII) or folded.
#include "host/dxf/name_index.h"

#include <gtest/gtest.h>

#include <QString>

#include <map>
#include <random>

using host::LayerId;
using host::NoLayer;

namespace {

TEST(DxfNameIndex, FoldsAsQString)
{
    for (const char16_t *name : {u"", u"wall", u"WALL", u"A-Wall-01", u"@[`{~", u"Äußere", u"ΣΟΦΊΑ", u"壁A",
                                 u"aB\U0001F600", u"ǅ", u"ＡＢ", u"KELVIN\u212A"}) {
        const QString s = QString::fromUtf16(name);
        EXPECT_EQ(host::dxf::NameIndex::folded(s), s.toCaseFolded()) << s.toStdString();
    }
}

TEST(DxfNameIndex, AnswersAsAMapOfFoldedNames)
{
    const QStringList stems{QStringLiteral("Wall"), QStringLiteral("ÄUSSERE"), QStringLiteral("壁-新設"),
                            QStringLiteral("ΣΟΦΊΑ"), QStringLiteral("x"), QStringLiteral("Straße"),
                            QStringLiteral("\U0001F600Layer"), QStringLiteral("0")};
    std::mt19937 random(7);
    host::dxf::NameIndex index;
    std::map<QString, LayerId> expected; // by folded name
    for (int step = 0; step < 20000; ++step) {
        const QString spelling = stems[int(random() % stems.size())] + QString::number(random() % 700);
        // Asked in another letter case than it was kept in.
        const QString asked = (step % 2 ? spelling.toUpper() : spelling.toLower()).toCaseFolded();
        const QString folded = spelling.toCaseFolded();
        switch (random() % 4) {
        case 0:
        case 1: {
            const LayerId id = LayerId(step);
            index.set(folded, id, step % 3 ? spelling : QString());
            expected[folded] = id;
            break;
        }
        case 2:
            index.remove(folded);
            expected.erase(folded);
            break;
        default:
            break;
        }
        const auto it = expected.find(asked);
        ASSERT_EQ(index.find(asked), it == expected.end() ? NoLayer : it->second)
            << "step " << step << ": " << asked.toStdString();
    }
    for (const auto &[folded, id] : expected)
        EXPECT_EQ(index.find(folded), id) << folded.toStdString();
    EXPECT_EQ(index.find(QStringLiteral("absent")), NoLayer);
}

} // namespace
