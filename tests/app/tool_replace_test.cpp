// The layer-name and text replace dialog, the prefix command and the merge
// of a layer into another: checked through the dialog's lists, the drawing
// in the host, and once through a saved file read by ezdxf.
#include "lists_fixture.h"
#include "../host/dxf_test_util.h"
#include "../host/host_test_drawing.h"

#include "tools/frm_replace_layer_name.h"
#include "util/splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <functional>

namespace {

using liststest::L;
using platform::vbCritical;
using platform::vbInformation;
using platform::vbOK;
using platform::vbOKOnly;
using tools::FrmReplaceLayerName;

const QString kDone = QStringLiteral("画層名の置換処理が完了しました。");
const QString kPrefixDone = QStringLiteral("画層名への接頭文字追加が完了しました。");
const QString kPrefixPrompt =
    QStringLiteral("ONリストにある画層名の先頭に文字を付加します。\r\n付加する文字を入力してください");
const QString kInvalidChars = QStringLiteral("画層名に無効な文字が含まれています。\r\n無効文字　<>/\\\":?*|,=`");

class ReplaceFixture : public liststest::ListsFixture {
protected:
    static FrmReplaceLayerName &dialog(QWidget &w) { return static_cast<FrmReplaceLayerName &>(w); }

    // The host's own sample drawing (objects in model space, on a layout and
    // inside a block), with some names changed for a test.
    app::Program &startSample(const QList<QPair<QString, QString>> &renames = {})
    {
        QByteArray bytes = hosttest::testDrawing();
        for (const auto &[from, to] : renames)
            bytes.replace(from.toUtf8(), to.toUtf8());
        const QString path = tempPath(QStringLiteral("sample/plan.dxf"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        harness::writeBytes(path, bytes);
        m_host = startHost({path});
        app::Program &p = startProgram();
        p.frmMain().setHeight(app::FrmMain::kFullHeight);
        return p;
    }

    // Runs the layer-name command; `act` works the dialog.
    void replaceLayers(const std::function<void(FrmReplaceLayerName &)> &act)
    {
        ui().onForm(QStringLiteral("frmReplaceLayerName"), [act](QWidget &w) { act(dialog(w)); });
        f().SSTab1->setCurrentIndex(1);
        harness::click(*f().CmdTool_ReplaceLayerName);
    }

    // Literal or pattern find text and a replacement, set in one change each.
    static void setTexts(FrmReplaceLayerName &d, bool regExp, const QString &find, const QString &repl)
    {
        d.TxtFindStr->clear(); // no half-way pattern on the way
        if (d.ChkRegExp->isChecked() != regExp)
            d.ChkRegExp->setChecked(regExp); // no click: the find text is not prefilled
        d.TxtReplace->setText(repl);
        d.TxtFindStr->setText(find);
    }

    static QStringList results(FrmReplaceLayerName &d)
    {
        QStringList r;
        d.pr_subGetReplacedNames(d.TxtFindStr->text(), d.TxtReplace->text(), r);
        return r;
    }

    QStringList layerNames()
    {
        QStringList out;
        for (int i = 0; i < drawing().layerCount(); ++i)
            out << drawing().layerName(drawing().layerAt(i));
        return out;
    }

    // Layers of the objects with these handles.
    QStringList layersOf(const QStringList &handles)
    {
        QStringList out;
        for (const QString &h : handles)
            out << drawing().entityLayer(drawing().findEntity(h));
        return out;
    }

    // Texts of the status splash as the program let events run.
    QStringList watchSplash()
    {
        auto seen = std::make_shared<QStringList>();
        m_splashTexts = seen;
        ui().onDoEvents([this, seen] {
            if (program().frmSplash().isLoaded())
                seen->append(program().frmSplash().form()->LblMsg->text());
        });
        return {};
    }
    QStringList splashTexts() const { return m_splashTexts ? *m_splashTexts : QStringList(); }

    std::shared_ptr<QStringList> m_splashTexts;
};

// ---- the results and the after list --------------------------------------

struct ResultCase {
    const char *label;
    bool regExp;
    const char *find;
    const char *replace;
    std::vector<const char *> after; // result of each before entry
};

class ReplaceResults : public ReplaceFixture {};

// One dialog, many texts: each row gives the result of every before entry
// (0, A-1, A1-B1, A1-B2, B-1).
TEST_F(ReplaceResults, TableOfTexts)
{
    start({{"0"}, {"A-1"}, {"A1-B1"}, {"A1-B2"}, {"B-1"}});
    const std::vector<ResultCase> cases = {
        {"literal, every occurrence", false, "1", "x", {"0", "A-x", "Ax-Bx", "Ax-B2", "B-x"}},
        {"layer 0 keeps its name", false, "0", "Z", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"empty find text changes nothing", false, "", "Q", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"emptied name stays", false, "A-1", "", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"case-sensitive", false, "a", "Z", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"no overlaps, from the left", false, "11", "2", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"star is an ordinary character", false, "A-*", "C", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"pattern: first match's text everywhere", true, "[0-9]+", "x",
         {"0", "A-x", "Ax-Bx", "Ax-B2", "B-x"}},
        {"pattern: no group references", true, "(B)([0-9])", "$2", {"0", "A-1", "A1-$2", "A1-$2", "B-1"}},
        {"pattern: no match", true, "Z+", "x", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"pattern: empty match changes nothing", true, "x*", "y", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
        {"pattern: case-sensitive", true, "b", "x", {"0", "A-1", "A1-B1", "A1-B2", "B-1"}},
    };
    replaceLayers([&](FrmReplaceLayerName &d) {
        for (const ResultCase &c : cases) {
            SCOPED_TRACE(c.label);
            setTexts(d, c.regExp, QString::fromUtf8(c.find), QString::fromUtf8(c.replace));
            QStringList want;
            for (const char *a : c.after)
                want << QString::fromUtf8(a);
            EXPECT_EQ(results(d), want);
        }
        harness::click(*d.CancelButton);
    });
    EXPECT_EQ(on(), L({"0", "A-1", "A1-B1", "A1-B2", "B-1"}));
}

// The after list shows each resulting name once (ignoring letter case),
// counts distinct names, and clicking in either list selects the
// counterparts in the other.
TEST_F(ReplaceResults, AfterListOnceAndMirroredSelection)
{
    start({{"0"}, {"A-1"}, {"a-2"}, {"B-1"}, {"C-1"}});
    replaceLayers([&](FrmReplaceLayerName &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("画層名の置換"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerBefore), L({"0", "A-1", "a-2", "B-1", "C-1"}));
        setTexts(d, true, QStringLiteral("^[Aa]-[0-9]"), QStringLiteral("b-1"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"0", "b-1", "C-1"}));
        EXPECT_EQ(d.LblLayerBefore->text(), QStringLiteral("置換前の画層リスト（ONﾘｽﾄ）[5]"));
        EXPECT_EQ(d.LblLayerAfter->text(), QStringLiteral("置換後の画層リスト[3]"));
        EXPECT_EQ(d.afterIndex(), (std::vector<int>{0, 1, 1, 1, 2}));

        harness::clickItem(*d.LstLayerBefore, 2); // a-2
        EXPECT_EQ(harness::selectedTexts(*d.LstLayerAfter), L({"b-1"}));
        harness::clickItem(*d.LstLayerAfter, 1); // b-1: all three that become it
        EXPECT_EQ(harness::selectedTexts(*d.LstLayerBefore), L({"A-1", "a-2", "B-1"}));
        harness::clickItem(*d.LstLayerBefore, 4, Qt::ControlModifier); // add C-1
        EXPECT_EQ(harness::selectedTexts(*d.LstLayerAfter), L({"b-1", "C-1"}));
        // An edit keeps the selected entries and shows their new results.
        setTexts(d, false, QStringLiteral("C"), QStringLiteral("D"));
        EXPECT_EQ(harness::selectedTexts(*d.LstLayerAfter), L({"A-1", "a-2", "B-1", "D-1"}));
        harness::click(*d.CancelButton);
    });
}

// The class combos prefill the find text: literal with "*" for (ALL), or the
// class pattern without anchors.
TEST_F(ReplaceResults, FindTextFromTheClasses)
{
    start({{"0"}, {"A-B-C"}, {"A-X-C"}, {"B-1"}});
    f().CboItem[0]->setCurrentText(QStringLiteral("A"));
    f().CboItem[1]->setCurrentIndex(0); // (ALL)
    f().CboItem[2]->setCurrentText(QStringLiteral("C"));
    ASSERT_EQ(f().CboItem[3]->currentText(), QStringLiteral("  (指定しない)  "));
    replaceLayers([&](FrmReplaceLayerName &d) {
        EXPECT_EQ(d.TxtFindStr->text(), QStringLiteral("A-*-C"));
        EXPECT_EQ(harness::itemTexts(*d.CboItem[0]), harness::itemTexts(*f().CboItem[0]));
        harness::click(*d.ChkRegExp);
        EXPECT_EQ(d.TxtFindStr->text(), QStringLiteral("A-.+-C"));
        d.TxtReplace->setText(QStringLiteral("Q"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"0", "Q", "B-1"}));
        // First class "not specified": class 1 alone, even so.
        harness::choose(*d.CboItem[0], QStringLiteral("  (指定しない)  "));
        EXPECT_EQ(d.TxtFindStr->text(), QStringLiteral("  (指定しない)  "));
        harness::click(*d.ChkRegExp);
        harness::choose(*d.CboItem[0], QStringLiteral("B"));
        harness::choose(*d.CboItem[1], QStringLiteral("   (ALL)   "));
        EXPECT_EQ(d.TxtFindStr->text(), QStringLiteral("B-*-C"));
        harness::click(*d.CancelButton);
    });
}

// A replacement text holding a character that layer names may not hold is
// refused and emptied in layer mode.
TEST_F(ReplaceResults, InvalidCharacterInLayerMode)
{
    start({{"0"}, {"A-1"}});
    replaceLayers([&](FrmReplaceLayerName &d) {
        d.TxtFindStr->setText(QStringLiteral("A"));
        ui().expectMsgBox(kInvalidChars, vbOKOnly + vbCritical, vbOK);
        harness::type(*d.TxtReplace, QStringLiteral("B*"));
        EXPECT_EQ(d.TxtReplace->text(), QString());
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"0", "-1"})); // refreshed
        harness::click(*d.CancelButton);
    });
}

