// "文字列置換...": the texts come from the object selection dialog (type fixed
// to Text), the count is confirmed, the replace dialog shows their strings
// and replaces them through their handles.  Checked through the host's
// drawing and once through a saved file read by ezdxf.
#include "objects_fixture.h"
#include "../host/dxf_test_util.h"

#include "tools/frm_replace_layer_name.h"
#include "util/splash.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace platform;

namespace {

using tools::FrmReplaceLayerName;

const QString kSentence = QStringLiteral("これら文字列を次に表示される画面にて置換処理を行います。");
const QString kDone = QStringLiteral("文字列の置換処理が完了しました。");
const QString kNothingChosen = QStringLiteral("置換する文字列が選択されていません。");

QString question(int count, bool filtered)
{
    const QString head = filtered ? QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ色：(指定しない)\r\nｵﾌﾞｼﾞｪｸﾄ線種：(指定しない)\r\n"
                                                   "に従って選択された文字列の数は、")
                                  : QStringLiteral("選択された文字列の数は、");
    return head + QString::number(count) + QStringLiteral(" 個です。\r\n\r\n") + kSentence +
           QStringLiteral("\r\nよろしいですか？");
}

class ReplaceStringCommand : public objectstest::ObjectsFixture {
protected:
    // The model-space texts 104 "WALL" (A-WALL-NEW) and 109 "LOCKED TEXT"
    // (LOCKED, unlocked unless `keepLocked`) in the ON list; the paper-space
    // text 111 "TITLE" is never collected.
    app::Program &startTexts(bool keepLocked = false)
    {
        return start({QStringLiteral("A-WALL-NEW"), QStringLiteral("LOCKED")}, [keepLocked](host::Drawing &d) {
            if (!keepLocked)
                d.setLayerLocked(d.findLayer(QStringLiteral("LOCKED")), false);
        });
    }

    // Runs the command with the selection dialog answered by OK (after
    // `setup`); the user looks at another page meanwhile.
    void run(const std::function<void(QWidget &)> &setup = {})
    {
        answerSelection([this, setup](QWidget &w) {
            f().SSTab1->setCurrentIndex(2);
            if (setup)
                setup(w);
        });
        f().SSTab1->setCurrentIndex(1);
        harness::click(*f().CmdTool_ReplaceString);
    }

    // The replace dialog: find and replacement typed, then `finish` (OK by
    // default).
    void replaceWith(const QString &find, const QString &replacement,
                     const std::function<void(FrmReplaceLayerName &)> &finish = {})
    {
        ui().onForm(QStringLiteral("frmReplaceLayerName"), [=](QWidget &w) {
            auto &d = static_cast<FrmReplaceLayerName &>(w);
            harness::type(*d.TxtFindStr, find);
            harness::type(*d.TxtReplace, replacement);
            if (finish)
                finish(d);
            else
                harness::click(*d.OKButton);
        });
    }

    QString textOf(const char *handle) { return drawing().entityText(entity(handle)); }

    void expectFinished()
    {
        EXPECT_TRUE(selectionSetNames().isEmpty());
        EXPECT_EQ(f().SSTab1->currentIndex(), 1);
        EXPECT_FALSE(program().frmSplash().isLoaded());
        EXPECT_FALSE(program().hasEnded());
    }
};

// The texts of the ON-list layers in model space are offered in collection
// order; a string someone changed in the drawing after the dialog was filled
// stays as it is now.
TEST_F(ReplaceStringCommand, ReplacesTheChosenTexts)
{
    startTexts();
    QStringList splashTexts;
    ui().onDoEvents([&] {
        if (program().frmSplash().isLoaded())
            splashTexts << program().frmSplash().form()->LblMsg->text();
    });
    ui().expectMsgBox(question(2, false), vbOKCancel + vbQuestion, vbOK);
    replaceWith(QStringLiteral("L"), QStringLiteral("1"), [this](FrmReplaceLayerName &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("テキストオブジェクトの文字列を置換"));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerBefore), (QStringList{QStringLiteral("WALL"), QStringLiteral("LOCKED TEXT")}));
        EXPECT_EQ(harness::itemTexts(*d.LstLayerAfter), (QStringList{QStringLiteral("WA11"), QStringLiteral("1OCKED TEXT")}));
        drawing().setEntityText(entity("109"), QStringLiteral("LOCKED TEXT 2"));
        harness::click(*d.OKButton);
    });
    bool splashUpAtEnd = true;
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK).then([&] {
        splashUpAtEnd = program().frmSplash().isLoaded();
    });
    run([](QWidget &w) {
        EXPECT_TRUE(harness::findAs<QLabel>(w, QStringLiteral("Label1"))->text().startsWith(
            QStringLiteral("文字列置換するテキストの\r\n")));
        auto *type = harness::findAs<QComboBox>(w, QStringLiteral("CboFigType"));
        EXPECT_EQ(type->currentText(), QStringLiteral("Text"));
        EXPECT_FALSE(type->isEnabled());
    });
    EXPECT_EQ(textOf("104"), QStringLiteral("WA11"));
    EXPECT_EQ(textOf("109"), QStringLiteral("LOCKED TEXT 2"));
    EXPECT_EQ(textOf("111"), QStringLiteral("TITLE"));
    EXPECT_FALSE(splashUpAtEnd);
    EXPECT_TRUE(splashTexts.contains(QStringLiteral("文字列を置換中．．．")));
    EXPECT_EQ(ui().formsShown(),
              (QStringList{QStringLiteral("frmGetAcadSelectionSet"), QStringLiteral("frmReplaceLayerName")}));
    expectFinished();
}

