// The entries model of the big combos: every step a combo takes on its
// entries leaves it as a combo with its own item model is left.
#include "app/text_list_model.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A role past Qt::UserRole, so per-item data outside the display text must also survive each step,
// including being set back to an invalid QVariant.
constexpr int kMark = Qt::UserRole + 7;

// Labels the action it applies to both combos; `what` is printed when a comparison fails.
struct Step {
    const char *what;
    std::function<void(QComboBox &)> apply;
};

// What a test can see of a combo.
struct Seen {
    QStringList texts;
    QList<QVariant> marks;
    int current;
    QString currentText;
    // findText("x") with the default flags, so only an exact, case-sensitive match counts.
    int found;
    // MatchFixedString without MatchCaseSensitive ignores letter case, so "b" also finds "B".
    int foundIgnoringCase;
    bool operator==(const Seen &) const = default;
};

Seen seen(const QComboBox &c)
{
    // The first two fields stay empty here and are filled row by row below.
    Seen s{{}, {}, c.currentIndex(), c.currentText(), c.findText(QStringLiteral("x")),
           c.findText(QStringLiteral("b"), Qt::MatchFixedString)};
    for (int i = 0; i < c.count(); ++i) {
        s.texts.append(c.itemText(i));
        s.marks.append(c.itemData(i, kMark));
    }
    return s;
}

TEST(TextListModel, CombosOnItBehaveAsOnTheirOwnModel)
{
    // The whole sequence runs once per editable setting, each time on freshly built combos.
    for (const bool editable : {false, true}) {
        QComboBox own;
        QComboBox many;
        own.setEditable(editable);
        many.setEditable(editable);
        // The combo is the model's parent, so the model lives as long as the combo; `own` keeps
        // its default model.
        many.setModel(new app::TextListModel(&many));
        ASSERT_TRUE(qobject_cast<app::TextListModel *>(many.model()));
        // Cumulative signal counts, compared after every step, so the model must make the combo
        // emit exactly as often.
        int ownChanged = 0;
        int manyChanged = 0;
        QObject::connect(&own, &QComboBox::currentIndexChanged, [&] { ++ownChanged; });
        QObject::connect(&many, &QComboBox::currentIndexChanged, [&] { ++manyChanged; });

        // Steps build on each other: by "chosen" the list starts (ALL), x, w, y, so index 3 is y,
        // which "chosen one removed" then takes away.
        const std::vector<Step> steps = {
            {"pinned entry", [](QComboBox &c) { c.addItem(QStringLiteral("(ALL)")); c.setItemData(0, true, kMark); }},
            {"many at the end", [](QComboBox &c) { app::insertComboTexts(&c, c.count(), {"b", "a", "B"}); }},
            {"many in between", [](QComboBox &c) { app::insertComboTexts(&c, 1, {"x", "y"}); }},
            {"many past the end", [](QComboBox &c) { app::insertComboTexts(&c, 99, {"z"}); }},
            {"none", [](QComboBox &c) { app::insertComboTexts(&c, 0, {}); }},
            {"one inserted", [](QComboBox &c) { c.insertItem(2, QStringLiteral("w")); }},
            {"chosen", [](QComboBox &c) { c.setCurrentIndex(3); }},
            {"text changed", [](QComboBox &c) { c.setItemText(3, QStringLiteral("X2")); }},
            {"mark set", [](QComboBox &c) { c.setItemData(4, 5, kMark); }},
            {"mark taken away", [](QComboBox &c) { c.setItemData(4, QVariant(), kMark); }},
            {"chosen one removed", [](QComboBox &c) { c.removeItem(3); }},
            {"rows removed", [](QComboBox &c) { c.model()->removeRows(1, 3); }},
            {"cleared", [](QComboBox &c) { c.clear(); }},
            {"filled again", [](QComboBox &c) { app::insertComboTexts(&c, 0, {"x", "b"}); }},
        };
        for (const Step &step : steps) {
            step.apply(own);
            step.apply(many);
            const Seen a = seen(own);
            const Seen b = seen(many);
            // Only the first message names the editable pass.
            EXPECT_EQ(b.texts, a.texts) << step.what << (editable ? " (editable)" : "");
            EXPECT_EQ(b.marks, a.marks) << step.what;
            EXPECT_EQ(b.current, a.current) << step.what;
            EXPECT_EQ(b.currentText, a.currentText) << step.what;
            EXPECT_EQ(b.found, a.found) << step.what;
            EXPECT_EQ(b.foundIgnoringCase, a.foundIgnoringCase) << step.what;
            EXPECT_EQ(manyChanged, ownChanged) << step.what;
        }
    }
}

} // namespace
