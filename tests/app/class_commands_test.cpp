// The class commands and their match dialog: the dialog's states, captions,
// moves and outcomes; each command in each mode with OK, Cancel, the close
// box and the lists-only button, checked in the drawing through the host
// (and once through a saved file read by ezdxf).
#include "lists_fixture.h"
#include "../host/dxf_test_util.h"

#include "lists/frm_match_layer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>

using namespace platform;
using liststest::L;

namespace {

const QString kAll = QStringLiteral("   (ALL)   ");

// The order is load-bearing: ClassCommandModes casts its int parameter back to Cmd, and
// modeCaseName indexes {"ON", "OFF", "Exclusive"} with it, so On, Off and Excl must stay 0, 1 and
// 2.
enum Cmd { On, Off, Excl };

class ClassCommands : public liststest::ListsFixture {
protected:
    // "0" (current), A-1 and B-1 with every property set, A-2 with none.
    app::Program &startFour(int onOffDetail = 0)
    {
        app::Program &p = start(liststest::fourLayers());
        // Set after start and before any dialog opens. MatchDialogDetail passes 0 or 1 here and
        // expects the dialog collapsed for 0 and expanded for 1.
        p.gOnOffDetail = onOffDetail;
        return p;
    }
    // i counts from 1, so CboItem is indexed by i - 1. MatchFixedString compares without regard to
    // case, so an existing entry is selected first, as a user choosing it would. setEditText then
    // puts the exact typed text into the field, which also covers texts with no entry, such as
    // "A(", "Z" or a lower-case "a".
    void setClass(int i, const QString &text)
    {
        QComboBox *c = f().CboItem[static_cast<size_t>(i - 1)];
        const int k = c->findText(text, Qt::MatchFixedString);
        if (k >= 0)
            c->setCurrentIndex(k);
        c->setEditText(text);
    }
    QPushButton *button(Cmd c)
    {
        return c == On ? f().CmdItemON : c == Off ? f().CmdItemOFF : f().CmdItemExclusiveON;
    }
    // The drawing's generation counter. Tests compare it before and after a command to tell
    // whether the command regenerated.
    quint64 regens() { return openDrawing().generation(); }
    // The widget handed to an onForm handler is cast without a check, so this is only used in
    // handlers registered for "frmMatchLayer".
    static lists::FrmMatchLayer &dialog(QWidget &w) { return static_cast<lists::FrmMatchLayer &>(w); }
};

// ---- the dialog ----------------------------------------------------------------

class MatchDialogDetail : public ClassCommands, public ::testing::WithParamInterface<int> {};

// Opens collapsed or expanded by the option; the details button toggles.
TEST_P(MatchDialogDetail, HeightFollowsTheOption)
{
    const bool detail = GetParam() != 0;
    startFour(GetParam());
    setClass(1, QStringLiteral("A"));
    bool ran = false;
    // The handler is registered before the click that shows the form. ran proves it actually
    // executed; otherwise the EXPECTs inside it could silently never run.
    ui().onForm(QStringLiteral("frmMatchLayer"), [&](QWidget &w) {
        lists::FrmMatchLayer &d = dialog(w);
        ran = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lamoria Ver2.01"));
        // 5625 is the expanded height and 2595 the collapsed one. Clicking the details button must
        // swap between them.
        EXPECT_EQ(d.Height(), detail ? 5625 : 2595);
        EXPECT_EQ(d.FraList->isVisible(), detail);
        EXPECT_EQ(d.CmdListView->text(), detail ? QStringLiteral("<<詳細を隠す") : QStringLiteral("詳細を表示>>"));
        harness::click(*d.CmdListView);
        EXPECT_EQ(d.Height(), detail ? 2595 : 5625);
        EXPECT_EQ(d.FraList->isVisible(), !detail);
        EXPECT_EQ(d.CmdListView->text(), detail ? QStringLiteral("詳細を表示>>") : QStringLiteral("<<詳細を隠す"));
        // Class 1 "A" joined by the delimiter to the "(ALL)" text of combo 2. The pattern takes A
        // alone or A, the delimiter and anything after it. That gives A-1 and A-2 as matched and 0
        // and B-1 as the rest: 2 and 2.
        EXPECT_EQ(d.LblItems->text(), QStringLiteral("A-   (ALL)   "));
        EXPECT_EQ(d.LblRegExp->text(), QStringLiteral("^A$|^A-.+$"));
        EXPECT_EQ(d.LblON->text(), QStringLiteral("マッチした処理対象画層（2個）"));
        EXPECT_EQ(d.LblOFF->text(), QStringLiteral("対象外（2個）"));
        // Cancel ends the dialog, so the click on CmdItemON returns without writing the drawing.
        harness::click(*d.CmdCancel);
    });
    harness::click(*f().CmdItemON);
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(Option, MatchDialogDetail, ::testing::Values(0, 1));

// One mode and the process caption expected for each of the three commands in it.
struct CaptionCase {
    int mode;
    const char *on, *off, *excl;
};

class MatchDialogCaption : public ClassCommands, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(MatchDialogCaption, ProcessCaptionAndColour)
{
    const CaptionCase &c = GetParam();
    startFour();
    chooseMode(c.mode);
    // Each command's expected caption and background colour: (255,128,128) for ON, (128,128,255)
    // for OFF and (255,255,128) for exclusive.
    const std::vector<std::pair<Cmd, std::pair<const char *, QColor>>> runs{
        {On, {c.on, QColor(255, 128, 128)}}, {Off, {c.off, QColor(128, 128, 255)}}, {Excl, {c.excl, QColor(255, 255, 128)}}};
    for (const auto &[cmd, expected] : runs) {
        // A handler is registered before each click, one for each dialog shown.
        ui().onForm(QStringLiteral("frmMatchLayer"), [&](QWidget &w) {
            lists::FrmMatchLayer &d = dialog(w);
            EXPECT_EQ(d.Lbl4->text(), QStringLiteral("にマッチした処理対象画層を"));
            EXPECT_EQ(d.LblProcess->text(), QString::fromUtf8(expected.first));
            // The caption's background is read from the label palette's Window role.
            EXPECT_EQ(d.LblProcess->palette().color(QPalette::Window), expected.second);
            EXPECT_EQ(d.Lbl5->text(), QStringLiteral("します。"));
            harness::click(*d.CmdCancel);
        });
        harness::click(*button(cmd));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MatchDialogCaption,
    ::testing::Values(
        CaptionCase{0, "表示", "非表示", "排他表示"},
        CaptionCase{1, "全てのﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞに設定", "全てのﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞを解除", "全てのﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞの排他設定"},
        CaptionCase{2, "編集ロックに設定", "編集ロックを解除", "排他ロック"},
        CaptionCase{3, "印刷するに設定", "印刷しないに設定", "印刷するの排他設定"},
        CaptionCase{4, "現在のﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞに設定", "現在のﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞを解除", "現在のﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞの排他設定"},
        CaptionCase{5, "新しいﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞの設定", "新しいﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞの解除", "新しいﾋﾞｭｰﾎﾟｰﾄでﾌﾘｰｽﾞの排他設定"}),
    [](const ::testing::TestParamInfo<CaptionCase> &i) { return "Mode" + std::to_string(i.param.mode); });

// The counts follow every move and always add up; the lists-only button
// hands back the lists as moved.
TEST_F(ClassCommands, MovesCountsAndListsOnly)
{
    startFour(1);
    setClass(1, QStringLiteral("A"));
    const auto counts = [](lists::FrmMatchLayer &d) {
        const QString on = d.LblON->text();
        const QString off = d.LblOFF->text();
        EXPECT_TRUE(on.startsWith(QStringLiteral("マッチした処理対象画層（")) && on.endsWith(QStringLiteral("個）")));
        EXPECT_TRUE(off.startsWith(QStringLiteral("対象外（")) && off.endsWith(QStringLiteral("個）")));
        // The ON prefix is 12 characters and the shared suffix is 2, so mid(12, size - 14) keeps
        // only the digits. For example, a 15-character text for 2 layers gives mid(12, 1) = "2".
        // The OFF prefix is 4 characters, hence mid(4, size - 6).
        const int n = on.mid(12, on.size() - 14).toInt();
        const int m = off.mid(4, off.size() - 6).toInt();
        EXPECT_EQ(n, d.LstON->count());
        EXPECT_EQ(m, d.LstOFF->count());
        // fourLayers holds four layers, and every move must leave each one on exactly one side.
        EXPECT_EQ(n + m, 4);
    };
    ui().onForm(QStringLiteral("frmMatchLayer"), [&](QWidget &w) {
        lists::FrmMatchLayer &d = dialog(w);
        EXPECT_EQ(harness::itemTexts(*d.LstON), L({"A-1", "A-2"}));
        EXPECT_EQ(harness::itemTexts(*d.LstOFF), L({"0", "B-1"}));
        // The OFF list is drawn on a grey (192,192,192) base.
        EXPECT_EQ(d.LstOFF->palette().color(QPalette::Base), QColor(192, 192, 192));
        counts(d);
        // Trace: moving A-2 off leaves ON {A-1}. Reverse swaps the sides, giving ON {0, A-2, B-1}.
        // All off and then all on puts all four in ON. Removing 0 and A-1 leaves {A-2, B-1}, and
        // moving 0 back gives ON {0, A-2, B-1} and OFF {A-1}.
        harness::clickItem(*d.LstON, QStringLiteral("A-2"));
        harness::click(*d.CmdMoveOFF);
        counts(d);
        harness::click(*d.CmdReverse);
        counts(d);
        EXPECT_EQ(harness::itemTexts(*d.LstON), L({"0", "A-2", "B-1"}));
        harness::click(*d.CmdMoveOFF_ALL);
        counts(d);
        harness::click(*d.CmdMoveON_ALL);
        counts(d);
        harness::clickItem(*d.LstON, QStringLiteral("0"));
        harness::clickItem(*d.LstON, QStringLiteral("A-1"), Qt::ControlModifier);
        harness::click(*d.CmdMoveOFF);
        counts(d);
        EXPECT_EQ(harness::itemTexts(*d.LstON), L({"A-2", "B-1"}));
        harness::clickItem(*d.LstOFF, QStringLiteral("0"));
        harness::click(*d.CmdMoveON);
        counts(d);
        // The lists-only button hands the dialog's two lists back without touching the drawing.
        harness::click(*d.CmdONList);
    });
    // Exclusive with the lists-only button sets the main lists exactly to the dialog's sides. The
    // apply button is enabled because the lists now differ from the drawing.
    harness::click(*f().CmdItemExclusiveON);
    EXPECT_EQ(on(), L({"0", "A-2", "B-1"}));
    EXPECT_EQ(off(), L({"A-1"}));
    EXPECT_TRUE(f().CmdListDWG->isEnabled());
    // Nothing written.
    EXPECT_TRUE(drawing().layerOn(layerId(QStringLiteral("A-1"))));
    // A-2 has no property set, so it stays off, as it was before the command.
    EXPECT_FALSE(drawing().layerOn(layerId(QStringLiteral("A-2"))));
    EXPECT_TRUE(drawing().layerOn(layerId(QStringLiteral("B-1"))));
    // The main form's ON caption counts the three layers now in LstON.
    EXPECT_TRUE(f().LblON->text().endsWith(QStringLiteral("[3個]"))) << f().LblON->text().toStdString();
}

// Cancel and the close box give both flags false and the arrays as passed;
// OK with every matched layer moved away gives an ON array of element 0 only.
TEST_F(ClassCommands, DialogOutcomes)
{
    app::Program &p = startFour();
    // The sides as the dialog computes them for class A, passed in so that each outcome can be
    // compared with them.
    const lists::NameArray on0 = lists::toNameArray(L({"A-1", "A-2"}));
    const lists::NameArray off0 = lists::toNameArray(L({"0", "B-1"}));
    for (const char *how : {"cancel", "close", "ok"}) {
        lists::NameArray on = on0, off = off0;
        QString process = QStringLiteral("排他表示");
        // ok and onList start true, so the test proves the call sets them false in every case.
        bool ok = true, onList = true;
        ui().onForm(QStringLiteral("frmMatchLayer"), [&](QWidget &w) {
            lists::FrmMatchLayer &d = dialog(w);
            harness::click(*d.CmdListView);
            // Moving everything off means an accepted dialog gives back an ON array with no names
            // at all.
            harness::click(*d.CmdMoveOFF_ALL); // lost unless OK
            if (QByteArray(how) == "cancel")
                harness::click(*d.CmdCancel);
            else if (QByteArray(how) == "close")
                d.close();
            else
                harness::click(*d.CmdOK);
        });
        // The handler is already registered, so this call shows the dialog and returns with the
        // arrays, both flags and process as the dialog left them.
        lists::pu_subFormShow(p, on, off, QStringLiteral("A"), QStringLiteral("^A$"), process, ok, onList);
        EXPECT_FALSE(onList) << how;
        if (QByteArray(how) == "ok") {
            EXPECT_TRUE(ok);
            EXPECT_EQ(on, lists::emptyNameArray());
            EXPECT_EQ(off, lists::toNameArray(L({"0", "A-1", "A-2", "B-1"})));
        } else {
            EXPECT_FALSE(ok) << how;
            EXPECT_EQ(on, on0) << how;
            EXPECT_EQ(off, off0) << how;
        }
        // process is the same after all three outcomes.
        EXPECT_EQ(process, QStringLiteral("排他表示"));
    }
}

// ---- the commands ----------------------------------------------------------------

struct ModeCase {
    int mode;
    // Used in test names and failure messages.
    const char *property;
    // Reads the one layer property that the mode writes.
    std::function<bool(const host::Drawing &, host::LayerId)> read;
    // Whether OK in this mode is expected to regenerate the drawing.
    bool regen;
};

class ClassCommandModes : public ClassCommands,
                          public ::testing::WithParamInterface<std::tuple<ModeCase, int>> {};

// Class A: matched; 0 and B-1 the others.
TEST_P(ClassCommandModes, OkWritesTheDrawingAndReloads)
{
    const ModeCase &c = std::get<0>(GetParam());
    const Cmd cmd = static_cast<Cmd>(std::get<1>(GetParam()));
    app::Program &p = startFour();
    chooseMode(c.mode);
    setClass(1, QStringLiteral("A"));
    harness::clickItem(*f().LstON, 0);
    // The first LstON entry is moved off without being applied. The reload after OK must drop this
    // edit, which the final on() check relies on.
    harness::click(*f().CmdMoveOFF); // an unapplied edit, dropped by the reload
    const quint64 before = regens();
    // Baselines for the layers outside class A. "0" is read from the drawing; B-1 is true because
    // fourLayers sets every property on it.
    const std::map<QString, bool> was{{QStringLiteral("0"), c.read(drawing(), layerId(QStringLiteral("0")))},
                                      {QStringLiteral("B-1"), true}};
    f().setHeight(app::FrmMain::kFullHeight);
    // A DoEvents during the command shrinks the form. The command is expected to leave it at full
    // height again afterwards.
    ui().onDoEvents([this] { f().setHeight(app::FrmMain::kSmallHeight); });
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    harness::click(*button(cmd));

    for (const char *n : {"A-1", "A-2"})
        EXPECT_EQ(c.read(drawing(), layerId(QString::fromUtf8(n))), cmd != Off) << c.property << " " << n;
    for (const auto &[name, value] : was)
        EXPECT_EQ(c.read(drawing(), layerId(name)), cmd == Excl ? false : value) << c.property << " " << name.toStdString();
    // Only the LayerOn and Freeze cases set regen to true.
    EXPECT_EQ(regens() != before, c.regen);
    EXPECT_EQ(f().Height(), app::FrmMain::kFullHeight);
    EXPECT_FALSE(f().CmdListDWG->isEnabled());
    QStringList expectedOn;
    // After the reload, LstON must hold exactly the layers whose property reads true, in
    // gLayersState order.
    for (const app::typLayerState &s : p.gLayersState)
        if (c.read(drawing(), layerId(s.Name)))
            expectedOn << s.Name;
    EXPECT_EQ(on(), expectedOn);
    EXPECT_EQ(on().size() + off().size(), 4);
}

std::string modeCaseName(const ::testing::TestParamInfo<std::tuple<ModeCase, int>> &i)
{
    static const char *const kCmd[] = {"ON", "OFF", "Exclusive"};
    // For example, "Freeze_Exclusive".
    return std::string(std::get<0>(i.param).property) + "_" + kCmd[std::get<1>(i.param)];
}

INSTANTIATE_TEST_SUITE_P(
    All, ClassCommandModes,
    ::testing::Combine(
        ::testing::Values(
            ModeCase{0, "LayerOn", [](const host::Drawing &d, host::LayerId l) { return d.layerOn(l); }, true},
            ModeCase{1, "Freeze", [](const host::Drawing &d, host::LayerId l) { return d.layerFrozen(l); }, true},
            ModeCase{2, "Lock", [](const host::Drawing &d, host::LayerId l) { return d.layerLocked(l); }, false},
            ModeCase{3, "Plottable", [](const host::Drawing &d, host::LayerId l) { return d.layerPlottable(l); }, false},
            ModeCase{5, "ViewportDefault",
                     [](const host::Drawing &d, host::LayerId l) { return d.layerFrozenInNewViewports(l); }, false}),
        ::testing::Values(On, Off, Excl)),
    modeCaseName);

// Freezing with the current layer among the matched: one message, the
// others frozen, Regen.
TEST_F(ClassCommands, FreezeSkipsTheCurrentLayer)
{
    startFour();
    chooseMode(app::ModeFreeze);
    const quint64 before = regens();
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    // Registered before the click, to be answered with OK when the box appears. Exactly one
    // message is expected for the current layer 0.
    ui().expectMsgBox(QStringLiteral("現在アクティブな画層：0\r\nはフリーズすることができません。"),
                      vbOKOnly + vbExclamation, vbOK);
    // Class 1 is left at "(ALL)", so every layer is matched, including the current one.
    harness::click(*f().CmdItemON); // every class (ALL)
    EXPECT_FALSE(drawing().layerFrozen(layerId(QStringLiteral("0"))));
    for (const char *n : {"A-1", "A-2", "B-1"})
        EXPECT_TRUE(drawing().layerFrozen(layerId(QString::fromUtf8(n)))) << n;
    EXPECT_NE(regens(), before);
}

class ClassCommandCancel : public ClassCommands, public ::testing::WithParamInterface<bool> {};

// Cancel or the close box: nothing written, the lists reloaded (hand moves
// lost), the apply button disabled.
TEST_P(ClassCommandCancel, ReloadsTheLists)
{
    const bool closeBox = GetParam();
    startFour();
    // Plot mode starts with A-2 not plottable and B-1 plottable, per fourLayers.
    chooseMode(app::ModePlot);
    const QStringList on0 = on();
    // A hand edit of the lists. It enables the apply button, which the ASSERT checks before the
    // dialog runs.
    harness::click(*f().CmdMoveOFF_ALL);
    ASSERT_TRUE(f().CmdListDWG->isEnabled());
    ui().onForm(QStringLiteral("frmMatchLayer"), [closeBox](QWidget &w) {
        if (closeBox)
            w.close();
        else
            harness::click(*dialog(w).CmdCancel);
    });
    harness::click(*f().CmdItemExclusiveON);
    // Cancelling reloads the lists from the drawing, so the hand edit is gone and LstON equals its
    // state before the edit.
    EXPECT_EQ(on(), on0);
    EXPECT_FALSE(f().CmdListDWG->isEnabled());
    EXPECT_FALSE(drawing().layerPlottable(layerId(QStringLiteral("A-2"))));
    EXPECT_TRUE(drawing().layerPlottable(layerId(QStringLiteral("B-1"))));
}

INSTANTIATE_TEST_SUITE_P(How, ClassCommandCancel, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "CloseBox" : "Cancel"; });

// The lists-only button: ON adds to LstON, OFF to LstOFF, exclusive sets
// both lists exactly; the drawing stays; the lists count as edited.
TEST_F(ClassCommands, ListsOnlyInEveryCommand)
{
    startFour();
    chooseMode(app::ModeLock);
    // In lock mode LstON shows the locked layers, which in fourLayers are A-1 and B-1.
    ASSERT_EQ(on(), L({"A-1", "B-1"}));
    setClass(1, QStringLiteral("A"));
    const auto listsOnly = [this](Cmd cmd) {
        ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdONList); });
        harness::click(*button(cmd));
        EXPECT_TRUE(f().CmdListDWG->isEnabled());
        // The apply button is disabled again so that each command's own enabling of it is what the
        // next check sees.
        f().CmdListDWG->setEnabled(false);
    };
    listsOnly(Off);
    // OFF with class A takes A-1 out of ON. A-2 was already off.
    EXPECT_EQ(on(), L({"B-1"}));
    EXPECT_EQ(off(), L({"0", "A-1", "A-2"}));
    listsOnly(On);
    EXPECT_EQ(on(), L({"A-1", "A-2", "B-1"}));
    EXPECT_EQ(off(), L({"0"}));
    setClass(1, QStringLiteral("B"));
    listsOnly(Excl);
    // Exclusive with class B leaves B-1 alone in ON and every other layer in OFF.
    EXPECT_EQ(on(), L({"B-1"}));
    EXPECT_EQ(off(), L({"0", "A-1", "A-2"}));
    // The drawing keeps its locks through all three lists-only runs.
    EXPECT_TRUE(drawing().layerLocked(layerId(QStringLiteral("A-1"))));
    EXPECT_FALSE(drawing().layerLocked(layerId(QStringLiteral("A-2"))));
}

