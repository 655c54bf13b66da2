// Each command of the strip that writes to the drawing is one undo step in
// the host: undone with U, the drawing saves the bytes it saved before the
// command; redone with REDO, those after it.  Coming back to the strip after
// an undo shows the drawing's state, asking first when the lists hold edits
// not applied yet.
#include "lists_fixture.h"
#include "objects_fixture.h"

#include "host/host.h"
#include "host/ui/host_window.h"
#include "lists/frm_match_layer.h"
#include "scripts/frm_script_execute.h"
#include "tools/frm_layer_view.h"
#include "tools/layer_images.h"
#include "tools/frm_replace_layer_name.h"

#include <QComboBox>
#include <QRadioButton>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>

#include <functional>

using namespace platform;

namespace {

using liststest::L;

const QString kFollowQuestion =
    QStringLiteral("図面で元に戻す・やり直しが行われました。\r\n"
                   "リストの図面に反映していない変更を破棄して、図面の状態を読み込みますか？");

class UndoSteps : public objectstest::ObjectsFixture {
public:
    using ObjectsFixture::f;
    // ---- drawings -------------------------------------------------------

    // "0" (current), A-1 and B-1 with every property set, A-2 with none.
    void startFour()
    {
        m_host = startHost({drawingFile(QStringLiteral("four.dxf"), liststest::fourLayers())});
        startProgram();
        frmMain().setHeight(app::FrmMain::kFullHeight);
    }
    // The host's test drawing (objects in model space, on a layout and in a
    // block; texts), LOCKED unlocked and a layer XEMPTY added; every layer
    // that is on in the ON list.
    void startPlan(const std::function<void()> &beforeProgram = {})
    {
        const QString path = tempPath(QStringLiteral("drawings/plan.dxf"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(harness::writeBytes(path, hosttest::testDrawing()));
        m_host = startHost({path});
        drawing().setLayerLocked(drawing().findLayer(QStringLiteral("LOCKED")), false);
        drawing().addLayer(QStringLiteral("XEMPTY"));
        if (beforeProgram)
            beforeProgram();
        startProgram();
        frmMain().setHeight(app::FrmMain::kFullHeight);
    }
    QString app(const QString &name) const { return programFolder() + QLatin1Char('/') + name; }

    // ---- the commands ---------------------------------------------------------

    void chooseMode(int mode) { harness::click(*f().OptExeMode[static_cast<size_t>(mode)]); }
    // The lists swapped and applied in the mode chosen.
    void applySwapped(bool swap = true)
    {
        if (swap)
            harness::click(*f().CmdReverse);
        if (f().selectedExeMode() == app::ModeFreeze)
            ui().expectMsgBox(QStringLiteral("現在アクティブな画層：0\r\nはフリーズすることができません。"),
                              vbOKOnly, vbOK);
        if (f().selectedExeMode() == app::ModeNowFreeze)
            ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) {
                harness::click(*static_cast<scripts::FrmScriptExecute &>(w).CmdExecute);
            });
        harness::click(*f().CmdListDWG);
    }
    // In the current-viewport mode the lists come from the class commands:
    // the layers of the class alone in the ON list, then applied.
    void applyClassInViewport(const char *pattern)
    {
        setClass(pattern);
        ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) {
            harness::click(*static_cast<lists::FrmMatchLayer &>(w).CmdONList);
        });
        harness::click(*f().CmdItemExclusiveON);
        ASSERT_EQ(on(), L({"A-DOOR", "A-WALL-NEW"})) << ui().formsShown().join(QLatin1Char(',')).toStdString();
        applySwapped(false);
    }
    void setClass(const char *pattern)
    {
        QComboBox *c = f().CboItem[0];
        const QString text = QString::fromUtf8(pattern);
        if (const int k = c->findText(text, Qt::MatchFixedString); k >= 0)
            c->setCurrentIndex(k);
        c->setEditText(text);
    }
    // A class command (0 ON, 1 OFF, 2 exclusive) on the first class, OK in
    // its dialog.
    void classCommand(int which, const char *pattern)
    {
        setClass(pattern);
        ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) {
            harness::click(*static_cast<lists::FrmMatchLayer &>(w).CmdOK);
        });
        harness::click(which == 0 ? *f().CmdItemON : which == 1 ? *f().CmdItemOFF : *f().CmdItemExclusiveON);
    }
    void addLayer()
    {
        harness::type(*f().CboLayer, QStringLiteral("ROOF"));
        ui().expectMsgBox().title(QStringLiteral("画層追加")).answer(vbYes);
        harness::click(*f().CmdLayerAdd);
    }
    void renameLayer()
    {
        harness::type(*f().CboLayer, QStringLiteral("A-1"));
        ui().expectInputBox().title(QStringLiteral("画層名の修正")).answer(QStringLiteral("壁-1"));
        harness::click(*f().CmdLayerMofify);
    }
    void makeCurrent()
    {
        harness::type(*f().CboLayer, QStringLiteral("A-2"));
        harness::click(*f().CmdLayerAct);
    }
    void changeAttributes()
    {
        harness::choose(*f().CboTab0[0], QStringLiteral("緑(3:acGreen)"));
        harness::choose(*f().CboTab0[1], QStringLiteral("DASHED"));
        ui().expectMsgBox().style(vbOKCancel + vbQuestion).answer(vbOK);
        harness::click(*f().CmdChange);
    }
    // A tools-page command taking its objects from the selection dialog
    // (every object of the ON-list layers), confirmed.
    void objectCommand(QPushButton *button)
    {
        answerSelection();
        ui().expectMsgBox().style(vbOKCancel + vbQuestion).answer(vbOK);
        if (button == f().CmdTool_Move)
            ui().onForm(QStringLiteral("frmGetLayer"), [](QWidget &w) {
                harness::choose(*harness::findAs<QComboBox>(w, QStringLiteral("CboLayer")), QStringLiteral("EMPTY"));
                harness::click(w, QStringLiteral("OKButton"));
            });
        ui().expectMsgBox().style(vbOKOnly + vbInformation).answer(vbOK);
        f().SSTab1->setCurrentIndex(1);
        harness::click(*button);
    }
    void replace(QPushButton *button, const QString &find, const QString &replacement)
    {
        if (button == f().CmdTool_ReplaceString) {
            answerSelection();
            ui().expectMsgBox().style(vbOKCancel + vbQuestion).answer(vbOK);
        }
        ui().onForm(QStringLiteral("frmReplaceLayerName"), [=](QWidget &w) {
            auto &d = static_cast<tools::FrmReplaceLayerName &>(w);
            d.TxtFindStr->setText(find);
            d.TxtReplace->setText(replacement);
            harness::click(*d.OKButton);
        });
        ui().expectMsgBox().style(vbOKOnly + vbInformation).answer(vbOK);
        f().SSTab1->setCurrentIndex(1);
        harness::click(*button);
    }
    void addPrefix(const QString &prefix, const std::function<void()> &then = {})
    {
        ui().expectInputBox().answer(prefix);
        if (then)
            then();
        else
            ui().expectMsgBox().style(vbOKOnly + vbInformation).answer(vbOK);
        f().SSTab1->setCurrentIndex(1);
        harness::click(*f().CmdTool_HeadAdd);
    }
    // Script button 0 "Lock" locks the ON-list layers.
    void writeLockScript()
    {
        ASSERT_TRUE(harness::writeBytes(app(QStringLiteral("lock.txt")), "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n"));
        ASSERT_TRUE(harness::writeBytes(iniPath(), "[Script]\r\nChkAppPath=1\r\nChkScript0=1\r\n"
                                                   "TxtScriptName0=Lock\r\nTxtScriptFile0=lock.txt\r\n"));
    }
    void runScript()
    {
        deliverSentKeys();
        ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) {
            harness::click(*static_cast<scripts::FrmScriptExecute &>(w).CmdExecute);
        });
        ui().expectMsgBox(QStringLiteral("スクリプトの実行が完了しました。"), vbOKOnly + vbInformation, vbOK);
        f().SSTab1->setCurrentIndex(2);
        harness::click(*f().CmdScript[0]);
    }
    // The layout's floating viewport active, A-DOOR frozen in it, the
    // shipped templates in the program folder.
    void startOnViewport()
    {
        startPlan([this] {
            for (const char *name : {"VPLAYER_FREEZE_ON.txt", "VPLAYER_FREEZE_OFF.txt"})
                EXPECT_TRUE(QFile::copy(QStringLiteral(LAMORIA_SOURCE_DIR "/data/") + QString::fromLatin1(name),
                                        app(QString::fromLatin1(name))));
            const host::EntityId vp = drawing().findEntity(QStringLiteral("110"));
            drawing().setViewportLayerFrozen(vp, drawing().findLayer(QStringLiteral("A-DOOR")), true);
        });
        openDrawing().setActiveLayout(1);
        openDrawing().setActiveViewport(drawing().findEntity(QStringLiteral("110")));
        deliverSentKeys();
        chooseMode(app::ModeNowFreeze);
    }

    // ---- the host ---------------------------------------------------------------

    QByteArray bytes() { return drawing().toBytes(); }
    // Compared without printing a whole drawing on failure.
    static bool same(const QByteArray &a, const QByteArray &b) { return a == b; }
    void hostCommand(const char *command) { m_host->commandLine().submit(QString::fromLatin1(command)); }
    QString lastHostLine()
    {
        const QStringList h = m_host->commandLine().history();
        return h.value(h.size() - 1);
    }
    // The user goes to the host and comes back to the strip.
    void backToStrip()
    {
        activate(m_host->window());
        activate(&frmMain());
    }
    QStringList on() { return harness::itemTexts(*f().LstON); }
    QStringList off() { return harness::itemTexts(*f().LstOFF); }
};