struct CancelCase {
    const char *label;
    int stage; // 0 the selection dialog, 1 the question, 2 the replace dialog
};

class ReplaceStringCancel : public ReplaceStringCommand, public ::testing::WithParamInterface<CancelCase> {};

// Cancel at any point changes nothing and shows no completion; the set goes
// and the tools page is shown.
TEST_P(ReplaceStringCancel, ChangesNothing)
{
    const int stage = GetParam().stage;
    startTexts();
    const quint64 generation = openDrawing().generation();
    if (stage == 0) {
        ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), [this](QWidget &w) {
            f().SSTab1->setCurrentIndex(2);
            harness::click(w, QStringLiteral("CancelButton"));
        });
        f().SSTab1->setCurrentIndex(1);
        harness::click(*f().CmdTool_ReplaceString);
    } else {
        ui().expectMsgBox(question(2, false), vbOKCancel + vbQuestion, stage == 1 ? vbCancel : vbOK);
        if (stage == 2)
            replaceWith(QStringLiteral("L"), QStringLiteral("1"),
                        [](FrmReplaceLayerName &d) { harness::pressKey(d, Qt::Key_Escape); });
        run();
    }
    EXPECT_EQ(textOf("104"), QStringLiteral("WALL"));
    EXPECT_EQ(textOf("109"), QStringLiteral("LOCKED TEXT"));
    EXPECT_EQ(openDrawing().generation(), generation);
    expectFinished();
}

INSTANTIATE_TEST_SUITE_P(ReplaceStringCommand, ReplaceStringCancel,
                         ::testing::Values(CancelCase{"InTheSelectionDialog", 0},
                                           CancelCase{"AtTheQuestion", 1},
                                           CancelCase{"InTheReplaceDialog", 2}),
                         [](const ::testing::TestParamInfo<CancelCase> &i) { return std::string(i.param.label); });

// A selection without texts (objects of other types only, or nothing at all)
// says so instead of asking about zero strings and opening an empty dialog.
TEST_F(ReplaceStringCommand, NoTextsChosen)
{
    start({QStringLiteral("A-DOOR")});
    ui().expectMsgBox(kNothingChosen, vbOKOnly + vbExclamation, vbOK);
    run();
    expectFinished();
    setOnList({});
    ui().expectMsgBox(kNothingChosen, vbOKOnly + vbExclamation, vbOK);
    run();
    expectFinished();
    EXPECT_EQ(ui().formsShown(),
              (QStringList{QStringLiteral("frmGetAcadSelectionSet"), QStringLiteral("frmGetAcadSelectionSet")}));
}

// The drawing refuses the text on the locked layer: the error box, the
// string replaced before it stays, no completion message, no splash, the
// set goes.
TEST_F(ReplaceStringCommand, StopsAtALockedText)
{
    startTexts(true);
    ui().expectMsgBox(question(2, false), vbOKCancel + vbQuestion, vbOK);
    replaceWith(QStringLiteral("L"), QStringLiteral("1"));
    ui().expectMsgBox(objectstest::errorText(QStringLiteral("pr_subReplaceStringExcute"), acad::err::OnLockedLayer,
                                             QStringLiteral("On locked layer")),
                      vbOKOnly + vbCritical, vbOK);
    run();
    EXPECT_EQ(textOf("104"), QStringLiteral("WA11"));
    EXPECT_EQ(textOf("109"), QStringLiteral("LOCKED TEXT"));
    expectFinished();
}

// With the attribute filter ticked the question quotes the attribute page;
// the saved drawing read by an independent reader: no audit errors, every
// object still there, the strings replaced where they differ.
TEST_F(ReplaceStringCommand, SavedDrawingReadByEzdxf)
{
    if (!dxftest::haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    startTexts();
    const QString before = tempPath(QStringLiteral("saved/before.dxf"));
    QDir().mkpath(QFileInfo(before).absolutePath());
    openDrawing().saveAs(before);
    QString failure;
    const auto objects0 = objectstest::ezdxfObjects(before, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    ui().expectMsgBox(question(2, true), vbOKCancel + vbQuestion, vbOK);
    replaceWith(QStringLiteral("E"), QStringLiteral("3"));
    ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    run([](QWidget &w) { harness::click(w, QStringLiteral("ChkFilter")); });

    const QString path = tempPath(QStringLiteral("saved/strings.dxf"));
    openDrawing().saveAs(path);
    const auto objects = objectstest::ezdxfObjects(path, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(objects.size(), objects0.size());
    EXPECT_EQ(objects.at(QStringLiteral("104")).text, QStringLiteral("WALL"));
    EXPECT_EQ(objects.at(QStringLiteral("109")).text, QStringLiteral("LOCK3D T3XT"));
    EXPECT_EQ(objects.at(QStringLiteral("111")).text, QStringLiteral("TITLE"));
    EXPECT_EQ(objects.at(QStringLiteral("109")).layer, QStringLiteral("LOCKED"));
}

} // namespace