// Current-viewport mode on the model tab: the first message only.
TEST_F(ClassCommands, CurrentViewportModeOnTheModelTab)
{
    startFour();
    chooseMode(app::ModeNowFreeze);
    // LstON is filled with every layer, so an unwanted reload would show up as a change in on().
    harness::click(*f().CmdMoveON_ALL);
    const QStringList on0 = on();
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    ui().expectMsgBox(QStringLiteral("モデルタブがアクティブです。\r\n"
                                     "レイアウトタブをアクティブにしてフリーズ設定したい浮動ビューポート\r\n"
                                     "のモデル空間をアクティブ（ダブルクリックにて選択）にしてから実行してください"),
                      vbOKOnly + vbExclamation, vbOK);
    harness::click(*f().CmdItemON);
    // After the model-tab message the lists are not reloaded, and the program folder holds no
    // vpfreeze script.
    EXPECT_EQ(on(), on0);
    EXPECT_FALSE(QFileInfo::exists(programFolder() + QStringLiteral("/lamo_script_vpfreeze.scr")));
}

// A class text that is no valid pattern ends the command in its error box.
TEST_F(ClassCommands, MalformedClassEndsInTheErrorBox)
{
    startFour();
    setClass(1, QStringLiteral("A("));
    // An unbalanced parenthesis must surface as error 5020, raised in the OFF handler and shown
    // through the standard error text.
    ui().expectMsgBox(errorText(QStringLiteral("CmdItemOFF_Click"), 5020,
                                QStringLiteral("Expected ')' in regular expression")),
                      vbOKOnly + vbCritical, vbOK);
    harness::click(*f().CmdItemOFF);
    // The error comes before the match dialog, so that dialog is never shown.
    EXPECT_FALSE(ui().formsShown().contains(QStringLiteral("frmMatchLayer")));
}