struct StepCase {
    const char *label;
    const char *step; // the name the host gives the step
    std::function<void(UndoSteps &)> start;
    std::function<void(UndoSteps &)> run;
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.label;
}

class UndoStepOfCommand : public UndoSteps, public ::testing::WithParamInterface<StepCase> {};

// Applied, undone, redone, undone: the saved bytes each time, the step's
// name in the host, and the strip showing the drawing again when the user
// comes back to it.
TEST_P(UndoStepOfCommand, UndoneAndRedoneExactly)
{
    const StepCase &c = GetParam();
    c.start(*this);
    drawing().clearUndo();
    const QByteArray before = bytes();
    const QStringList onBefore = on();
    const QStringList offBefore = off();
    c.run(*this);
    const QByteArray after = bytes();
    ASSERT_FALSE(same(before, after)) << "the command changed nothing";
    EXPECT_EQ(drawing().undoName(), QString::fromUtf8(c.step));

    hostCommand("U");
    EXPECT_EQ(lastHostLine(), QString::fromUtf8(c.step));
    EXPECT_TRUE(same(bytes(), before));
    EXPECT_FALSE(drawing().canUndo()) << "more than one step";
    hostCommand("REDO");
    EXPECT_TRUE(same(bytes(), after));
    hostCommand("UNDO");
    hostCommand(""); // the default count, 1
    EXPECT_TRUE(same(bytes(), before));

    backToStrip();
    EXPECT_EQ(on(), onBefore);
    EXPECT_EQ(off(), offBefore);
    EXPECT_FALSE(f().CmdListDWG->isEnabled());
}

