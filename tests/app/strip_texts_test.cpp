// Every text of the strip is readable whole: at 96, 120 and 144 dots per
// inch, in every processing mode, with the four-class view and without,
// each control's text (and each item of a drop-down) fits its width in the
// control's own font.
#include "harness/program/program_fixture.h"
#include "harness/widgets.h"

#include "app/frm_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

namespace {

// The test parameter is the logical DPI.
class StripTextsTest : public harness::ProgramFixture, public ::testing::WithParamInterface<int> {};

// Removes single & mnemonic marks and turns a doubled && into one &, so "&&Save &As" becomes
// "&Save As". The \x01 placeholder keeps the doubled pair from being removed with the single
// marks.
QString withoutMnemonic(QString s)
{
    s.replace(QLatin1String("&&"), QLatin1String("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

// What is cut: "name: text (needs N, has M)".
QStringList cutTexts(QWidget &root)
{
    QStringList cut;
    auto check = [&](QWidget *w, const QString &text, int needed, int room) {
        if (needed > room)
            cut << QStringLiteral("%1: \"%2\" (needs %3, has %4)").arg(w->objectName(), text).arg(needed).arg(room);
    };
    for (QWidget *w : root.findChildren<QWidget *>()) {
        // Hidden and unnamed widgets are skipped, because each report line names the widget by its
        // objectName.
        if (!w->isVisibleTo(&root) || w->objectName().isEmpty())
            continue;
        const QFontMetrics fm = w->fontMetrics();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            // Wrapped labels and rich-text labels are skipped, since their width does not come
            // from one line's advance.
            if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText)
                continue;
            for (const QString &line : l->text().split(QLatin1Char('\n')))
                check(w, line, fm.horizontalAdvance(withoutMnemonic(line)), l->contentsRect().width());
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->text().isEmpty())
                continue;
            const QString text = withoutMnemonic(b->text());
            QStyleOptionButton opt;
            opt.initFrom(b);
            opt.text = text;
            QSize need;
            // For check boxes and radio buttons, the style adds the indicator and spacing to the
            // text size.
            if (qobject_cast<QCheckBox *>(b))
                need = b->style()->sizeFromContents(QStyle::CT_CheckBox,
                                                    &opt, QSize(fm.horizontalAdvance(text), fm.height()), b);
            else if (qobject_cast<QRadioButton *>(b))
                need = b->style()->sizeFromContents(QStyle::CT_RadioButton,
                                                    &opt, QSize(fm.horizontalAdvance(text), fm.height()), b);
            else
                need = QSize(fm.horizontalAdvance(text) + 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, &opt, b) / 2, 0);
            check(w, text, need.width(), b->width());
        } else if (auto *c = qobject_cast<QComboBox *>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            // The shown text in the field, and every item in the drop-down.
            const int popupRoom = std::max(c->view()->minimumWidth(), c->width()) - 8;
            // At most the first 50 items are checked.
            for (int i = 0; i < std::min(c->count(), 50); ++i) {
                check(w, c->itemText(i), fm.horizontalAdvance(c->itemText(i)), popupRoom);
                // The first two items of the class combos must also fit the edit field. They are
                // trimmed first, because their leading and trailing spaces are padding.
                if (i < 2 && c->objectName().startsWith(QLatin1String("CboItem")))
                    check(w, c->itemText(i), fm.horizontalAdvance(c->itemText(i).trimmed()), field.width());
            }
        }
    }
    return cut;
}

TEST_P(StripTextsTest, NoTextIsCut)
{
    const int dpi = GetParam();
    desktop().setLogicalDpi(dpi);
    std::vector<harness::LayerSpec> layers{{QStringLiteral("0")}};
    // Enough layers for three-digit counts.
    for (int i = 0; i < 120; ++i)
        layers.push_back({QStringLiteral("A-%1-壁").arg(i), i % 2 == 0});
    startHost({drawingFile(QStringLiteral("t.dxf"), layers)});
    app::Program &p = startProgram();
    app::FrmMain &f = p.frmMain();
    f.setHeight(app::FrmMain::kFullHeight);
    // Every combination is checked: both four-class states, all six modes and each tab page.
    for (bool four : {false, true}) {
        if (f.Chk4Class->isChecked() != four)
            harness::click(*f.Chk4Class);
        for (int mode = 0; mode < 6; ++mode) {
            harness::click(*f.OptExeMode[mode]);
            for (int page = 0; page < f.SSTab1->count(); ++page) {
                f.SSTab1->setCurrentIndex(page);
                QApplication::processEvents();
                // Drawn as the user sees it (texts are fitted when drawn).
                (void)f.grab();
                QApplication::processEvents();
                const QStringList cut = cutTexts(f);
                EXPECT_TRUE(cut.isEmpty()) << dpi << " dpi, mode " << mode << (four ? ", four classes" : "")
                                           << ", page " << page << ":\n"
                                           << cut.join('\n').toStdString();
            }
        }
    }
}

// Each instance is named after its DPI, for example "96dpi".
INSTANTIATE_TEST_SUITE_P(Dpi, StripTextsTest, ::testing::Values(96, 120, 144),
                         [](const ::testing::TestParamInfo<int> &i) { return std::to_string(i.param) + "dpi"; });

} // namespace