// A malformed pattern: the pattern function's box once per non-empty entry
// on each refresh; the entries stay unchanged.
TEST_F(ReplaceResults, MalformedPatternBoxPerEntry)
{
    start({{"0"}, {"A-1"}, {"B-1"}});
    replaceLayers([&](FrmReplaceLayerName &d) {
        d.ChkRegExp->setChecked(true);
        for (int i = 0; i < 2; ++i) // "0" is left out of the replacement
            ui().expectMsgBox()
                .title(QStringLiteral("pu_fun_bRegExp"))
                .text(QStringLiteral("予期せぬエラー\r番号：5019\r内容：Expected ']' in regular expression"))
                .answer(vbOK);
        d.TxtFindStr->setText(QStringLiteral("[0-"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"0", "A-1", "B-1"}));
        harness::click(*d.CancelButton);
    });
}

// Every control lies inside the dialog (saved as a picture with
// LAMORIA_SCREENSHOT_DIR set).
TEST_F(ReplaceResults, ControlsInsideTheDialog)
{
    start({{"0"}, {"A-壁-新設"}, {"A-建具-既存"}, {"S-柱"}});
    replaceLayers([&](FrmReplaceLayerName &d) {
        d.TxtReplace->setText(QStringLiteral("B"));
        d.TxtFindStr->setText(QStringLiteral("A"));
        QApplication::processEvents();
        const QRect inside(QPoint(0, 0), d.size());
        for (QWidget *w : d.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!w->isHidden()) {
                EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
            }
        }
        const QString dir = qEnvironmentVariable("LAMORIA_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            EXPECT_TRUE(harness::saveScreenshot(d, dir + QStringLiteral("/frmReplaceLayerName.png")));
        }
        harness::click(*d.CancelButton);
    });
}