// The written drawing read back by an independent reader.
TEST_F(ClassCommands, SavedDrawingReadByEzdxf)
{
    if (!dxftest::haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    startFour();
    chooseMode(app::ModeLock);
    // A lower-case "a" still matches A-1 and A-2, because the class match ignores letter case.
    setClass(1, QStringLiteral("a"));
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    harness::click(*f().CmdItemExclusiveON);
    const QString path = tempPath(QStringLiteral("saved/classes.dxf"));
    // The saved subfolder is created before saveAs writes into it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    openDrawing().saveAs(path);
    const dxftest::EzdxfView v = dxftest::ezdxfRead(path);
    ASSERT_TRUE(v.ran) << v.failure.toStdString();
    EXPECT_FALSE(v.auditErrors) << v.auditMessages.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(v.layer(QStringLiteral("A-1"))[QStringLiteral("locked")].toBool());
    EXPECT_TRUE(v.layer(QStringLiteral("A-2"))[QStringLiteral("locked")].toBool());
    EXPECT_FALSE(v.layer(QStringLiteral("B-1"))[QStringLiteral("locked")].toBool());
    EXPECT_FALSE(v.layer(QStringLiteral("0"))[QStringLiteral("locked")].toBool());
    // Lock mode writes only the lock flag, so B-1 keeps the freeze that fourLayers gave it.
    EXPECT_TRUE(v.layer(QStringLiteral("B-1"))[QStringLiteral("frozen")].toBool()); // untouched
}

} // namespace

