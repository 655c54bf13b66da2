// The layer frame: the combo's lookup while typing, the button states, the
// commands "ｱｸﾃｨﾌﾞ", "追加", "修正", "(&ALL)" and the caption "画　層".
#include "harness/program/program_fixture.h"
#include "harness/widgets.h"
#include "fake_acad.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "lists/layer_combo.h"
#include "lists/sorted.h"
#include "platform/platform.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

using namespace platform;

namespace {

// Tests the main window's layer combo against a fake drawing host whose drawing holds the layers
// 0, WALL, Door and _TMP. Each test types or chooses in CboLayer, or clicks a layer command or the
// caption. It then checks the combo's text and selection, which of the three layer buttons are
// enabled, and the host's layers and active layer. start() must run before the helpers, since they
// read program() and its document. Parameterised suites drive the typed lookup, the rename answers
// and a failing document from tables of cases. The last suite builds its own program around a
// document whose ActiveLayer fails a set number of times.
class LayerComboTest : public harness::ProgramFixture {
protected:
    // Starts the host with the single drawing "plan.dxf" and then the program, and returns the
    // program so a test can reach both the form and the document; the cases expect "0" to be the
    // current layer right after this.
    app::Program &start()
    {
        // "_TMP" sorts before "0": the first layer entry is not always "0".
        startHost({drawingFile(QStringLiteral("plan.dxf"),
                               {{QStringLiteral("0")},
                                {QStringLiteral("WALL")},
                                {QStringLiteral("Door")},
                                {QStringLiteral("_TMP")}})});
        app::Program &p = startProgram();
        // This can only run after startProgram, since the form exists only from then on.
        p.frmMain().setHeight(app::FrmMain::kClassHeight); // the layer frame in view
        return p;
    }
    // Reads the active layer from the host document, not from the combo, so a check sees what a
    // command really did to the drawing.
    QString activeLayer() { return program().gAcadDoc->ActiveLayer()->Name(); }
    bool layerExists(const QString &name)
    {
        // Linear scan over a snapshot of the document's layers with a case-sensitive QString
        // comparison, so "ROOF" and "roof" count as different names here.
        for (const acad::LayerPtr &l : acad::layersOf(*program().gAcadDoc->Layers()))
            if (l->Name() == name)
                return true;
        return false;
    }
    // Builds only the opening sentence of the program's error box for one procedure; tests match
    // it with textContains, so the error number and text after it do not matter.
    static QString errorStart(const char *proc)
    {
        return QStringLiteral("エラーが ") + QLatin1String(proc) + QStringLiteral(" で発生しました。");
    }
};

// One typed-lookup case: label names the test instance, typed is entered into the combo, and act,
// add and modify are the expected enabled states of CmdLayerAct, CmdLayerAdd and CmdLayerMofify.
struct TypeCase {
    const char *label;
    const char *typed;
    const char *entry; // entry selected, "" for none
    bool act, add, modify;
};

class LayerComboTyping : public LayerComboTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(LayerComboTyping, SelectionAndButtons)
{
    const TypeCase &c = GetParam();
    app::FrmMain &f = start().frmMain();
    const QString typed = QString::fromUtf8(c.typed);
    harness::type(*f.CboLayer, typed);
    EXPECT_EQ(f.CboLayer->currentText(), typed); // the typed text stays as typed
    const QString entry = QString::fromUtf8(c.entry);
    // No match means no item is selected, so the index must be -1; otherwise the item at the
    // current index is compared, because currentText keeps the typed text, e.g. "wall" while the
    // item is "WALL".
    if (entry.isEmpty())
        EXPECT_EQ(f.CboLayer->currentIndex(), -1);
    else
        EXPECT_EQ(f.CboLayer->itemText(f.CboLayer->currentIndex()), entry);
    EXPECT_EQ(f.CmdLayerAct->isEnabled(), c.act);
    EXPECT_EQ(f.CmdLayerAdd->isEnabled(), c.add);
    EXPECT_EQ(f.CmdLayerMofify->isEnabled(), c.modify);
}

// The rows show the button rules: a match with a layer that is not current enables Act and Modify,
// an unknown name enables only Add, and the current layer "0" or the "(ALL)" entry leaves all
// three off; "wall" finding "WALL" shows the lookup ignores letter case.
INSTANTIATE_TEST_SUITE_P(
    LayerCombo, LayerComboTyping,
    ::testing::Values(TypeCase{"OtherLetterCase", "wall", "WALL", true, false, true},
                      TypeCase{"ExactName", "Door", "Door", true, false, true},
                      TypeCase{"CurrentLayer", "0", "0", false, false, false},
                      TypeCase{"NewName", "ROOF", "", false, true, false},
                      // A prefix of a name is no match: the lookup is exact.
                      TypeCase{"Prefix", "WAL", "", false, true, false},
                      TypeCase{"AllEntry", "   (ALL)   ", "   (ALL)   ", false, false, false},
                      // A layer sorting before "0" can still be renamed.
                      TypeCase{"SortsBeforeZero", "_tmp", "_TMP", true, false, true}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(LayerComboTest, ChoosingEntriesAndAllButton)
{
    app::FrmMain &f = start().frmMain();
    // "(ALL)" always comes first, followed by the layers in sorted order, with "_TMP" ahead of
    // "0".
    EXPECT_EQ(harness::itemTexts(*f.CboLayer),
              (QStringList{"   (ALL)   ", "_TMP", "0", "Door", "WALL"}));
    // Right after the fill "(ALL)" is selected and every button is off.
    EXPECT_FALSE(f.CmdLayerAct->isEnabled() || f.CmdLayerAdd->isEnabled() ||
                 f.CmdLayerMofify->isEnabled());
    harness::choose(*f.CboLayer, QStringLiteral("WALL"));
    EXPECT_TRUE(f.CmdLayerAct->isEnabled());
    EXPECT_TRUE(f.CmdLayerMofify->isEnabled());

    // Two item combos are moved away from index 0 first, so the check after the click shows that
    // the All button set them back.
    f.CboItem[0]->setCurrentIndex(2);
    f.CboItem[3]->setCurrentIndex(1);
    harness::click(*f.CmdLayerAll);
    EXPECT_EQ(f.CboLayer->currentIndex(), 0);
    for (QComboBox *c : f.CboItem)
        EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_FALSE(f.CmdLayerAct->isEnabled() || f.CmdLayerAdd->isEnabled() ||
                 f.CmdLayerMofify->isEnabled());
}

TEST_F(LayerComboTest, ActiveMakesTheChosenLayerCurrent)
{
    app::FrmMain &f = start().frmMain();
    // Lower-case "door" is typed, yet "Door" becomes active: the command uses the matched entry's
    // name, not the typed text.
    harness::type(*f.CboLayer, QStringLiteral("door"));
    harness::click(*f.CmdLayerAct);
    EXPECT_EQ(activeLayer(), QStringLiteral("Door"));
}

TEST_F(LayerComboTest, AddAskedAndAnsweredYesMakesTheNewLayerCurrentAndSelected)
{
    app::Program &p = start();
    app::FrmMain &f = p.frmMain();
    const QString question = QStringLiteral("キー入力された画層名を図面に追加します。\rよろしいですか？");

    harness::type(*f.CboLayer, QStringLiteral("ROOF"));
    // Expectations are queued before the click and consumed when the click shows the box; the No
    // answer here must leave the drawing without "ROOF".
    ui().expectMsgBox(question, vbYesNo + vbQuestion, vbNo).title(QStringLiteral("画層追加"));
    harness::click(*f.CmdLayerAdd);
    EXPECT_FALSE(layerExists(QStringLiteral("ROOF")));

    ui().expectMsgBox(question, vbYesNo + vbQuestion, vbYes).title(QStringLiteral("画層追加"));
    harness::click(*f.CmdLayerAdd);
    EXPECT_TRUE(layerExists(QStringLiteral("ROOF")));
    EXPECT_EQ(activeLayer(), QStringLiteral("ROOF"));
    // The combo was filled again and holds the new layer, selected.
    EXPECT_EQ(harness::itemTexts(*f.CboLayer),
              (QStringList{"   (ALL)   ", "_TMP", "0", "Door", "ROOF", "WALL"}));
    EXPECT_EQ(f.CboLayer->itemText(f.CboLayer->currentIndex()), QStringLiteral("ROOF"));
    EXPECT_EQ(f.CboLayer->currentText(), QStringLiteral("ROOF"));
    EXPECT_FALSE(f.CmdLayerAct->isEnabled()); // it is the current layer now
    EXPECT_FALSE(f.CmdLayerAdd->isEnabled());
    EXPECT_TRUE(f.CmdLayerMofify->isEnabled());
    // The upper bound of 5 equals the layer count after the addition, the four original layers
    // plus ROOF, so the layer-state array was rebuilt as well.
    EXPECT_EQ(p.gLayersState.UBound(), 5);
}

TEST_F(LayerComboTest, AddingAnInvalidNameShowsTheErrorBox)
{
    app::Program &p = start();
    app::FrmMain &f = p.frmMain();
    harness::type(*f.CboLayer, QStringLiteral("A<B"));
    // The confirmation is matched by its title alone and answered Yes; the host then rejects
    // "A<B", and the error box must follow it in this order while the program keeps running.
    ui().expectMsgBox().title(QStringLiteral("画層追加")).answer(vbYes);
    ui().expectMsgBox().textContains(errorStart("CmdLayerAdd_Click")).style(vbCritical);
    harness::click(*f.CmdLayerAdd);
    EXPECT_FALSE(layerExists(QStringLiteral("A<B")));
    EXPECT_FALSE(p.hasEnded());
}

// One rename case: when layerAfter is still "WALL", the rename must have left the drawing
// unchanged.
struct RenameCase {
    const char *label;
    const char *answer; // "" = the box cancelled
    const char *errorProc; // the error box expected, or ""
    bool hint;             // the at-least-one-character message expected
    const char *layerAfter; // the name layer WALL has afterwards
};

class LayerRename : public LayerComboTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(LayerRename, AnswerOfTheInputBox)
{
    const RenameCase &c = GetParam();
    app::FrmMain &f = start().frmMain();
    harness::type(*f.CboLayer, QStringLiteral("wall"));
    // The prompt and the default text show the typed "wall", not the stored name "WALL".
    auto &box = ui().expectInputBox()
                    .text(QStringLiteral("画層：wall　の画層名を修正します。"))
                    .title(QStringLiteral("画層名の修正"))
                    .defaultText(QStringLiteral("wall"));
    const QString answer = QString::fromUtf8(c.answer);
    if (answer.isEmpty())
        box.cancel();
    else
        box.answer(answer);
    // The hint box is queued ahead of any error box because the boxes are expected in the order
    // they appear.
    if (c.hint)
        ui().expectMsgBox(QStringLiteral("画層名は1文字以上の英数字を指定してください。"),
                          vbOKOnly + vbExclamation, vbOK);
    if (*c.errorProc)
        ui().expectMsgBox().textContains(errorStart(c.errorProc)).style(vbCritical);
    harness::click(*f.CmdLayerMofify);

    const QString after = QString::fromUtf8(c.layerAfter);
    EXPECT_TRUE(layerExists(after));
    EXPECT_TRUE(layerExists(QStringLiteral("Door")));
    // Only after a real rename must the combo show the new name both as its text and as its
    // selected item.
    if (after != QStringLiteral("WALL")) {
        EXPECT_FALSE(layerExists(QStringLiteral("WALL")));
        EXPECT_EQ(f.CboLayer->currentText(), after);
        EXPECT_EQ(f.CboLayer->itemText(f.CboLayer->currentIndex()), after);
        EXPECT_TRUE(harness::itemTexts(*f.CboLayer).contains(after));
    }
}

// Cancelling gives the hint and no change; "DOOR" is expected to fail as a name already in use,
// because of "Door", and "A*B" as an invalid name, both reported by CmdLayerMofify_Click.
INSTANTIATE_TEST_SUITE_P(
    LayerCombo, LayerRename,
    ::testing::Values(RenameCase{"Renamed", "PARTITION", "", false, "PARTITION"},
                      RenameCase{"Cancelled", "", "", true, "WALL"},
                      RenameCase{"NameInUse", "DOOR", "CmdLayerMofify_Click", false, "WALL"},
                      RenameCase{"InvalidName", "A*B", "CmdLayerMofify_Click", false, "WALL"}),
    [](const auto &info) { return std::string(info.param.label); });

// A renamed layer takes the place its new name sorts to, in the combo and
// in the lists alike (they are filled from the new snapshot, not the old
// order).
TEST_F(LayerComboTest, RenamedLayerTakesItsSortedPlace)
{
    app::FrmMain &f = start().frmMain();
    // The expected order comes from lists::sortNames itself, so the test does not fix where "(A)"
    // lands among "_TMP", "0" and the others.
    const auto sorted = [](QStringList names) {
        lists::sortNames(names);
        return names;
    };
    harness::type(*f.CboLayer, QStringLiteral("wall"));
    ui().expectInputBox().answer(QStringLiteral("(A)"));
    harness::click(*f.CmdLayerMofify);
    // mid(1) drops the "(ALL)" entry at index 0.
    const QStringList entries = harness::itemTexts(*f.CboLayer).mid(1);
    EXPECT_EQ(entries, sorted({QStringLiteral("(A)"), QStringLiteral("Door"), QStringLiteral("_TMP"),
                               QStringLiteral("0")}));
    // The renamed layer can end up in either the ON or the OFF list, so the union of both is
    // searched; each list on its own must still be in sortNames order.
    QStringList listed = harness::itemTexts(*f.LstON) + harness::itemTexts(*f.LstOFF);
    EXPECT_TRUE(listed.contains(QStringLiteral("(A)")));
    EXPECT_EQ(harness::itemTexts(*f.LstON), sorted(harness::itemTexts(*f.LstON)));
    EXPECT_EQ(harness::itemTexts(*f.LstOFF), sorted(harness::itemTexts(*f.LstOFF)));
}

TEST_F(LayerComboTest, CaptionClickShowsTheCurrentLayerAndDoubleClickReloads)
{
    app::Program &p = start();
    app::FrmMain &f = p.frmMain();
    // The document is changed behind the program's back: Door becomes active and LATE is added, so
    // the caption clicks show what they read afresh.
    p.gAcadDoc->setActiveLayer(p.gAcadDoc->Layers()->Item(QStringLiteral("Door")));
    p.gAcadDoc->Layers()->Add(QStringLiteral("LATE"));

    const QPointF at(3, 3);
    // All three events hit the label at (3,3) with the left button and no modifiers.
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, {});
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(f.LblLayer, &press);
    QApplication::sendEvent(f.LblLayer, &release);
    // A single click only selects the current layer: Act stays off because Door is now current,
    // and LATE is absent because the combo was not refilled.
    EXPECT_EQ(f.CboLayer->currentText(), QStringLiteral("Door"));
    EXPECT_EQ(f.CboLayer->itemText(f.CboLayer->currentIndex()), QStringLiteral("Door"));
    EXPECT_FALSE(f.CmdLayerAct->isEnabled());
    EXPECT_FALSE(harness::itemTexts(*f.CboLayer).contains(QStringLiteral("LATE")));

    // The double-click is followed by a release to complete the sequence; it refills the combo
    // from the document, which brings in LATE.
    QApplication::sendEvent(f.LblLayer, &dbl);
    QApplication::sendEvent(f.LblLayer, &release);
    EXPECT_TRUE(harness::itemTexts(*f.CboLayer).contains(QStringLiteral("LATE")));
    EXPECT_EQ(f.CboLayer->currentIndex(), 0); // the reload selects "(ALL)" again
}

// ---- a stale document on the caption click ---------------------------------------

constexpr long kDisconnected = -2147417848;

// Fake document whose ActiveLayer throws an AcadError with kDisconnected while failures is above
// zero, lowering it by one on each throw, and then answers normally; failures is mutable because
// ActiveLayer is const.
class StaleDocument : public fake::Document {
public:
    using fake::Document::Document;
    acad::LayerPtr ActiveLayer() const override
    {
        if (failures > 0) {
            --failures;
            throw acad::AcadError(kDisconnected, QStringLiteral("disconnected from its clients"));
        }
        return fake::Document::ActiveLayer();
    }
    mutable int failures = 0;
};

// failures is how many reads of the active layer throw; errorBox says whether LblLayer_Click must
// report an error.
struct StaleCase {
    const char *label;
    int failures;
    bool errorBox;
};

class LayerCaptionStale : public LayerComboTest, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(LayerCaptionStale, DocumentReadAgainOnce)
{
    // The program is built by hand around the failing document, which holds layers 0 and WALL and
    // one linetype; the connector hands the running application to makeProgram.
    auto log = std::make_shared<fake::Log>();
    auto application = std::make_shared<fake::Application>();
    fake::LayerData zero;
    zero.name = QStringLiteral("0");
    fake::LayerData wall;
    wall.name = QStringLiteral("WALL");
    auto doc = std::make_shared<StaleDocument>(log, QStringLiteral("/work/plans"),
                                               QStringLiteral("p.dwg"),
                                               std::vector<fake::LayerData>{zero, wall},
                                               QStringList{QStringLiteral("Continuous")});
    application->document = doc;
    fake::Connector connector;
    connector.running = application;
    app::Program &p = makeProgram(connector);
    // The startup question is answered with Cancel before Main runs, so the program starts with
    // the document as given.
    expectTilingQuestion(vbCancel);
    p.Main();
    ASSERT_FALSE(p.hasEnded());

    // The failures are set only after startup, so Main's own reads succeed.
    doc->failures = GetParam().failures;
    if (GetParam().errorBox)
        ui().expectMsgBox().textContains(errorStart("LblLayer_Click")).style(vbCritical);
    // The handler is called directly rather than through mouse events on the label.
    lists::LblLayer_Click(p);
    // While the reads keep failing, the combo stays on "(ALL)"; once a read succeeds, it shows the
    // current layer "0".
    EXPECT_EQ(p.frmMain().CboLayer->currentText(),
              GetParam().errorBox ? QStringLiteral("   (ALL)   ") : QStringLiteral("0"));
}

// Zero failures and one failure both end on "0" with no box, so a single failure is followed by
// one new read; two failures give the error box.
INSTANTIATE_TEST_SUITE_P(LayerCombo, LayerCaptionStale,
                         ::testing::Values(StaleCase{"Answers", 0, false},
                                           StaleCase{"StaleOnce", 1, false},
                                           // Still stale after the new read: reported, no endless retry.
                                           StaleCase{"StaleTwice", 2, true}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
