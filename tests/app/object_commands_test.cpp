// The tools page's object commands: ByLayer conversion and object move with
// their questions, status notes, completion messages, the target-layer
// dialog, the removal of "cSet" and the tools page in every outcome, and the
// errors of objects on locked layers and of layers that do not exist.
#include "objects_fixture.h"
#include "../host/dxf_test_util.h"

#include "tools/frm_get_layer.h"
#include "util/splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>

using namespace platform;

namespace {

const QString kByLayerSentence = QStringLiteral("これらオブジェクトの色と線種をByLayerに変換します。");
const QString kMoveSentence = QStringLiteral("これらオブジェクトを次の画面で指定する画層へ移動します。");
const QString kByLayerDone = QStringLiteral("オブジェクトのByLayer変換が完了しました。");
const QString kMoveDone = QStringLiteral("オブジェクトの画層移動が完了しました。");

QString plainQuestion(int count, const QString &sentence)
{
    return QStringLiteral("選択されたｵﾌﾞｼﾞｪｸﾄの数は、%1 個です。\r\n\r\n").arg(count) + sentence +
           QStringLiteral("\r\nよろしいですか？");
}

class ObjectCommands : public objectstest::ObjectsFixture {
protected:
    // Runs a command with the selection answered by OK; the user looks at
    // another page meanwhile, so the command must switch back to the tools.
    void run(QPushButton *button, const std::function<void(QWidget &)> &setup = {})
    {
        answerSelection([this, setup](QWidget &w) {
            f().SSTab1->setCurrentIndex(2);
            if (setup)
                setup(w);
        });
        f().SSTab1->setCurrentIndex(1);
        harness::click(*button);
    }
    void expectQuestion(int count, const QString &sentence, int answer)
    {
        ui().expectMsgBox(plainQuestion(count, sentence), vbOKCancel + vbQuestion, answer);
    }
    // The splash text at the moment the completion message is shown, and
    // whether it was up then.
    void expectDone(const QString &text)
    {
        ui().expectMsgBox(text, vbOKOnly + vbInformation, vbOK).then([this] {
            splashUpAtEnd = program().frmSplash().isLoaded();
        });
    }
    void recordSplash()
    {
        ui().onDoEvents([this] {
            if (program().frmSplash().isLoaded())
                splashTexts << program().frmSplash().form()->LblMsg->text();
        });
    }
    void chooseLayer(const QString &name, bool typed = false)
    {
        ui().onForm(QStringLiteral("frmGetLayer"), [name, typed](QWidget &w) {
            auto *cbo = harness::findAs<QComboBox>(w, QStringLiteral("CboLayer"));
            if (typed)
                harness::type(*cbo, name);
            else
                harness::choose(*cbo, name);
            harness::click(w, QStringLiteral("OKButton"));
        });
    }
    void expectFinished()
    {
        EXPECT_TRUE(selectionSetNames().isEmpty());
        EXPECT_EQ(f().SSTab1->currentIndex(), 1);
        EXPECT_FALSE(program().frmSplash().isLoaded());
    }

    QStringList splashTexts;
    bool splashUpAtEnd = true;
};

TEST_F(ObjectCommands, ByLayerConvertsColourAndLinetype)
{
    start({QStringLiteral("A-WALL-NEW"), QStringLiteral("A-DOOR"), QStringLiteral("HIDDEN")});
    recordSplash();
    expectQuestion(8, kByLayerSentence, vbOK);
    expectDone(kByLayerDone);
    run(f().CmdTool_ByLayer);
    for (const char *h : {"100", "101", "102", "103", "104", "105", "106", "108"}) {
        EXPECT_EQ(colorOf(h), 256) << h;
        EXPECT_EQ(linetypeOf(h), QStringLiteral("BYLAYER")) << h;
    }
    EXPECT_EQ(colorOf("109"), 0); // on a layer of the OFF list
    EXPECT_FALSE(splashUpAtEnd);
    EXPECT_TRUE(splashTexts.contains(util::splash::kConvertingByLayer));
    expectFinished();
    // The selection dialog was told what it is for.
    EXPECT_EQ(ui().formsShown(), QStringList{QStringLiteral("frmGetAcadSelectionSet")});
}

TEST_F(ObjectCommands, FilterLinesQuoteTheAttributeCombos)
{
    start({QStringLiteral("A-WALL-NEW")});
    ui().expectMsgBox(QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ色：(指定しない)\r\nｵﾌﾞｼﾞｪｸﾄ線種：(指定しない)\r\n"
                                     "に従って選択されたｵﾌﾞｼﾞｪｸﾄの数は、3 個です。\r\n\r\n") +
                          kMoveSentence + QStringLiteral("\r\nよろしいですか？"),
                      vbOKCancel + vbQuestion, vbCancel);
    run(f().CmdTool_Move, [](QWidget &w) { harness::click(w, QStringLiteral("ChkFilter")); });
    EXPECT_EQ(layerOf("100"), QStringLiteral("A-WALL-NEW"));
    expectFinished();

