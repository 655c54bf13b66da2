// The strip while the drawing host works for it: a pick on screen and a
// script.  The strip takes no input and says what it waits for, a click on
// it brings the host forward, keys sent to the host reach its command line
// whatever has the focus, and a script that did not run to its end is never
// reported as done.
#include "objects_fixture.h"

#include "app/host_wait.h"
#include "host/host.h"
#include "host/ui/drawing_view.h"
#include "host/ui/host_window.h"
#include "scripts/frm_script_execute.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace platform;

namespace {

const QString kDone = QStringLiteral("スクリプトの実行が完了しました。");

QString question(int count)
{
    return QStringLiteral("選択されたｵﾌﾞｼﾞｪｸﾄの数は、%1 個です。\r\n\r\n"
                          "これらオブジェクトの色と線種をByLayerに変換します。\r\nよろしいですか？")
        .arg(count);
}

void mouse(QWidget &w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w.mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A press and release of the left button, as a user's click.
void press(QWidget &w)
{
    const QPoint mid(w.width() / 2, w.height() / 2);
    mouse(w, QEvent::MouseButtonPress, mid, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, mid, Qt::NoButton);
}

// A drag with the left button from `from` to `to`.
void drag(QWidget &w, QPoint from, QPoint to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class HostWaits : public objectstest::ObjectsFixture {
protected:
    host::HostWindow &hostWindow() { return *m_host->window(); }

    // Runs `action` once, from the event loop, as soon as `when` holds while
    // the strip waits for the host.
    void whileWaiting(std::function<bool()> when, std::function<void()> action)
    {
        auto done = std::make_shared<bool>(false);
        auto check = [this, done, when, action] {
            if (*done || !program().waitingForHost() || !when())
                return;
            *done = true;
            QTimer::singleShot(0, m_host.get(), action);
        };
        QObject::connect(m_host.get(), &host::Host::busyChanged, m_host.get(), check);
        QObject::connect(&m_host->commandLine(), &host::CommandLine::changed, m_host.get(), check);
    }
    void typeInHost(const QString &keys) { hostWindow().typeKeys(parseKeys(keys)); }

    // Starts the program with one script button on `templateBytes`.
    void startWithScript(const QByteArray &templateBytes)
    {
        ASSERT_TRUE(harness::writeBytes(programFolder() + QStringLiteral("/t.txt"), templateBytes));
        ASSERT_TRUE(harness::writeBytes(
            iniPath(), "[Script]\r\nChkAppPath=1\r\nChkScript0=1\r\nTxtScriptFile0=t.txt\r\n"));
        start({QStringLiteral("A-DOOR")});
        f().SSTab1->setCurrentIndex(2);
        ui().onForm(QStringLiteral("frmScriptExecute"), [](QWidget &w) {
            harness::click(*static_cast<scripts::FrmScriptExecute &>(w).CmdExecute);
        });
    }
};

// A pick waits in the host: whatever the user does on the strip meanwhile
// starts nothing (a command started inside the pick's wait could never
// end), a press on the strip brings the host forward, and the caption says
// what the strip waits for.  Esc in the host ends the pick; Enter in a
// later pick ends that one, and each pick's question is asked.
TEST_F(HostWaits, PickKeepsTheStripWaiting)
{
    ASSERT_TRUE(harness::writeBytes(programFolder() + QStringLiteral("/t.txt"), "REGEN\r\n"));
    ASSERT_TRUE(harness::writeBytes(iniPath(), "[Script]\r\nChkAppPath=1\r\nChkScript0=1\r\nTxtScriptFile0=t.txt\r\n"));
    app::Program &p = start({QStringLiteral("A-DOOR")});
    const QString caption = f().windowTitle();
    const int colourBefore = colorOf("100");
    bool checked = false;
    whileWaiting([this] { return m_host->picking(); }, [&] {
        checked = true;
        EXPECT_FALSE(f().isEnabled());
        EXPECT_TRUE(f().windowTitle().contains(app::wait_text::kPick)) << f().windowTitle().toStdString();
        EXPECT_EQ(m_host->commandLine().prompt(), QStringLiteral("Select objects:"));
        // Every command of the strip: none starts (an unexpected box or
        // form would fail the test).
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
                 f().CmdScript[0], f().CmdListDWG, f().CmdListImport, f().CmdTool_ByLayer, f().CmdTool_Move,
                 f().CmdTool_ReplaceString, f().CmdTool_HeadAdd, f().CmdSetting, f().CmdEND, f().CmdInfo,
                 f().CmdItemON, f().CmdLayerAdd}) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
            press(*b);
        }
        EXPECT_FALSE(p.gScriptRunning);
        // A press on the strip brings the host forward; the activation is
        // not acted on (no reload in the middle of the pick).
        press(*f().LstON->viewport());
        EXPECT_EQ(desktop().foregroundCalls().back(), p.gAcadHwnd);
        activate(&f());
        EXPECT_TRUE(m_host->picking());
        typeInHost(QStringLiteral("{ESC}"));
    });
    ui().expectMsgBox(question(0), vbOKCancel + vbQuestion, vbCancel);
    answerSelection([](QWidget &w) { harness::click(w, QStringLiteral("OptWindow")); });
    f().SSTab1->setCurrentIndex(1);
    harness::click(*f().CmdTool_ByLayer);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(f().isEnabled());
    EXPECT_EQ(f().windowTitle(), caption);
    EXPECT_FALSE(p.waitingForHost());
    EXPECT_EQ(m_host->commandLine().prompt(), QStringLiteral("Command:"));