// ---- running the layer replacement ------------------------------------------

class ReplaceRun : public ReplaceFixture {};

// A-WALL-NEW becomes A-DOOR, which exists: its objects in model space and on
// the layout move there and the layer goes.  Earlier and later entries are
// renamed; "0" never.
TEST_F(ReplaceRun, RenameAndMergeIntoExistingLayer)
{
    startSample();
    watchSplash();
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    replaceLayers([&](FrmReplaceLayerName &d) {
        setTexts(d, false, QStringLiteral("WALL-NEW"), QStringLiteral("DOOR"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter).count(QStringLiteral("A-DOOR")), 1);
        harness::click(*d.OKButton);
    });
    EXPECT_FALSE(layerNames().contains(QStringLiteral("A-WALL-NEW")));
    EXPECT_EQ(layersOf({"100", "101", "104", "111", "102"}),
              L({"A-DOOR", "A-DOOR", "A-DOOR", "A-DOOR", "A-DOOR"}));
    EXPECT_EQ(drawing().layerObjectCount(layerId(QStringLiteral("A-DOOR"))), 8);
    EXPECT_TRUE(splashTexts().contains(QStringLiteral("画層名を置換中．．．")));
    EXPECT_FALSE(program().frmSplash().isLoaded());
    EXPECT_FALSE(on().contains(QStringLiteral("A-WALL-NEW"))); // read again
}