namespace {

// Classes that match nothing: OK writes nothing but still regenerates and
// reloads the lists.
TEST_F(ClassCommands, NothingMatchedStillRegeneratesAndReloads)
{
    startFour();
    setClass(1, QStringLiteral("Z"));
    // A hand edit that the reload after OK is expected to discard.
    harness::click(*f().CmdMoveOFF_ALL);
    const quint64 before = regens();
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) {
        lists::FrmMatchLayer &d = dialog(w);
        EXPECT_EQ(d.LblON->text(), QStringLiteral("マッチした処理対象画層（0個）"));
        harness::click(*d.CmdOK);
    });
    harness::click(*f().CmdItemOFF);
    EXPECT_NE(regens(), before);
    // Reloaded from the drawing: the layers that are on, which are 0, A-1 and B-1. A-2 is off.
    EXPECT_EQ(on(), L({"0", "A-1", "B-1"}));
    EXPECT_TRUE(drawing().layerOn(layerId(QStringLiteral("A-1"))));
    EXPECT_FALSE(f().CmdListDWG->isEnabled());
}

// Current-viewport mode on a layout with paper space active: the second
// message only.
TEST_F(ClassCommands, CurrentViewportModeInPaperSpace)
{
    startFour();
    chooseMode(app::ModeNowFreeze);
    // Switches to a layout. The two ASSERTs confirm that paper space, not a viewport's model
    // space, is active there.
    openDrawing().setActiveLayout(1);
    ASSERT_EQ(program().gAcadDoc->ActiveSpace(), 0);
    ASSERT_FALSE(program().gAcadDoc->MSpace());
    ui().onForm(QStringLiteral("frmMatchLayer"), [](QWidget &w) { harness::click(*dialog(w).CmdOK); });
    ui().expectMsgBox(QStringLiteral("浮動ビューポート内のモデル空間をアクティブにしてから実行してください。"),
                      vbOKOnly + vbExclamation, vbOK);
    harness::click(*f().CmdItemOFF);
    // The test expects both main lists to be empty once the message has been answered.
    EXPECT_TRUE(on().isEmpty());
    EXPECT_TRUE(off().isEmpty());
}

} // namespace
