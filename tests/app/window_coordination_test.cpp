// The main window beside the drawing host: activation changes (reload after
// a drawing switch, auto-hide), the end without a drawing, one running copy
// (in this process and across processes), and the host's entry that shows
// the strip again.
#include "harness/program/program_fixture.h"
#include "harness/widgets.h"

#include "app/frm_main.h"
#include "app/program.h"
#include "app/strip_session.h"
#include "host/automation.h"
#include "host/host.h"
#include "host/open_drawing.h"
#include "host/ui/host_window.h"
#include "platform/platform.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>

using namespace platform;

namespace {

class WindowCoordination : public harness::ProgramFixture {
protected:
    // Two drawings with different layers; b is active.
    std::shared_ptr<host::Host> startTwo()
    {
        m_a = drawingFile(QStringLiteral("a.dxf"), {{QStringLiteral("0")}, {QStringLiteral("A-WALL")}});
        m_b = drawingFile(QStringLiteral("b.dxf"),
                          {{QStringLiteral("0")}, {QStringLiteral("B-DOOR"), false}});
        return startHost({m_a, m_b});
    }
    static QString caption(const QString &file)
    {
        const QFileInfo info(file);
        return info.absolutePath() + QStringLiteral(" － ") + info.fileName();
    }
    static const host::OpenDrawing *drawingOf(host::Host &h, const QString &file)
    {
        for (const auto &d : h.drawings())
            if (d->fullName() == QFileInfo(file).absoluteFilePath())
                return d.get();
        return nullptr;
    }
    void writeOption(const char *key, int value)
    {
        WritePrivateProfileString(QStringLiteral("Option"), QString::fromLatin1(key),
                                  QString::number(value), iniPath());
    }
    // The user goes to the host window and comes back.
    void toHost(host::Host &h) { activate(h.window()); }
    void back() { activate(&frmMain()); }