void startFourIn(UndoSteps &t, int mode)
{
    t.startFour();
    t.chooseMode(mode);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UndoStepOfCommand,
    ::testing::Values(
        StepCase{"apply display", "図面に反映 (表示)", [](UndoSteps &t) { startFourIn(t, app::ModeDisplay); },
                 [](UndoSteps &t) { t.applySwapped(); }},
        StepCase{"apply freeze", "図面に反映 (全ﾌﾘｰｽﾞ)", [](UndoSteps &t) { startFourIn(t, app::ModeFreeze); },
                 [](UndoSteps &t) { t.applySwapped(); }},
        StepCase{"apply lock", "図面に反映 (ロック)", [](UndoSteps &t) { startFourIn(t, app::ModeLock); },
                 [](UndoSteps &t) { t.applySwapped(); }},
        StepCase{"apply plot", "図面に反映 (印刷)", [](UndoSteps &t) { startFourIn(t, app::ModePlot); },
                 [](UndoSteps &t) { t.applySwapped(); }},
        StepCase{"apply current viewport", "図面に反映 (現ﾌﾘｰｽﾞ)", [](UndoSteps &t) { t.startOnViewport(); },
                 [](UndoSteps &t) { t.applyClassInViewport("A"); }},
        StepCase{"apply new viewports", "図面に反映 (新ﾌﾘｰｽﾞ)", [](UndoSteps &t) { startFourIn(t, app::ModeNewFreeze); },
                 [](UndoSteps &t) { t.applySwapped(); }},
        StepCase{"class ON", "ON (表示)", [](UndoSteps &t) { t.startFour(); },
                 [](UndoSteps &t) { t.classCommand(0, "A"); }},
        StepCase{"class OFF", "OFF (表示)", [](UndoSteps &t) { t.startFour(); },
                 [](UndoSteps &t) { t.classCommand(1, "A"); }},
        StepCase{"class exclusive", "排他 (表示)", [](UndoSteps &t) { t.startFour(); },
                 [](UndoSteps &t) { t.classCommand(2, "B"); }},
        StepCase{"add layer", "画層追加", [](UndoSteps &t) { t.startFour(); }, [](UndoSteps &t) { t.addLayer(); }},
        StepCase{"rename layer", "画層名の修正", [](UndoSteps &t) { t.startFour(); },
                 [](UndoSteps &t) { t.renameLayer(); }},
        StepCase{"make current", "ｱｸﾃｨﾌﾞ画層", [](UndoSteps &t) { t.startFour(); },
                 [](UndoSteps &t) { t.makeCurrent(); }},
        StepCase{"attribute change", "画層属性の変更", [](UndoSteps &t) { t.startPlan(); },
                 [](UndoSteps &t) { t.changeAttributes(); }},
        StepCase{"ByLayer", "ByLayer変換", [](UndoSteps &t) { t.startPlan(); },
                 [](UndoSteps &t) { t.objectCommand(t.f().CmdTool_ByLayer); }},
        StepCase{"move", "ｵﾌﾞｼﾞｪｸﾄ移動", [](UndoSteps &t) { t.startPlan(); },
                 [](UndoSteps &t) { t.objectCommand(t.f().CmdTool_Move); }},
        StepCase{"replace layer names with a merge", "画層名置換", [](UndoSteps &t) { t.startPlan(); },
                 [](UndoSteps &t) {
                     t.replace(t.f().CmdTool_ReplaceLayerName, QStringLiteral("WALL-NEW"), QStringLiteral("DOOR"));
                 }},
        StepCase{"replace strings", "文字列置換", [](UndoSteps &t) { t.startPlan(); },
                 [](UndoSteps &t) {
                     t.replace(t.f().CmdTool_ReplaceString, QStringLiteral("L"), QStringLiteral("1"));
                 }},
        StepCase{"prefix with a merge", "接頭文字追加", [](UndoSteps &t) { t.startPlan(); },
                 [](UndoSteps &t) { t.addPrefix(QStringLiteral("X")); }},
        StepCase{"script run", "Lock",
                 [](UndoSteps &t) {
                     t.writeLockScript();
                     t.startFour();
                 },
                 [](UndoSteps &t) { t.runScript(); }}),
    [](const ::testing::TestParamInfo<StepCase> &info) {
        QString n = QString::fromUtf8(info.param.label);
        n.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-'));
        return n.toStdString();
    });

