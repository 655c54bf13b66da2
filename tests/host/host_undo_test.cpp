// Undo and redo in the host: undo marks of an automation client, the Edit
// menu and its shortcuts, U, UNDO and REDO on the command line, a command or
// a script as one step, and the history across save and close.
#include "host_test_support.h"

#include "host/automation.h"
#include "host/commands/command_line.h"
#include "host/open_drawing.h"
#include "host/translations.h"
#include "host/ui/host_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>

using namespace hosttest;

namespace {

class HostUndo : public HostFixture {
protected:
    bool withWindows() const override { return true; }
    // The base set-up runs first so that `registry` and the dialogs exist. The host is started on
    // the test drawing before the connector is asked for the application, so `ActiveDocument()`
    // has a drawing to hand back.
    void SetUp() override
    {
        HostFixture::SetUp();
        hostPtr = startOnTestDrawing();
        app = host::HostConnector(*registry).GetObject();
        doc = app->ActiveDocument();
    }
    host::CommandLine &cl() { return hostPtr->commandLine(); }
    host::Drawing &drawing() { return hostPtr->activeDrawing()->drawing(); }
    QByteArray bytes() { return drawing().toBytes(); }
    // `QList::value` turns an empty history's index of -1 into an empty string instead of failing.
    QString lastLine() { return cl().history().value(cl().history().size() - 1); }
    // A missing action is recorded as a test failure, and null is handed back to the caller.
    QAction *action(const char *name)
    {
        auto *a = hostPtr->window()->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // The Edit menu as the user opens it: the items name the steps.
    QStringList editMenu()
    {
        auto *menu = hostPtr->window()->findChild<QMenu *>(QStringLiteral("EditMenu"));
        EXPECT_NE(menu, nullptr);
        // Emitting `aboutToShow` runs whatever the window ties to the menu's opening, as when a
        // user opens it. Only then are the texts and enabled states read, and `aboutToHide` closes
        // the pair.
        emit menu->aboutToShow();
        QStringList out;
        for (const char *n : {"UndoAction", "RedoAction"}) {
            QAction *a = action(n);
            // A disabled item gets " [off]" appended, so a greyed-out Undo reads "元に戻す [off]".
            out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [off]"));
        }
        emit menu->aboutToHide();
        return out;
    }
    // The menu in the Japanese the users see.
    host::Translations ja{QLocale(QLocale::Japanese, QLocale::Japan)};
    std::shared_ptr<host::Host> hostPtr;
    acad::ApplicationPtr app;
    acad::DocumentPtr doc;
};

TEST_F(HostUndo, MarkedCallsAreOneStepUndoneFromTheEditMenu)
{
    const QByteArray before = bytes();
    EXPECT_EQ(editMenu(), (QStringList{"元に戻す [off]", "やり直し [off]"}));
    {
        // Every call made while the mark lives, up to the closing brace, becomes a single undo
        // step named by this text. The menu then shows that name after "元に戻す: ".
        const acad::UndoMark mark(doc, QStringLiteral("図面に反映 (表示)"));
        auto layers = doc->Layers();
        layers->Item(QStringLiteral("A-DOOR"))->setLayerOn(false);
        layers->Item(QStringLiteral("A-WALL-NEW"))->setColor(5);
        doc->setActiveLayer(layers->Add(QStringLiteral("NEW")));
        doc->HandleToObject(QStringLiteral("100"))->setLayer(QStringLiteral("NEW"));
    }
    const QByteArray after = bytes();
    EXPECT_EQ(editMenu(), (QStringList{"元に戻す: 図面に反映 (表示)", "やり直し [off]"}));
    // No undo or redo has run yet. Each trigger below raises the count by one: 1 after Undo, 2
    // after Redo.
    EXPECT_EQ(doc->UndoRedoCount(), 0);

    EXPECT_EQ(action("UndoAction")->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(action("RedoAction")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    // The open drawing's generation must rise on undo, which is how the test sees that the view
    // was told.
    const quint64 generation = hostPtr->activeDrawing()->generation();
    action("UndoAction")->trigger();
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(doc->ActiveLayer()->Name(), QStringLiteral("0"));
    EXPECT_GT(hostPtr->activeDrawing()->generation(), generation) << "the view is told";
    EXPECT_EQ(doc->UndoRedoCount(), 1);
    EXPECT_EQ(editMenu(), (QStringList{"元に戻す [off]", "やり直し: 図面に反映 (表示)"}));

    action("RedoAction")->trigger();
    EXPECT_EQ(bytes(), after);
    EXPECT_EQ(doc->ActiveLayer()->Name(), QStringLiteral("NEW"));
    EXPECT_EQ(doc->UndoRedoCount(), 2);
}

TEST_F(HostUndo, CommandLineUndoRedoAndEachCommandAsOneStep)
{
    const QByteArray b0 = bytes();
    // One -LAYER command with several changes is one step.
    cl().typeText(QStringLiteral("-LAYER\rOFF\rA-DOOR\rLO\rEMPTY\rN\rX1,X2\r\r"));
    ASSERT_FALSE(cl().commandActive());
    const QByteArray b1 = bytes();
    ASSERT_NE(b1, b0);
    // A single automation call outside any command or mark is a step of its own, so the first U
    // takes back only it.
    doc->Layers()->Item(QStringLiteral("HIDDEN"))->setLayerOn(true); // a call of its own
    const QByteArray b2 = bytes();

    cl().typeText(QStringLiteral("U\r"));
    EXPECT_EQ(bytes(), b1);
    cl().typeText(QStringLiteral("U\r"));
    // The history's last line names the command being undone.
    EXPECT_EQ(lastLine(), QStringLiteral("-LAYER"));
    EXPECT_EQ(bytes(), b0);
    cl().typeText(QStringLiteral("U\r"));
    // With nothing left to undo, U reports that everything is undone and leaves the drawing as it
    // is.
    EXPECT_EQ(lastLine(), QStringLiteral("すべて元に戻しました"));
    cl().typeText(QStringLiteral("REDO\r"));
    EXPECT_EQ(bytes(), b1);
    cl().typeText(QStringLiteral("REDO\r"));
    EXPECT_EQ(bytes(), b2);
    cl().typeText(QStringLiteral("REDO\r"));
    EXPECT_EQ(lastLine(), QStringLiteral("やり直す操作がありません"));

    // UNDO asks how many; a bad count is asked again.
    cl().typeText(QStringLiteral("UNDO\r"));
    EXPECT_TRUE(cl().commandActive());
    cl().typeText(QStringLiteral("x\r"));
    EXPECT_EQ(lastLine(), QStringLiteral("正の整数を入力してください。"));
    // Asking for 5 steps when only 2 are left undoes both and reports the same message as U.
    cl().typeText(QStringLiteral("5\r"));
    EXPECT_FALSE(cl().commandActive());
    EXPECT_EQ(bytes(), b0);
    EXPECT_EQ(lastLine(), QStringLiteral("すべて元に戻しました"));
    // Six fits the steps actually moved: two by U, two by REDO and two by UNDO 5. The calls that
    // had nothing to do add none.
    EXPECT_EQ(doc->UndoRedoCount(), 6);

    // A command cancelled with Esc keeps what it did as one step.
    cl().typeText(QStringLiteral("-LAYER\rOFF\rA-DOOR\r"));
    ASSERT_TRUE(cl().commandActive());
    // Esc ends the command midway, yet the layer it turned off stays off and is undone by one U.
    cl().escape();
    ASSERT_NE(bytes(), b0);
    cl().typeText(QStringLiteral("U\r"));
    EXPECT_EQ(bytes(), b0);
}

TEST_F(HostUndo, AScriptIsOneStep)
{
    const QByteArray before = bytes();
    // Each empty line ends one -LAYER. CR LF line ends are used here.
    const QString script = writeFile(QStringLiteral("s.scr"),
                                     "-LAYER\r\nOFF\r\nA-DOOR\r\n\r\n-LAYER\r\nF\r\nEMPTY\r\n\r\n");
    // With FILEDIA at 0, SCRIPT takes the file name typed on the command line instead of asking
    // through a dialog.
    cl().setFiledia(0);
    cl().typeText(QStringLiteral("SCRIPT\r") + script + QStringLiteral("\r"));
    QElapsedTimer t;
    t.start();
    // The script runs through the event loop, so events are pumped here for at most 5 s until it
    // ends.
    while (hostPtr->scriptRunning() && t.elapsed() < 5000)
        QCoreApplication::processEvents();
    ASSERT_FALSE(hostPtr->scriptRunning());
    EXPECT_TRUE(drawing().layerFrozen(drawing().findLayer(QStringLiteral("EMPTY"))));
    const QByteArray after = bytes();
    // Both -LAYER commands of the script sit under the single step "SCRIPT", which one U removes
    // entirely.
    EXPECT_EQ(drawing().undoName(), QStringLiteral("SCRIPT"));
    cl().typeText(QStringLiteral("U\r"));
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(drawing().canUndo());
    cl().typeText(QStringLiteral("REDO\r"));
    EXPECT_EQ(bytes(), after);
}

TEST_F(HostUndo, HistoryKeptAcrossSaveAndClearedOnClose)
{
    const QByteArray before = bytes();
    doc->Layers()->Item(QStringLiteral("A-DOOR"))->setLayerOn(false);
    auto open = hostPtr->activeDrawing();
    // Saving keeps the history. After the undo the drawing differs from the saved file, so it
    // counts as dirty.
    open->save();
    EXPECT_TRUE(open->drawing().canUndo());
    EXPECT_TRUE(open->undo());
    EXPECT_EQ(open->drawing().toBytes(), before);
    EXPECT_TRUE(open->drawing().isDirty()) << "the saved file has the change";
    EXPECT_TRUE(open->redo());
    // Closing empties both the undo and the redo history, even though the test still holds the
    // drawing object.
    hostPtr->close(open.get());
    EXPECT_FALSE(open->drawing().canUndo());
    EXPECT_FALSE(open->drawing().canRedo());
    // Marks on a closed drawing fail like every other call.
    EXPECT_NE(errorOf([&] { doc->StartUndoMark(QStringLiteral("x")); }), 0);
    { const acad::UndoMark quiet(nullptr, QStringLiteral("nothing")); }
}

} // namespace