    EXPECT_EQ(f().Height(), app::FrmMain::kFullHeight);
    EXPECT_TRUE(f().CmdTool_ByLayer->isVisible());
    // The next pick, ended with Enter after a window around everything:
    // the question is asked and answered, nothing converted unasked.
    whileWaiting([this] { return m_host->picking(); }, [&] {
        host::DrawingView &view = *hostWindow().view();
        // A crossing window over the whole view takes what it touches.
        const QRect all = view.rect().adjusted(1, 1, -1, -1);
        drag(view, all.bottomRight(), all.topLeft());
        typeInHost(QStringLiteral("{ENTER}"));
    });
    int asked = 0;
    ui().expectMsgBox().style(vbOKCancel + vbQuestion).answer(vbCancel).then([&] { ++asked; });
    answerSelection([](QWidget &w) { harness::click(w, QStringLiteral("OptWindow")); });
    f().SSTab1->setCurrentIndex(1);
    harness::click(*f().CmdTool_ByLayer);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(colorOf("100"), colourBefore);
}

// What becomes of a script: run to its end, stopped at a line, refused as
// no text, never started, or left waiting and then finished or cancelled
// in the host.  Only a run to its end says "done"; the others show the
// error box and the strip comes back.
struct ScriptCase {
    const char *label;
    QByteArray templateBytes;
    bool deliverKeys;
    const char *typeWhileWaiting; // keys typed in the host while a command waits
    const char *error;            // part of the error box's text; null: done
};

class ScriptOutcomes : public HostWaits, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptOutcomes, OnlyARunToItsEndIsDone)
{
    const ScriptCase &c = GetParam();
    startWithScript(c.templateBytes);
    app::Program &p = program();
    if (c.deliverKeys)
        deliverSentKeys();
    if (c.typeWhileWaiting) {
        const QString keys = QString::fromLatin1(c.typeWhileWaiting);
        // Once the script's lines are all typed and its last command waits.
        const long serial = m_host->lastScript().serial;
        whileWaiting(
            [this, serial] {
                return m_host->lastScript().serial > serial && !m_host->scriptRunning()
                       && m_host->commandLine().commandActive();
            },
            [this, keys] { typeInHost(keys); });
    }
    if (c.error)
        ui().expectMsgBox()
            .textContains(QString::fromUtf8(c.error))
            .style(vbOKOnly + vbCritical)
            .then([this] { EXPECT_TRUE(f().isEnabled()); });
    else
        ui().expectMsgBox(kDone, vbOKOnly + vbInformation, vbOK);
    harness::click(*f().CmdScript[0]);
    EXPECT_FALSE(p.waitingForHost());
    EXPECT_TRUE(f().isEnabled());
    EXPECT_TRUE(m_host->isQuiescent());
}

INSTANTIATE_TEST_SUITE_P(
    HostWaits, ScriptOutcomes,
    ::testing::Values(
        ScriptCase{"Run", "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n", true, nullptr, nullptr},
        ScriptCase{"StoppedAtALine", "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\nNOSUCHCOMMAND\r\n", true, nullptr,
                   "エラーが pu_subExecuteScript で発生しました。"},
        ScriptCase{"NulFilledTemplate", QByteArray(64, '\0'), true, nullptr,
                   "図面ホストがスクリプトを実行できませんでした。"},
        ScriptCase{"Utf16Template", QByteArray("\xFF\xFE-\0L\0A\0Y\0E\0R\0\r\0\n\0", 18), true, nullptr,
                   "スクリプトは 1 行目で止まりました。"},
        ScriptCase{"KeysNeverArrived", "-LAYER\r\nLOCK\r\n<LAYER>\r\n\r\n", false, nullptr,
                   "図面ホストでスクリプトが開始されませんでした。"},
        ScriptCase{"LeftWaitingThenFinished", "-LAYER\r\nLOCK\r\n<LAYER>\r\n", true, "\r", nullptr},
        ScriptCase{"LeftWaitingThenCancelled", "-LAYER\r\nLOCK\r\n<LAYER>\r\n", true, "{ESC}",
                   "スクリプトは途中で中止されました。"}),
    [](const ::testing::TestParamInfo<ScriptCase> &i) { return std::string(i.param.label); });

// Keys sent to the host window take its command line's path whatever has
// the focus there: a menu left open or a focused tab bar takes none of
// them, through the real key sending of the platform.
TEST_F(HostWaits, KeysReachTheCommandLineWhateverHasTheFocus)
{
    start({QStringLiteral("A-DOOR")});
    host::HostWindow &w = hostWindow();
    w.show();
    QTabBar *tabs = w.layoutTabs();
    tabs->setFocusPolicy(Qt::StrongFocus);
    tabs->setFocus();
    QMenu *file = w.menuBar()->findChildren<QMenu *>().value(0);
    ASSERT_NE(file, nullptr);
    file->popup(w.mapToGlobal(QPoint(0, 0)));
    m_host->commandLine().setFiledia(1);
    QtBackend backend;
    backend.sendKeysTo(&w, QStringLiteral("{ESC}{ESC}filedia\r0\r"), true);
    file->close();
    EXPECT_EQ(m_host->commandLine().filedia(), 0);
    const QStringList history = m_host->commandLine().history();
    EXPECT_TRUE(history.contains(QStringLiteral("Command: filedia"))) << history.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(m_host->isQuiescent());
}

} // namespace