// An apply that stops on an error half-way: what it wrote is one step.
TEST_F(UndoSteps, ApplyStoppedByAnErrorIsOneStep)
{
    startFour();
    chooseMode(app::ModeDisplay);
    harness::click(*f().CmdReverse);
    // B-1 disappears from the drawing behind the strip's back, so the apply
    // stops there with the error box.
    drawing().setLayerName(drawing().findLayer(QStringLiteral("B-1")), QStringLiteral("B-9"));
    drawing().clearUndo();
    const QByteArray before = bytes();
    ui().expectMsgBox().textContains(QStringLiteral("pu_subUpdateDWG_ON_OFF")).style(vbCritical);
    harness::click(*f().CmdListDWG);
    const QByteArray stopped = bytes();
    ASSERT_FALSE(same(stopped, before)) << "nothing was written before the error";
    EXPECT_EQ(drawing().undoName(), QStringLiteral("図面に反映 (表示)"));
    hostCommand("U");
    EXPECT_TRUE(same(bytes(), before));
    EXPECT_FALSE(drawing().canUndo());
    hostCommand("REDO");
    EXPECT_TRUE(same(bytes(), stopped));
}

// The prefix stops at the merge the drawing refuses (the layer is current):
// the renames before it are one step.
TEST_F(UndoSteps, PrefixStoppedByAnErrorIsOneStep)
{
    startPlan();
    drawing().setCurrentLayer(drawing().findLayer(QStringLiteral("EMPTY")));
    drawing().clearUndo();
    const QByteArray before = bytes();
    addPrefix(QStringLiteral("X"), [this] {
        ui().expectMsgBox().textContains(QStringLiteral("CmdTool_HeadAdd_Click")).style(vbOKOnly + vbCritical);
    });
    const QByteArray stopped = bytes();
    ASSERT_FALSE(same(stopped, before)) << "nothing was written before the error";
    EXPECT_TRUE(drawing().findLayer(QStringLiteral("XA-DOOR")) != host::NoLayer);
    EXPECT_EQ(drawing().undoName(), QStringLiteral("接頭文字追加"));
    hostCommand("U");
    EXPECT_TRUE(same(bytes(), before));
    EXPECT_FALSE(drawing().canUndo());
    hostCommand("REDO");
    EXPECT_TRUE(same(bytes(), stopped));
}