    harness::choose(*f().CboTab0[0], QStringLiteral("青(5:acBlue)"));
    harness::choose(*f().CboTab0[1], QStringLiteral("ByLayer"));
    ui().expectMsgBox(QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ色：青(5:acBlue)\r\nｵﾌﾞｼﾞｪｸﾄ線種：ByLayer\r\n"
                                     "に従って選択されたｵﾌﾞｼﾞｪｸﾄの数は、1 個です。\r\n\r\n") +
                          kByLayerSentence + QStringLiteral("\r\nよろしいですか？"),
                      vbOKCancel + vbQuestion, vbCancel);
    run(f().CmdTool_ByLayer, [](QWidget &w) { harness::click(w, QStringLiteral("ChkFilter")); });
    EXPECT_EQ(colorOf("101"), 5);
    expectFinished();
}

// Cancel in the selection dialog or at the question changes nothing; the
// set goes and the tools page is shown.
TEST_F(ObjectCommands, CancelChangesNothing)
{
    start({QStringLiteral("A-WALL-NEW")});
    const quint64 generation = openDrawing().generation();
    ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), [this](QWidget &w) {
        f().SSTab1->setCurrentIndex(2);
        harness::click(w, QStringLiteral("CancelButton"));
    });
    f().SSTab1->setCurrentIndex(1);
    harness::click(*f().CmdTool_ByLayer);
    expectFinished();

    expectQuestion(3, kByLayerSentence, vbCancel);
    run(f().CmdTool_ByLayer);
    expectFinished();

    expectQuestion(3, kMoveSentence, vbOK);
    ui().onForm(QStringLiteral("frmGetLayer"),
                [](QWidget &w) { harness::pressKey(w, Qt::Key_Escape); });
    run(f().CmdTool_Move);
    expectFinished();

    EXPECT_EQ(colorOf("101"), 5);
    EXPECT_EQ(layerOf("100"), QStringLiteral("A-WALL-NEW"));
    EXPECT_EQ(openDrawing().generation(), generation);
}

// An empty selection: the question with 0, then no change but the drawing
// is regenerated and the completion shown.
TEST_F(ObjectCommands, EmptySelectionStillCompletes)
{
    start({});
    quint64 generation = openDrawing().generation();
    expectQuestion(0, kByLayerSentence, vbOK);
    expectDone(kByLayerDone);
    run(f().CmdTool_ByLayer);
    EXPECT_GT(openDrawing().generation(), generation);
    expectFinished();

    generation = openDrawing().generation();
    expectQuestion(0, kMoveSentence, vbOK);
    chooseLayer(QStringLiteral("A-DOOR"));
    expectDone(kMoveDone);
    run(f().CmdTool_Move);
    EXPECT_GT(openDrawing().generation(), generation);
    expectFinished();
}

TEST_F(ObjectCommands, MoveToTheChosenLayer)
{
    start({QStringLiteral("A-WALL-NEW"), QStringLiteral("LOCKED")}, [](host::Drawing &d) {
        d.setLayerLocked(d.findLayer(QStringLiteral("LOCKED")), false);
    });
    recordSplash();
    expectQuestion(4, kMoveSentence, vbOK);
    ui().onForm(QStringLiteral("frmGetLayer"), [this](QWidget &w) {
        auto &d = dynamic_cast<tools::FrmGetLayer &>(w);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("移動先の画層を指定してください"));
        // The layers of the snapshot in table order, the first one chosen.
        QStringList names;
        for (const app::typLayerState &s : program().gLayersState)
            names << s.Name;
        EXPECT_EQ(harness::itemTexts(*d.CboLayer), names);
        EXPECT_EQ(names.first(), QStringLiteral("0"));
        EXPECT_EQ(d.CboLayer->currentText(), QStringLiteral("0"));
        harness::choose(*d.CboLayer, QStringLiteral("EMPTY"));
        harness::click(*d.OKButton);
    });
    expectDone(kMoveDone);
    run(f().CmdTool_Move);
    for (const char *h : {"100", "101", "104", "109"})
        EXPECT_EQ(layerOf(h), QStringLiteral("EMPTY")) << h;
    EXPECT_EQ(layerOf("111"), QStringLiteral("A-WALL-NEW")); // paper space
    EXPECT_EQ(layerOf("102"), QStringLiteral("A-DOOR"));
    EXPECT_TRUE(splashTexts.contains(util::splash::kMoving));
    EXPECT_FALSE(splashUpAtEnd);
    EXPECT_EQ(drawing().layerEntities(drawing().findLayer(QStringLiteral("EMPTY"))).size(), 4u);
    expectFinished();
}