TEST_F(ReplaceRun, RenamesKeepReferences)
{
    startSample();
    drawing().setCurrentLayer(layerId(QStringLiteral("A-DOOR")));
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    replaceLayers([&](FrmReplaceLayerName &d) {
        setTexts(d, false, QStringLiteral("O"), QStringLiteral("o"));
        harness::click(*d.OKButton);
    });
    // A-DOOR -> A-DooR (current), BlockOnly -> Blockonly (used in a block),
    // and a change of letter case only is a rename, not a merge into itself.
    EXPECT_EQ(drawing().layerName(drawing().currentLayer()), QStringLiteral("A-DooR"));
    EXPECT_EQ(drawing().entityLayer(drawing().findEntity(QStringLiteral("43"))), QStringLiteral("Blockonly"));
    EXPECT_TRUE(layerNames().contains(QStringLiteral("FRoZEN")));
    EXPECT_TRUE(layerNames().contains(QStringLiteral("0")));
    EXPECT_EQ(drawing().layerCount(), 9);
}

// A merge the drawing refuses: the layer is current.  The error box names
// the procedure, what was renamed before stays renamed, the splash is gone
// and no completion message follows; the lists show the drawing as it is.
TEST_F(ReplaceRun, MergeRefusedForTheCurrentLayer)
{
    startSample();
    drawing().setCurrentLayer(layerId(QStringLiteral("A-WALL-NEW")));
    ui().expectMsgBox(errorText(QStringLiteral("pr_subReplaceLayerExcute"), acad::err::LockedOrInUse,
                                QStringLiteral("Object is referenced")),
                      vbOKOnly + vbCritical, vbOK);
    replaceLayers([&](FrmReplaceLayerName &d) {
        // A-DOOR -> B-DOOR first, then A-WALL-NEW -> B-DOOR (a merge).
        setTexts(d, true, QStringLiteral("^A-[A-Z]+(-NEW)?"), QStringLiteral("B-DOOR"));
        harness::click(*d.OKButton);
    });
    EXPECT_TRUE(layerNames().contains(QStringLiteral("B-DOOR")));
    EXPECT_TRUE(layerNames().contains(QStringLiteral("A-WALL-NEW")));
    EXPECT_FALSE(program().frmSplash().isLoaded());
    EXPECT_TRUE(on().contains(QStringLiteral("B-DOOR")));
    EXPECT_FALSE(on().contains(QStringLiteral("A-DOOR")));
}

