// Each command of the strip that writes to the drawing is one undo step in
// the host: undone with U, the drawing saves the bytes it saved before the
// command; redone with REDO, those after it.  Coming back to the strip after
// an undo shows the drawing's state, asking first when the lists hold edits
// not applied yet.
#include "lists_fixture.h"

#include "host/host.h"
#include "lists/frm_match_layer.h"

#include <QComboBox>

#include <functional>

using namespace platform;
using liststest::L;

namespace {

class UndoSteps : public liststest::ListsFixture {
protected:
    // "0" (current), A-1 and B-1 with every property set, A-2 with none.
    app::Program &startFour()
    {
        std::vector<harness::LayerSpec> layers{{QStringLiteral("0")}};
        for (const char *n : {"A-1", "A-2", "B-1"}) {
            harness::LayerSpec s{QString::fromUtf8(n)};
            const bool set = QByteArray(n) != "A-2";
            s.on = set;
            s.frozen = s.locked = s.vpDefault = set;
            s.plottable = set;
            layers.push_back(s);
        }
        return start(layers);
    }
    QByteArray bytes() { return drawing().toBytes(); }
    void hostCommand(const char *command)
    {
        m_host->commandLine().submit(QString::fromLatin1(command));
    }
    QString lastHostLine() { return m_host->commandLine().history().value(m_host->commandLine().history().size() - 1); }

public:
    // The lists swapped and applied in a mode.
    void applySwapped(int mode)
    {
        chooseMode(mode);
        harness::click(*f().CmdReverse);
        if (mode == app::ModeFreeze)
            ui().expectMsgBox(QStringLiteral("現在アクティブな画層：0\r\nはフリーズすることができません。"),
                              vbOKOnly, vbOK);
        harness::click(*f().CmdListDWG);
    }
    // A class command (0 ON, 1 OFF, 2 exclusive) on the first class, OK in
    // its dialog.
    void classCommand(int which, const char *pattern)
    {
        QComboBox *c = f().CboItem[0];
        const QString text = QString::fromUtf8(pattern);
        if (const int k = c->findText(text, Qt::MatchFixedString); k >= 0)
            c->setCurrentIndex(k);
        c->setEditText(text);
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
};

struct StepCase {
    const char *label;
    const char *step; // the name the host gives the step
    std::function<void(UndoSteps &)> run;
};

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.label;
}

class UndoStepOfCommand : public UndoSteps, public ::testing::WithParamInterface<StepCase> {};

// Applied, undone, redone, undone: the saved bytes each time, and the
// step's name in the host.
TEST_P(UndoStepOfCommand, UndoneAndRedoneExactly)
{
    const StepCase &c = GetParam();
    app::Program &p = startFour();
    const QByteArray before = bytes();
    const QStringList onBefore = on();
    c.run(*this);
    const QByteArray after = bytes();
    ASSERT_NE(before, after) << "the command changed nothing";
    EXPECT_EQ(drawing().undoName(), QString::fromUtf8(c.step));

    hostCommand("U");
    EXPECT_EQ(lastHostLine(), QString::fromUtf8(c.step));
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(drawing().canUndo()) << "more than one step";
    hostCommand("REDO");
    EXPECT_EQ(bytes(), after);
    hostCommand("UNDO");
    hostCommand(""); // the default count, 1
    EXPECT_EQ(bytes(), before);

    // Back in the strip, it shows the drawing as it is now.
    emit p.applicationActivated();
    EXPECT_EQ(on(), onBefore);
    EXPECT_FALSE(f().CmdListDWG->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UndoStepOfCommand,
    ::testing::Values(
        StepCase{"apply display", "図面に反映 (表示)", [](UndoSteps &t) { t.applySwapped(app::ModeDisplay); }},
        StepCase{"apply freeze", "図面に反映 (全ﾌﾘｰｽﾞ)", [](UndoSteps &t) { t.applySwapped(app::ModeFreeze); }},
        StepCase{"apply lock", "図面に反映 (ロック)", [](UndoSteps &t) { t.applySwapped(app::ModeLock); }},
        StepCase{"apply plot", "図面に反映 (印刷)", [](UndoSteps &t) { t.applySwapped(app::ModePlot); }},
        StepCase{"apply new-viewport freeze", "図面に反映 (新ﾌﾘｰｽﾞ)",
                 [](UndoSteps &t) { t.applySwapped(app::ModeNewFreeze); }},
        StepCase{"class ON", "ON (表示)", [](UndoSteps &t) { t.classCommand(0, "A"); }},
        StepCase{"class OFF", "OFF (表示)", [](UndoSteps &t) { t.classCommand(1, "A"); }},
        StepCase{"class exclusive", "排他 (表示)", [](UndoSteps &t) { t.classCommand(2, "B"); }},
        StepCase{"add layer", "画層追加", [](UndoSteps &t) { t.addLayer(); }},
        StepCase{"rename layer", "画層名の修正", [](UndoSteps &t) { t.renameLayer(); }},
        StepCase{"make current", "ｱｸﾃｨﾌﾞ画層", [](UndoSteps &t) { t.makeCurrent(); }}),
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
    harness::click(*f().CmdReverse); // A-2 to OFF: lists 0, A-1, B-1 ... swapped
    // B-1 disappears from the drawing behind the strip's back, so the apply
    // stops there with the error box.
    drawing().setLayerName(layerId(QStringLiteral("B-1")), QStringLiteral("B-9"));
    drawing().clearUndo();
    const QByteArray before = bytes();
    ui().expectMsgBox().textContains(QStringLiteral("pu_subUpdateDWG_ON_OFF")).style(vbCritical);
    harness::click(*f().CmdListDWG);
    const QByteArray stopped = bytes();
    ASSERT_NE(stopped, before) << "nothing was written before the error";
    EXPECT_EQ(drawing().undoName(), QStringLiteral("図面に反映 (表示)"));
    hostCommand("U");
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(drawing().canUndo());
    hostCommand("REDO");
    EXPECT_EQ(bytes(), stopped);
}

// Unapplied edits in the lists are never dropped without asking: No keeps
// them (asked once), Yes reads the drawing again.
TEST_F(UndoSteps, UnappliedEditsAskBeforeFollowingAnUndo)
{
    app::Program &p = startFour();
    chooseMode(app::ModeDisplay);
    const QStringList onBefore = on();
    applySwapped(app::ModeDisplay);
    const QStringList onApplied = on();
    harness::click(*f().CmdReverse); // an edit not applied
    ASSERT_TRUE(f().CmdListDWG->isEnabled());
    const QStringList edited = on();
    hostCommand("U");

    const QString question = QStringLiteral(
        "図面で元に戻す・やり直しが行われました。\r"
        "リストの図面に反映していない変更を破棄して、図面の状態を読み込みますか？");
    ui().expectMsgBox(question, vbYesNo + vbQuestion, vbNo).title(QStringLiteral("Lamoria Ver2.01"));
    emit p.applicationActivated();
    EXPECT_EQ(on(), edited);
    EXPECT_TRUE(f().CmdListDWG->isEnabled());
    emit p.applicationActivated(); // nothing new: not asked again
    EXPECT_EQ(on(), edited);

    hostCommand("REDO");
    ui().expectMsgBox(question, vbYesNo + vbQuestion, vbYes);
    emit p.applicationActivated();
    EXPECT_EQ(on(), onApplied);
    EXPECT_FALSE(f().CmdListDWG->isEnabled());

    // Without edits it follows silently.
    hostCommand("U");
    emit p.applicationActivated();
    EXPECT_EQ(on(), onBefore);
}

} // namespace