// Moving to the layer the objects are on, typed in another letter case.
TEST_F(ObjectCommands, MoveToTheSameLayer)
{
    start({QStringLiteral("A-DOOR")});
    expectQuestion(4, kMoveSentence, vbOK);
    chooseLayer(QStringLiteral("a-door"), true);
    expectDone(kMoveDone);
    run(f().CmdTool_Move);
    for (const char *h : {"102", "103", "105", "106"})
        EXPECT_EQ(layerOf(h), QStringLiteral("A-DOOR")) << h;
    expectFinished();
}

struct FailCase {
    const char *label;
    bool move;              // the move, else the ByLayer conversion
    const char *target;     // typed in the target-layer dialog
    long number;
    const char *description;
    bool goneMeanwhile = false; // the target renamed in the host while the dialog is open
};

class ObjectCommandErrors : public ObjectCommands, public ::testing::WithParamInterface<FailCase> {};

// The error box names the command; the objects changed before the error
// keep their change, no completion follows, the status note goes and the
// set is left to the next selection.
TEST_P(ObjectCommandErrors, StopsAtTheFailingObject)
{
    const FailCase &c = GetParam();
    // The ON list in its order: A-DOOR (4 objects), then LOCKED (109 on a
    // locked layer).
    start({QStringLiteral("A-DOOR"), QStringLiteral("LOCKED")});
    const QString proc = c.move ? QStringLiteral("CmdTool_Move_Click") : QStringLiteral("CmdTool_ByLayer_Click");
    expectQuestion(5, c.move ? kMoveSentence : kByLayerSentence, vbOK);
    if (c.move && c.goneMeanwhile) {
        const QString target = QString::fromUtf8(c.target);
        ui().onForm(QStringLiteral("frmGetLayer"), [this, target](QWidget &w) {
            harness::choose(*harness::findAs<QComboBox>(w, QStringLiteral("CboLayer")), target);
            program().gAcadDoc->Layers()->Item(target)->setName(QStringLiteral("RENAMED-MEANWHILE"));
            harness::click(w, QStringLiteral("OKButton"));
        });
    } else if (c.move) {
        chooseLayer(QString::fromUtf8(c.target), true);
    }
    ui().expectMsgBox(objectstest::errorText(proc, c.number, QString::fromUtf8(c.description)),
                      vbOKOnly + vbCritical, vbOK);
    run(c.move ? f().CmdTool_Move : f().CmdTool_ByLayer);

    EXPECT_FALSE(program().frmSplash().isLoaded());
    EXPECT_FALSE(program().hasEnded());
    EXPECT_EQ(selectionSetNames(), QStringList{QStringLiteral("cSet")});
    EXPECT_EQ(layerOf("109"), QStringLiteral("LOCKED"));
    EXPECT_EQ(colorOf("109"), 0);
    const bool lockedFailure = c.number == acad::err::OnLockedLayer;
    if (c.move)
        EXPECT_EQ(layerOf("106"), lockedFailure ? QStringLiteral("0") : QStringLiteral("A-DOOR"));
    else
        EXPECT_EQ(colorOf("106"), 256);
}

INSTANTIATE_TEST_SUITE_P(
    ObjectCommands, ObjectCommandErrors,
    ::testing::Values(
        FailCase{"ByLayerOnLockedLayer", false, "", acad::err::OnLockedLayer, "On locked layer"},
        FailCase{"MoveOffLockedLayer", true, "0", acad::err::OnLockedLayer, "On locked layer"},
        FailCase{"MoveToLayerGoneSinceTheSnapshot", true, "EMPTY", acad::err::KeyNotFound, "Key not found",
                 true}),
    [](const ::testing::TestParamInfo<FailCase> &i) { return std::string(i.param.label); });