// A layer still used inside a block definition cannot be deleted.
TEST_F(ReplaceRun, MergeRefusedForALayerUsedInABlock)
{
    startSample();
    ui().expectMsgBox(errorText(QStringLiteral("pr_subReplaceLayerExcute"), acad::err::LockedOrInUse,
                                QStringLiteral("Object is referenced")),
                      vbOKOnly + vbCritical, vbOK);
    replaceLayers([&](FrmReplaceLayerName &d) {
        setTexts(d, false, QStringLiteral("BlockOnly"), QStringLiteral("EMPTY"));
        harness::click(*d.OKButton);
    });
    EXPECT_EQ(drawing().entityLayer(drawing().findEntity(QStringLiteral("43"))), QStringLiteral("BlockOnly"));
    EXPECT_TRUE(layerNames().contains(QStringLiteral("BlockOnly")));
}

// Wildcard characters in a layer name do not widen the merge: only the
// objects of "A.1" move, not those of "A-1".
TEST_F(ReplaceRun, MergeTakesOnlyTheLayerItself)
{
    startSample({{QStringLiteral("A-WALL-NEW"), QStringLiteral("A.1")},
                 {QStringLiteral("A-DOOR"), QStringLiteral("A-1")}});
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    replaceLayers([&](FrmReplaceLayerName &d) {
        setTexts(d, false, QStringLiteral("A.1"), QStringLiteral("EMPTY"));
        harness::click(*d.OKButton);
    });
    EXPECT_EQ(layersOf({"100", "111", "102", "106"}), L({"EMPTY", "EMPTY", "A-1", "A-1"}));
    EXPECT_FALSE(layerNames().contains(QStringLiteral("A.1")));
}

TEST_F(ReplaceRun, CancelChangesNothing)
{
    start({{"0"}, {"A-1"}});
    replaceLayers([&](FrmReplaceLayerName &d) {
        setTexts(d, false, QStringLiteral("A"), QStringLiteral("B"));
        harness::pressKey(d, Qt::Key_Escape);
    });
    EXPECT_EQ(on(), L({"0", "A-1"}));
}