// The layer window thaws and shows layers for its pictures and sets them
// back: nothing changed, so no step is added and the user's last step stays
// the one undo takes back.
TEST_F(UndoSteps, LayerWindowLeavesTheHistoryAlone)
{
    startPlan();
    drawing().clearUndo();
    harness::type(*f().CboLayer, QStringLiteral("A-DOOR"));
    harness::click(*f().CmdLayerAct);
    const QByteArray before = bytes();
    f().SSTab1->setCurrentIndex(1);
    f().CmdTool_Divide->click();
    ASSERT_NE(tools::layerView(program()), nullptr);
    EXPECT_TRUE(same(bytes(), before));
    EXPECT_EQ(drawing().undoName(), QStringLiteral("ｱｸﾃｨﾌﾞ画層"));
    hostCommand("U");
    EXPECT_FALSE(drawing().canUndo());
    EXPECT_EQ(drawing().layerName(drawing().currentLayer()), QStringLiteral("0"));
}

// Unapplied edits in the lists are never dropped without asking: No keeps
// them (asked once), Yes reads the drawing again.
TEST_F(UndoSteps, UnappliedEditsAskBeforeFollowingAnUndo)
{
    startFour();
    chooseMode(app::ModeDisplay);
    const QStringList onBefore = on();
    applySwapped();
    const QStringList onApplied = on();
    harness::click(*f().CmdReverse); // an edit not applied
    ASSERT_TRUE(f().CmdListDWG->isEnabled());
    const QStringList edited = on();
    hostCommand("U");

    ui().expectMsgBox(kFollowQuestion, vbYesNo + vbQuestion, vbNo).title(QStringLiteral("Lamoria Ver2.01"));
    backToStrip();
    EXPECT_EQ(on(), edited);
    EXPECT_TRUE(f().CmdListDWG->isEnabled());
    backToStrip(); // nothing new: not asked again
    EXPECT_EQ(on(), edited);

    hostCommand("REDO");
    ui().expectMsgBox(kFollowQuestion, vbYesNo + vbQuestion, vbYes);
    backToStrip();
    EXPECT_EQ(on(), onApplied);
    EXPECT_FALSE(f().CmdListDWG->isEnabled());

    // Without edits it follows silently.
    hostCommand("U");
    backToStrip();
    EXPECT_EQ(on(), onBefore);
}

} // namespace