// A name typed in the target-layer dialog is taken when it names a layer
// of the list, as typed or in the one layer's own letter case; anything
// else is refused in the dialog, which stays open, before any object moves.
TEST_F(ObjectCommands, TypedTargetNamesAreCheckedInTheDialog)
{
    struct Case {
        const char *typed;
        const char *refusal; // null: taken
        const char *movedTo;
    };
    const Case cases[] = {
        {"EMPTY", nullptr, "EMPTY"},
        {"empty", nullptr, "EMPTY"},
        {"NO-SUCH-LAYER", "画層「NO-SUCH-LAYER」は図面にありません。\r\n一覧から選んでください。", nullptr},
        {"", "移動先の画層を選んでください。", nullptr},
    };
    start({QStringLiteral("A-DOOR")});
    QString current = QStringLiteral("A-DOOR"); // where the four objects are
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        bool stayedOpen = false;
        ui().onForm(QStringLiteral("frmGetLayer"), [&, typed](QWidget &w) {
            auto *cbo = harness::findAs<QComboBox>(w, QStringLiteral("CboLayer"));
            harness::type(*cbo, typed);
            harness::click(w, QStringLiteral("OKButton"));
            stayedOpen = w.isVisible();
            if (stayedOpen)
                harness::click(w, QStringLiteral("CancelButton"));
        });
        expectQuestion(4, kMoveSentence, vbOK);
        if (c.refusal)
            ui().expectMsgBox(QString::fromUtf8(c.refusal), vbOKOnly + vbExclamation, vbOK);
        else
            ui().expectMsgBox(kMoveDone, vbOKOnly + vbInformation, vbOK);
        run(f().CmdTool_Move);
        EXPECT_EQ(stayedOpen, c.refusal != nullptr) << c.typed;
        if (c.movedTo) {
            current = QString::fromUtf8(c.movedTo);
            setOnList({current});
        }
        EXPECT_EQ(layerOf("102"), current) << c.typed;
    }
}

// Both commands' changes read back by an independent reader: ByLayer clears
// the true colour as well.
TEST_F(ObjectCommands, SavedDrawingReadByEzdxf)
{
    if (!dxftest::haveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed";
    start({QStringLiteral("A-WALL-NEW"), QStringLiteral("HIDDEN")});
    expectQuestion(4, kByLayerSentence, vbOK);
    expectDone(kByLayerDone);
    run(f().CmdTool_ByLayer);
    setOnList({QStringLiteral("A-DOOR")});
    expectQuestion(4, kMoveSentence, vbOK);
    chooseLayer(QStringLiteral("EMPTY"));
    expectDone(kMoveDone);
    run(f().CmdTool_Move);

    const QString path = tempPath(QStringLiteral("saved/objects.dxf"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    openDrawing().saveAs(path);
    QString failure;
    const auto objects = objectstest::ezdxfObjects(path, &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const char *h : {"100", "101", "104", "108"}) {
        const objectstest::EzdxfObject &o = objects.at(QLatin1String(h));
        EXPECT_EQ(o.color, 256) << h;
        EXPECT_EQ(o.linetype.toUpper(), QStringLiteral("BYLAYER")) << h;
        EXPECT_FALSE(o.trueColor) << h;
    }
    for (const char *h : {"102", "103", "105", "106"})
        EXPECT_EQ(objects.at(QLatin1String(h)).layer, QStringLiteral("EMPTY")) << h;
    EXPECT_EQ(objects.at(QStringLiteral("106")).color, 1); // moved, not converted
    EXPECT_EQ(objects.at(QStringLiteral("109")).layer, QStringLiteral("LOCKED"));
    EXPECT_EQ(objects.at(QStringLiteral("109")).color, 0);
}

} // namespace

namespace {

// Every control of a dialog lies inside it; with LAMORIA_SCREENSHOT_DIR set
// the dialog is saved there as a picture to look at.
void checkLayout(QWidget &w, const char *file)
{
    QApplication::processEvents();
    const QRect inside(QPoint(0, 0), w.size());
    for (QWidget *child : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(inside.contains(child->geometry())) << child->objectName().toStdString();
    const QString dir = qEnvironmentVariable("LAMORIA_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(harness::saveScreenshot(w, dir + QLatin1Char('/') + QLatin1String(file)));
    }
}

TEST_F(ObjectCommands, DialogsHoldTheirControls)
{
    start({QStringLiteral("A-WALL-NEW")});
    ui().onForm(QStringLiteral("frmGetAcadSelectionSet"), [](QWidget &w) {
        checkLayout(w, "frmGetAcadSelectionSet.png");
        harness::click(w, QStringLiteral("OKButton"));
    });
    expectQuestion(3, kMoveSentence, vbOK);
    ui().onForm(QStringLiteral("frmGetLayer"), [](QWidget &w) {
        checkLayout(w, "frmGetLayer.png");
        harness::click(w, QStringLiteral("CancelButton"));
    });
    f().SSTab1->setCurrentIndex(1);
    harness::click(*f().CmdTool_Move);
}

} // namespace