// The saved drawing, read by an independent reader after a merge and a
// rename: no audit errors, every object still there, on its new layer.
TEST_F(ReplaceRun, SavedDrawingReadByEzdxf)
{
    if (!dxftest::haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    startSample();
    const QString before = tempPath(QStringLiteral("saved/before.dxf"));
    QDir().mkpath(QFileInfo(before).absolutePath());
    openDrawing().saveAs(before);
    const dxftest::EzdxfView v0 = dxftest::ezdxfRead(before);
    ASSERT_TRUE(v0.ran) << v0.failure.toStdString();

    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    replaceLayers([&](FrmReplaceLayerName &d) {
        setTexts(d, true, QStringLiteral("WALL-NEW|LOCKED"), QStringLiteral("DOOR"));
        harness::click(*d.OKButton);
    });
    const QString path = tempPath(QStringLiteral("saved/replaced.dxf"));
    openDrawing().saveAs(path);
    const dxftest::EzdxfView v = dxftest::ezdxfRead(path);
    ASSERT_TRUE(v.ran) << v.failure.toStdString();
    EXPECT_FALSE(v.auditErrors) << v.auditMessages.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(v.entities, v0.entities);
    EXPECT_TRUE(v.layer(QStringLiteral("A-WALL-NEW")).isEmpty());
    EXPECT_FALSE(v.layer(QStringLiteral("A-DOOR")).isEmpty());
    EXPECT_FALSE(v.layer(QStringLiteral("DOOR")).isEmpty()); // LOCKED renamed
    EXPECT_TRUE(v.layer(QStringLiteral("DOOR"))[QStringLiteral("locked")].toBool());
}

// ---- text mode --------------------------------------------------------------

class ReplaceStrings : public ReplaceFixture {};

// The dialog in text mode on three text objects: no class controls, no
// character check, the strings replaced through their handles, and a string
// changed in the drawing after the dialog was filled left alone.
TEST_F(ReplaceStrings, ReplacesThroughHandles)
{
    app::Program &p = startSample();
    // The host refuses to change objects on a locked layer; this case is
    // about the replacement itself, so the text's layer is unlocked first.
    drawing().setLayerLocked(drawing().findLayer(QStringLiteral("LOCKED")), false);
    bool started = false;
    ui().onForm(QStringLiteral("frmReplaceLayerName"), [&](QWidget &w) {
        FrmReplaceLayerName &d = dialog(w);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("テキストオブジェクトの文字列を置換"));
        EXPECT_FALSE(d.CboItem[0]->isVisible());
        EXPECT_FALSE(d.LblItem->isVisible());
        EXPECT_FALSE(d.LblDelimiter3->isVisible());
        EXPECT_EQ(d.LblLayerBefore->text(), QStringLiteral("置換前の文字列リスト[4]"));
        harness::type(*d.TxtFindStr, QStringLiteral("T"));
        harness::type(*d.TxtReplace, QStringLiteral("*/"));  // accepted here
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"WALL", "LOCKED */EX*/", "*/I*/LE", "WALL"}));
        EXPECT_EQ(d.LblLayerAfter->text(), QStringLiteral("置換後の文字列リスト[4]"));
        harness::clickItem(*d.LstLayerAfter, 2);
        EXPECT_EQ(harness::selectedTexts(*d.LstLayerBefore), L({"TITLE"}));
        // Someone edits the title meanwhile.
        drawing().setEntityText(drawing().findEntity(QStringLiteral("111")), QStringLiteral("TITLE 2"));
        harness::click(*d.OKButton);
    });
    FrmReplaceLayerName form(p, &p.frmMain());
    started = form.pu_fun_bShow_String(L({"WALL", "LOCKED TEXT", "TITLE", "WALL"}),
                                       L({"104", "109", "111", "104"}));
    EXPECT_TRUE(started);
    EXPECT_TRUE(form.completed());
    const auto text = [&](const char *h) { return drawing().entityText(drawing().findEntity(QString::fromLatin1(h))); };
    EXPECT_EQ(text("109"), QStringLiteral("LOCKED */EX*/"));
    EXPECT_EQ(text("111"), QStringLiteral("TITLE 2"));
    EXPECT_EQ(text("104"), QStringLiteral("WALL"));
}

// Ticking the pattern box in text mode shows the pattern's results at once.
TEST_F(ReplaceStrings, PatternBoxRefreshesThePreview)
{
    app::Program &p = startSample();
    ui().onForm(QStringLiteral("frmReplaceLayerName"), [&](QWidget &w) {
        FrmReplaceLayerName &d = dialog(w);
        d.TxtFindStr->setText(QStringLiteral("L+"));
        d.TxtReplace->setText(QStringLiteral("-"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"WALL"}));
        harness::click(*d.ChkRegExp);
        EXPECT_EQ(d.TxtFindStr->text(), QStringLiteral("L+"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), L({"WA-"}));
        harness::click(*d.CancelButton);
    });
    FrmReplaceLayerName form(p, &p.frmMain());
    EXPECT_FALSE(form.pu_fun_bShow_String(L({"WALL"}), L({"104"})));
}

// ---- prefix ---------------------------------------------------------------------