    QString m_a;
    QString m_b;
};

// ---- auto-hide ---------------------------------------------------------------

struct HideCase {
    const char *name;
    int autoHide;
    int height;        // height before the host becomes active
    int whileInactive; // height while it is
    int windowState;   // FrmMain::WindowStates before
};

class AutoHide : public WindowCoordination, public ::testing::WithParamInterface<HideCase> {};

TEST_P(AutoHide, HeightFollowsTheActiveApplication)
{
    const HideCase &c = GetParam();
    writeOption("AutoHide", c.autoHide);
    auto host = startTwo();
    app::Program &p = startProgram();
    app::FrmMain &f = frmMain();
    f.setHeight(c.height);
    ASSERT_EQ(f.Height(), c.height);
    if (c.windowState == app::FrmMain::vbMinimized)
        f.showMinimized();
    else if (c.windowState == app::FrmMain::vbMaximized)
        f.showMaximized();
    ASSERT_EQ(f.WindowState(), c.windowState);
    const int before = f.Height();

    toHost(*host);
    EXPECT_EQ(f.Height(), c.windowState == app::FrmMain::vbNormal ? c.whileInactive : before);
    back();
    EXPECT_EQ(f.Height(), before);
    EXPECT_FALSE(p.hasEnded());
    if (c.windowState == app::FrmMain::vbNormal && c.height >= app::FrmMain::kFullHeight) {
        EXPECT_TRUE(f.LstON->isVisibleTo(&f)); // the frames follow the restored height
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AutoHide,
    ::testing::Values(HideCase{"On6000", 1, 6000, 900, app::FrmMain::vbNormal},
                      HideCase{"On1910", 1, 1910, 900, app::FrmMain::vbNormal},
                      HideCase{"OnSmall", 1, 900, 900, app::FrmMain::vbNormal},
                      HideCase{"Off6000", 0, 6000, 6000, app::FrmMain::vbNormal},
                      HideCase{"OnMinimised", 1, 4890, 4890, app::FrmMain::vbMinimized}),
    [](const ::testing::TestParamInfo<HideCase> &i) { return std::string(i.param.name); });

TEST_F(WindowCoordination, AfterAutoHideAUserResizeSnapsAgain)
{
    auto host = startTwo();
    startProgram();
    app::FrmMain &f = frmMain();
    f.setHeight(1910);
    toHost(*host);
    back();
    ASSERT_EQ(f.Height(), 1910);
    // A drag to 2000 afterwards still snaps to the nearest height.
    f.resize(f.width(), f.height() + 6);
    f.Form_Resize();
    EXPECT_EQ(f.Height(), 1910);
}

// ---- drawing switches -----------------------------------------------------------

TEST_F(WindowCoordination, SwitchToAnotherDrawingReloadsEverything)
{
    auto host = startTwo();
    app::Program &p = startProgram();
    app::FrmMain &f = frmMain();
    f.setHeight(app::FrmMain::kFullHeight);
    ASSERT_EQ(f.windowTitle(), caption(m_b));

    toHost(*host);
    host->setActiveDrawing(drawingOf(*host, m_a));
    back();

    EXPECT_EQ(f.windowTitle(), caption(m_a));
    EXPECT_EQ(p.gDocFullName, QFileInfo(m_a).absoluteFilePath());
    EXPECT_EQ(harness::itemTexts(*f.LstON), (QStringList{"0", "A-WALL"}));
    EXPECT_TRUE(harness::itemTexts(*f.LstOFF).isEmpty());
    EXPECT_EQ(harness::itemTexts(*f.CboLayer), (QStringList{"   (ALL)   ", "0", "A-WALL"}));
    EXPECT_TRUE(harness::itemTexts(*f.CboItem[0]).contains(QStringLiteral("A")));
    EXPECT_FALSE(harness::itemTexts(*f.CboItem[0]).contains(QStringLiteral("B")));

    // "図面に反映" now writes into the drawing on screen, not the other one.
    harness::clickItem(*f.LstON, QStringLiteral("A-WALL"));
    harness::click(*f.CmdMoveOFF);
    harness::click(*f.CmdListDWG);
    auto layerOn = [&](const QString &file, const QString &layer) {
        const auto d = host->find(drawingOf(*host, file));
        return host::documentFor(d)->Layers()->Item(layer)->LayerOn();
    };
    EXPECT_FALSE(layerOn(m_a, QStringLiteral("A-WALL")));
    EXPECT_TRUE(layerOn(m_b, QStringLiteral("0")));
}

struct NoReloadCase {
    const char *name;
    bool switchAndBack; // the host went to the other drawing and back
    bool scriptRunning;
};

class NoReload : public WindowCoordination, public ::testing::WithParamInterface<NoReloadCase> {};

TEST_P(NoReload, UnappliedEditsSurvive)
{
    const NoReloadCase &c = GetParam();
    auto host = startTwo();
    app::Program &p = startProgram();
    app::FrmMain &f = frmMain();
    f.setHeight(6000);
    // An edit not yet applied: the lists are its only record.
    harness::clickItem(*f.LstON, QStringLiteral("0"));
    harness::click(*f.CmdMoveOFF);
    const QStringList on = harness::itemTexts(*f.LstON);
    const size_t boxes = ui().shown().size();

    p.gScriptRunning = c.scriptRunning;
    toHost(*host);
    host->setActiveDrawing(drawingOf(*host, m_a));
    if (c.switchAndBack)
        host->setActiveDrawing(drawingOf(*host, m_b));
    back();

    EXPECT_EQ(harness::itemTexts(*f.LstON), on);
    EXPECT_EQ(f.windowTitle(), caption(m_b));
    // While a script runs the window keeps its size too.
    EXPECT_EQ(f.Height(), 6000);
    EXPECT_EQ(ui().shown().size(), boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoReload,
                         ::testing::Values(NoReloadCase{"SwitchBack", true, false},
                                           NoReloadCase{"ScriptRunning", false, true}),
                         [](const ::testing::TestParamInfo<NoReloadCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(WindowCoordination, ClosedDrawingWithTheSameNameActiveAgainIsReadAgain)
{
    auto host = startTwo();
    app::Program &p = startProgram();
    toHost(*host);
    // The drawing read last is closed and opened again: the same name, but
    // the objects the program held no longer work.
    host->close(drawingOf(*host, m_b));
    host->open(m_b);
    back();
    ASSERT_FALSE(p.hasEnded());
    EXPECT_EQ(p.gDocFullName, QFileInfo(m_b).absoluteFilePath());
    EXPECT_NO_THROW(p.gAcadDoc->Layers()->Count());
    frmMain().setHeight(app::FrmMain::kFullHeight);
    harness::click(*frmMain().CmdListImport);
    EXPECT_EQ(harness::itemTexts(*frmMain().LstOFF), (QStringList{"B-DOOR"}));
}

// ---- no drawing left --------------------------------------------------------------

struct GoneCase {
    const char *name;
    bool quitHost; // the host itself ended, not only its drawings
};

class NoDrawingLeft : public WindowCoordination, public ::testing::WithParamInterface<GoneCase> {};

TEST_P(NoDrawingLeft, NextActivationEndsTheProgramNormally)
{
    auto host = startTwo();
    app::Program &p = startProgram();
    toHost(*host);
    // An unsaved change in the host stays the host's.
    if (!GetParam().quitHost) {
        while (!host->drawings().empty())
            host->close(host->drawings().front().get());
    } else {
        host->quit();
    }
    ui().expectMsgBox(noDocumentText(), vbCritical, vbOK);
    back();
    EXPECT_TRUE(p.hasEnded());
    EXPECT_FALSE(frmMain().isVisible());
    // The normal exit ran: position saved, mark removed.
    EXPECT_EQ(GetPrivateProfileString("FormView", "height", "", iniPath()), QStringLiteral("900"));
    EXPECT_EQ(platform().GetProp(p.mainHwnd(), QStringLiteral("prophwnd")), 0);
    if (!GetParam().quitHost) {
        EXPECT_TRUE(host->isRunning());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NoDrawingLeft,
                         ::testing::Values(GoneCase{"LastDrawingClosed", false},
                                           GoneCase{"HostEnded", true}),
                         [](const ::testing::TestParamInfo<GoneCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(WindowCoordination, EndingTheStripLeavesTheHostAndItsUnsavedDrawings)
{
    auto host = startTwo();
    app::Program &p = startProgram();
    host->newDrawing(); // unsaved
    const size_t open = host->drawings().size();
    harness::click(*frmMain().CmdEND);
    EXPECT_TRUE(p.hasEnded());
    EXPECT_TRUE(host->isRunning());
    EXPECT_EQ(host->drawings().size(), open);
}

// Every handler that reads the drawing again ends the program when there
// is none (never a handler left working on a missing document).
struct HandlerCase {
    const char *name;
    void (*act)(app::FrmMain &f, harness::ScriptedBackend &ui);
};

class MissingDocument : public WindowCoordination,
                        public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(MissingDocument, HandlerEndsTheProgram)
{
    writeOption("SmallViewClass", 0);
    auto host = startTwo();
    app::Program &p = startProgram();
    frmMain().setHeight(app::FrmMain::kFullHeight);
    // The drawings go while the strip stays the active application (a
    // script of the host, say): no activation tells the program.
    while (!host->drawings().empty())
        host->close(host->drawings().front().get());
    ui().expectMsgBox(noDocumentText(), vbCritical, vbOK);
    GetParam().act(frmMain(), ui());
    EXPECT_TRUE(p.hasEnded());
    EXPECT_FALSE(frmMain().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingDocument,
    ::testing::Values(
        HandlerCase{"LayerCaption",
                    [](app::FrmMain &f, harness::ScriptedBackend &) {
                        QMouseEvent press(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                        QCoreApplication::sendEvent(f.LblLayer, &press);
                    }},
        HandlerCase{"Add",
                    [](app::FrmMain &f, harness::ScriptedBackend &) {
                        harness::type(*f.CboLayer, QStringLiteral("NEW"));
                        harness::click(*f.CmdLayerAdd);
                    }},
        HandlerCase{"Active",
                    [](app::FrmMain &f, harness::ScriptedBackend &) {
                        f.CboLayer->blockSignals(true);
                        f.CboLayer->setCurrentIndex(1);
                        f.CboLayer->blockSignals(false);
                        f.CmdLayerAct->setEnabled(true);
                        harness::click(*f.CmdLayerAct);
                    }},
        HandlerCase{"Modify",
                    [](app::FrmMain &f, harness::ScriptedBackend &) {
                        f.CboLayer->blockSignals(true);
                        f.CboLayer->setCurrentIndex(2);
                        f.CboLayer->blockSignals(false);
                        f.CmdLayerMofify->setEnabled(true);
                        harness::click(*f.CmdLayerMofify);
                    }}),
    [](const ::testing::TestParamInfo<HandlerCase> &i) { return std::string(i.param.name); });


// ---- the program's own boxes and the stacking beside the host ----------------------

// The program's boxes are owned by the strip, or by the form open on it, and
// showing one never folds the strip; the host becoming active does, the
// host's own boxes too, and coming back restores the strip.
TEST_F(WindowCoordination, OwnBoxesNeverFoldTheStrip)
{
    writeOption("AutoHide", 1);
    auto host = startTwo();
    app::Program &p = startProgram();
    ui().showBoxesAsWindows(&desktop());
    app::FrmMain &f = frmMain();
    back();
    f.setHeight(6000);

    harness::type(*f.CboLayer, QStringLiteral("ROOF"));
    ui().expectMsgBox().title(QStringLiteral("画層追加")).answer(vbNo).ownedBy(&f).then([&] {
        EXPECT_EQ(f.Height(), 6000) << "a box of the strip folded it";
    });
    harness::click(*f.CmdLayerAdd);
    EXPECT_EQ(f.Height(), 6000);

    QWidget *option = nullptr;
    ui().onForm("frmOption", [&](QWidget &form) {
        option = &form;
        harness::type(form, "TxtDeli", QString());
        ui().expectMsgBox().textContains(QStringLiteral("区切り文字が適切でありません。")).ownedBy(&form).then([&] {
            EXPECT_EQ(f.Height(), 6000) << "a box of the options dialog folded the strip";
        });
        harness::click(form, "CmdSave");
    });
    harness::click(*f.CmdSetting);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(f.Height(), 6000);

    // A click into the host folds it; a box of the host's own keeps it so.
    toHost(*host);
    EXPECT_EQ(f.Height(), app::FrmMain::kSmallHeight);
    ui().expectMsgBox().ownedBy(host->window());
    host->dialogs().showWarning(host->window(), QStringLiteral("repaired"));
    EXPECT_EQ(f.Height(), app::FrmMain::kSmallHeight);
    back();
    EXPECT_EQ(f.Height(), 6000);
    EXPECT_FALSE(p.hasEnded());
}

// Whatever the tiling answer, the strip is kept above the host's window
// (only above it: it is not top-most), so a click into the drawing leaves it
// in front; and its small view does not cover the host's menu bar and tabs.
TEST_F(WindowCoordination, StripStaysAboveTheHostAndOffItsBars)
{
    struct Case {
        const char *what;
        int answer;
        bool hostMaximisedBefore;
    };
    for (const Case &c : {Case{"yes: tiled", vbYes, false}, Case{"no: maximised", vbNo, false},
                          Case{"cancel: left alone", vbCancel, false},
                          Case{"cancel, host already maximised", vbCancel, true}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(iniPath()); // no position saved by the case before
        auto host = startHost({drawingFile(QStringLiteral("t.dxf"), {{QStringLiteral("0")}})});
        host::HostWindow *w = host->window();
        w->setOuterTop(300);
        w->setOuterLeft(200);
        w->setOuterWidth(640);
        w->setOuterHeight(480);
        if (c.hostMaximisedBefore)
            w->showMaximized();
        app::Program &p = startProgram(c.answer); // no saved position: the strip at the origin
        ASSERT_FALSE(p.hasEnded());
        app::FrmMain &f = p.frmMain();
        const platform::Hwnd hStrip = platform().hwnd(&f);
        const platform::Hwnd hHost = platform().hwnd(w);
        EXPECT_EQ(desktop().keptAbove(hStrip), hHost);
        EXPECT_FALSE(desktop().IsTopMost(hStrip));
        activate(w); // a click into the drawing
        EXPECT_TRUE(desktop().isAbove(hStrip, hHost));
        activate(&f);
        EXPECT_TRUE(desktop().isAbove(hStrip, hHost));

        const bool maximised = c.answer == vbNo || c.hostMaximisedBefore;
        const QRect hostRect = maximised ? platform().workArea() : w->frameGeometry();
        const QRect drawing = platform().DocumentRect(hHost, maximised);
        const QRect bars(hostRect.left(), hostRect.top(), hostRect.width(), drawing.top() - hostRect.top());
        ASSERT_GT(bars.height(), 0);
        if (c.answer == vbYes) {
            // Below the strip's full view (its frame as the design allows for
            // it, before the window system drew one), which covers nothing of
            // the host.
            EXPECT_GT(w->frameGeometry().top(), f.outerRectAt(app::FrmMain::kFullHeight).bottom());
            EXPECT_FALSE(f.outerRectAt(app::FrmMain::kFullHeight).intersects(w->frameGeometry()));
            EXPECT_EQ(f.Top(), 0);
        } else {
            EXPECT_FALSE(f.outerRectAt(app::FrmMain::kSmallHeight).intersects(bars))
                << "strip top " << f.outerRectAt(app::FrmMain::kSmallHeight).top() << ", bars end "
                << bars.bottom();
            if (maximised)
                EXPECT_EQ(f.outerRectAt(app::FrmMain::kSmallHeight).top(), drawing.top());
            else
                EXPECT_EQ(f.Top(), 0); // nothing of the host's bars under it: left where it was
        }
        p.frmMain().CmdEND_Click();
        host->quit();
    }
}

// ---- one running copy ---------------------------------------------------------------

TEST_F(WindowCoordination, SecondStartRestoresTheMinimisedFirstAndEnds)
{
    auto host = startTwo();
    app::Program &first = startProgram();
    frmMain().showMinimized();
    ASSERT_EQ(frmMain().WindowState(), app::FrmMain::vbMinimized);
    const Hwnd h = first.mainHwnd();
    EXPECT_EQ(platform().GetSetting(QStringLiteral("lamoria"), QStringLiteral("prophwnd"),
                                    QStringLiteral("FirstWnd")),
              QString::number(h));
    EXPECT_EQ(platform().GetProp(h, QStringLiteral("prophwnd")), h);

    auto second = makeInstance();
    app::Program copy(*second.platform, connector());
    copy.Main(); // no box: the second copy asks nothing
    EXPECT_TRUE(copy.hasEnded());
    EXPECT_FALSE(copy.frmMain().isVisible());
    EXPECT_TRUE(second.ui->shown().empty());
    EXPECT_EQ(frmMain().WindowState(), app::FrmMain::vbNormal);
    EXPECT_TRUE(frmMain().isVisible());
    EXPECT_FALSE(first.hasEnded());
}

struct StaleCase {
    const char *name;
    bool liveWindowWithoutMark; // the handle names a window, but not a marked one
};

class StaleFirstWnd : public WindowCoordination, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleFirstWnd, CountsAsNoRunningCopy)
{
    auto host = startTwo();
    const Hwnd stale = GetParam().liveWindowWithoutMark ? desktop().handleOf(host->window()) : 77777;
    platform().SaveSetting(QStringLiteral("lamoria"), QStringLiteral("prophwnd"),
                           QStringLiteral("FirstWnd"), QString::number(stale));
    app::Program &p = startProgram(); // asks the tiling question: it starts
    ASSERT_FALSE(p.hasEnded());
    const Hwnd h = p.mainHwnd();
    EXPECT_EQ(platform().GetSetting(QStringLiteral("lamoria"), QStringLiteral("prophwnd"),
                                    QStringLiteral("FirstWnd")),
              QString::number(h));
    EXPECT_EQ(platform().GetProp(h, QStringLiteral("prophwnd")), h);
    harness::click(*frmMain().CmdEND);
    EXPECT_EQ(platform().GetProp(h, QStringLiteral("prophwnd")), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleFirstWnd,
                         ::testing::Values(StaleCase{"GoneHandle", false},
                                           StaleCase{"UnmarkedWindow", true}),
                         [](const ::testing::TestParamInfo<StaleCase> &i) {
                             return std::string(i.param.name);
                         });

// The real program started a second time, in another process, on a drawing:
// it hands the drawing to this copy and ends without a window.
TEST_F(WindowCoordination, SecondProcessHandsItsDrawingToTheFirstCopy)
{
    const QString exe = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/lamoria");
    if (!QFileInfo(exe).isExecutable())
        GTEST_SKIP() << "lamoria is not built";
    auto host = startTwo();
    app::StripSession session(platform(), hosts(), connector());
    expectTilingQuestion(vbCancel);
    session.showStrip();
    app::Program &first = *session.program();
    ASSERT_FALSE(first.hasEnded());
    first.frmMain().showMinimized();

    // The other process finds this store through its configuration folder.
    const QString config = tempPath(QStringLiteral("xdg-config"));
    QDir().mkpath(config);
    ASSERT_TRUE(QFile::link(platform().settingsFolder(), config + QStringLiteral("/Lamoria")));
    const QString c = drawingFile(QStringLiteral("c.dxf"), {{QStringLiteral("0")}, {QStringLiteral("C-AXIS")}});

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), tempPath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    second.setProcessEnvironment(env);
    second.start(exe, {c});
    ASSERT_TRUE(second.waitForStarted(10000));
    // This copy answers from its event loop while the other one waits.
    QElapsedTimer t;
    t.start();
    while (second.state() != QProcess::NotRunning && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
        FAIL() << "the second copy did not end";
    }
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Let the handed-over work run.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    ASSERT_TRUE(host->activeDrawing());
    EXPECT_EQ(host->activeDrawing()->fullName(), QFileInfo(c).absoluteFilePath());
    EXPECT_EQ(host->drawings().size(), 3u);
    EXPECT_EQ(first.gDocFullName, QFileInfo(c).absoluteFilePath());
    EXPECT_EQ(first.frmMain().windowTitle(), caption(c));
    EXPECT_EQ(first.frmMain().WindowState(), app::FrmMain::vbNormal);
    EXPECT_EQ(hosts().hosts().size(), 1u); // no second host
}

// A start decides by the first-copy mark: it becomes the running copy, or
// hands over, or says that the running copy does not answer and ends.  Here
// the other copy is a platform of this process that holds the mark, so it
// answers nobody while this thread waits; a copy whose event loop has not
// turned yet is still starting and gets the longer time.
struct HandOverCase {
    const char *name;
    enum Holder { Nobody, SilentCopy, StartingCopy, LockWithoutSocket } holder;
};

class HandToFirstCopy : public WindowCoordination,
                        public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandToFirstCopy, NeverASecondCopyBesideOneThatHoldsTheMark)
{
    constexpr int waitMs = 300;
    constexpr int startWaitMs = 1000;
    std::unique_ptr<Platform> silent;
    std::unique_ptr<InstanceLock> lock;
    const HandOverCase::Holder holder = GetParam().holder;
    if (holder == HandOverCase::SilentCopy || holder == HandOverCase::StartingCopy) {
        PlatformOptions o;
        o.programFolder = programFolder();
        o.settingsFolder = platform().settingsFolder();
        o.appName = platform().appName();
        o.backend = std::make_shared<harness::ScriptedBackend>();
        silent = std::make_unique<Platform>(o);
        ASSERT_TRUE(silent->claimFirstCopy());
        EXPECT_FALSE(InstanceLock::holderRunning(platform().firstCopyLockPath()));
        if (holder == HandOverCase::SilentCopy) {
            QCoreApplication::processEvents(); // its event loop turned once
            EXPECT_TRUE(InstanceLock::holderRunning(platform().firstCopyLockPath()));
        }
    } else if (holder == HandOverCase::LockWithoutSocket) {
        QDir().mkpath(QFileInfo(platform().firstCopyLockPath()).path());
        ASSERT_EQ(InstanceLock::tryAcquire(platform().firstCopyLockPath(), lock), InstanceLock::Result::Held);
    }
    const bool answers = holder == HandOverCase::Nobody;
    if (!answers)
        ui().expectMsgBox(app::firstCopyNotAnsweringText(), vbOKOnly + vbExclamation, vbOK);
    QElapsedTimer t;
    t.start();
    const app::StartOutcome r =
        app::pu_fun_iHandToFirstCopy(platform(), {QStringLiteral("/d/a.dxf")}, waitMs, startWaitMs);
    const qint64 waited = t.elapsed();
    EXPECT_EQ(r, answers ? app::StartOutcome::FirstCopy : app::StartOutcome::NotAnswering);
    EXPECT_EQ(platform().holdsFirstCopy(), answers);
    if (holder == HandOverCase::SilentCopy) {
        EXPECT_GE(waited, waitMs - 20);
        EXPECT_LT(waited, startWaitMs - 100);
    } else if (!answers) {
        EXPECT_GE(waited, startWaitMs - 20);
        EXPECT_LT(waited, startWaitMs + 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HandToFirstCopy,
                         ::testing::Values(HandOverCase{"Nobody", HandOverCase::Nobody},
                                           HandOverCase{"SilentCopy", HandOverCase::SilentCopy},
                                           HandOverCase{"StartingCopy", HandOverCase::StartingCopy},
                                           HandOverCase{"LockWithoutSocket",
                                                        HandOverCase::LockWithoutSocket}),
                         [](const ::testing::TestParamInfo<HandOverCase> &i) {
                             return std::string(i.param.name);
                         });

// A strip that holds the mark lets go of it at its end: the next start is
// the first copy.
TEST_F(WindowCoordination, TheStripHoldsTheMarkUntilItEnds)
{
    auto host = startTwo();
    app::Program &p = startProgram();
    ASSERT_FALSE(p.hasEnded());
    EXPECT_TRUE(platform().holdsFirstCopy());
    EXPECT_EQ(InstanceLock::holderOf(platform().firstCopyLockPath()), qint64(QCoreApplication::applicationPid()));
    harness::click(*frmMain().CmdEND);
    EXPECT_FALSE(platform().holdsFirstCopy());
    EXPECT_FALSE(QFileInfo::exists(platform().firstCopyLockPath()));
}

// A later start reaches a process whose strip has ended while its host
// runs: the drawings open in the host and the strip starts again.
TEST_F(WindowCoordination, LaterStartAfterTheStripEndedStartsItAgain)
{
    auto host = startTwo();
    app::StripSession session(platform(), hosts(), connector());
    expectTilingQuestion(vbCancel);
    session.showStrip();
    app::Program *first = session.program();
    ASSERT_TRUE(first && !first->hasEnded());
    harness::click(*first->frmMain().CmdEND);
    ASSERT_FALSE(session.stripRunning());

    const QString c = drawingFile(QStringLiteral("c.dxf"), {{QStringLiteral("0")}, {QStringLiteral("C-AXIS")}});
    expectTilingQuestion(vbCancel);
    QJsonObject request;
    request.insert(QStringLiteral("drawings"), QJsonArray{c});
    EXPECT_TRUE(session.takeLaterStart(request));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(session.stripRunning());
    EXPECT_NE(session.program(), first);
    EXPECT_EQ(host->drawings().size(), 3u);
    EXPECT_EQ(session.program()->gDocFullName, QFileInfo(c).absoluteFilePath());
}

// ---- the host's entry that shows the strip -----------------------------------------

TEST_F(WindowCoordination, HostEntryShowsTheStripAgainOrStartsIt)
{
    auto host = startTwo();
    app::StripSession session(platform(), hosts(), connector());
    QAction *entry = host->window()->companionAction();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&Show Lamoria")); // the host's language: English here

    expectTilingQuestion(vbCancel);
    entry->trigger();
    app::Program *first = session.program();
    ASSERT_TRUE(first && !first->hasEnded());
    first->frmMain().showMinimized();
    entry->trigger(); // running: restored, no new instance
    EXPECT_EQ(session.program(), first);
    EXPECT_EQ(first->frmMain().WindowState(), app::FrmMain::vbNormal);

    harness::click(*first->frmMain().CmdEND);
    EXPECT_FALSE(session.stripRunning());
    EXPECT_TRUE(host->isRunning());
    expectTilingQuestion(vbCancel);
    entry->trigger(); // ended: a new instance on the same host
    ASSERT_TRUE(session.stripRunning());
    EXPECT_NE(session.program(), first);
    EXPECT_EQ(session.program()->gDocFullName, QFileInfo(m_b).absoluteFilePath());
}

} // namespace