class Prefix : public ReplaceFixture {
protected:
    // The input box answered, then the boxes `expect` sets up.
    void addPrefix(const QString &answer, const std::function<void()> &expect = {})
    {
        if (answer.isEmpty())
            ui().expectInputBox().text(kPrefixPrompt).title(platform::kAppTitle).cancel();
        else
            ui().expectInputBox().text(kPrefixPrompt).title(platform::kAppTitle).answer(answer);
        if (expect)
            expect();
        f().SSTab1->setCurrentIndex(1);
        harness::click(*f().CmdTool_HeadAdd);
    }
};

// The ON-list order decides: A merges into XA, then XA becomes XXA with
// A's objects.  "0" keeps its name, a blank is accepted, OFF-list layers
// stay as they are.
TEST_F(Prefix, OrderDecidesAndZeroStays)
{
    startSample({{QStringLiteral("A-WALL-NEW"), QStringLiteral("XA-DOOR")}});
    watchSplash();
    addPrefix(QStringLiteral("X"), [&] { ui().expectMsgBox(kPrefixDone, vbOKOnly + vbInformation, vbOK); });
    EXPECT_EQ(layersOf({"100", "111", "102", "106"}), L({"XXA-DOOR", "XXA-DOOR", "XXA-DOOR", "XXA-DOOR"}));
    EXPECT_FALSE(layerNames().contains(QStringLiteral("A-DOOR")));
    EXPECT_FALSE(layerNames().contains(QStringLiteral("XA-DOOR")));
    EXPECT_TRUE(layerNames().contains(QStringLiteral("0")));
    EXPECT_TRUE(layerNames().contains(QStringLiteral("HIDDEN"))); // OFF list
    EXPECT_TRUE(on().contains(QStringLiteral("XBlockOnly")));
    EXPECT_TRUE(splashTexts().contains(QStringLiteral("接頭文字追加中．．．")));
    EXPECT_FALSE(program().frmSplash().isLoaded());

    addPrefix(QStringLiteral("新 "), [&] { ui().expectMsgBox(kPrefixDone, vbOKOnly + vbInformation, vbOK); });
    EXPECT_TRUE(layerNames().contains(QStringLiteral("新 XXA-DOOR")));
}

TEST_F(Prefix, CancelInvalidAndEmptyList)
{
    start({{"0"}, {"A"}, {"B", false}});
    addPrefix(QString()); // Cancel: nothing, no box
    addPrefix(QStringLiteral("X|"), [&] { ui().expectMsgBox(kInvalidChars, vbOKOnly + vbCritical, vbOK); });
    EXPECT_EQ(layerNames(), L({"0", "A", "B"}));

    harness::click(*f().CmdMoveOFF_ALL);
    addPrefix(QStringLiteral("X"), [&] { ui().expectMsgBox(kPrefixDone, vbOKOnly + vbInformation, vbOK); });
    EXPECT_EQ(layerNames(), L({"0", "A", "B"}));
}

// The merge of A into XA is refused because A is current: the error box,
// 1 -> X1 stays, no completion message, no splash.
TEST_F(Prefix, MergeRefusedForTheCurrentLayer)
{
    start({{"0"}, {"1"}, {"A"}, {"B"}, {"XA"}});
    drawing().setCurrentLayer(layerId(QStringLiteral("A")));
    addPrefix(QStringLiteral("X"), [&] {
        ui().expectMsgBox(errorText(QStringLiteral("CmdTool_HeadAdd_Click"), acad::err::LockedOrInUse,
                                    QStringLiteral("Object is referenced")),
                          vbOKOnly + vbCritical, vbOK);
    });
    EXPECT_EQ(layerNames(), L({"0", "X1", "A", "B", "XA"}));
    EXPECT_FALSE(program().frmSplash().isLoaded());
    EXPECT_EQ(on(), L({"0", "A", "B", "X1", "XA"}));
}

} // namespace
