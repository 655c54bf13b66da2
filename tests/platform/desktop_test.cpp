// Window functions and application activation.
#include "harness/fixture.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace platform;
using namespace harness;

namespace {

class Windows : public PlatformFixture {};

TEST_F(Windows, FindTestPropertiesAndForget)
{
    auto *w = new QWidget;
    w->setWindowTitle(QStringLiteral("Lamoria - A.dwg"));
    w->show();
    const Hwnd h = platform().FindWindow(QStringLiteral("lamoria - a.DWG")); // case-insensitive
    ASSERT_NE(h, 0);
    EXPECT_EQ(platform().widgetOf(h), w);
    EXPECT_EQ(platform().hwnd(w), h);
    EXPECT_LT(h, qint64(1) << 31);
    EXPECT_EQ(platform().FindWindow(QStringLiteral("Lamoria")), 0);

    EXPECT_EQ(platform().GetProp(h, "prophwnd"), 0);
    EXPECT_TRUE(platform().SetProp(h, "prophwnd", h));
    EXPECT_EQ(platform().GetProp(h, "PROPHWND"), h);
    EXPECT_EQ(platform().RemoveProp(h, "prophwnd"), h);
    EXPECT_EQ(platform().GetProp(h, "prophwnd"), 0);

    EXPECT_TRUE(platform().IsWindow(h));
    delete w;
    EXPECT_FALSE(platform().IsWindow(h));
    EXPECT_FALSE(platform().SetProp(h, "prophwnd", 1));
    EXPECT_FALSE(platform().IsWindow(0));
    EXPECT_FALSE(platform().IsWindow(12345));
}

TEST_F(Windows, SecondInstanceFindsTheFirstThroughStoreAndProperty)
{
    // The first copy marks its main window and stores the handle.
    QWidget first;
    first.setWindowTitle("Lamoria");
    first.show();
    const Hwnd h = platform().hwnd(&first);
    platform().SetProp(h, "prophwnd", h);
    platform().SaveSetting(platform().appName(), "prophwnd", "FirstWnd", QString::number(h));
    first.showMinimized();

    // A second copy on the same desktop and store.
    Instance second = makeInstance();
    const Hwnd stored = second.platform->GetSetting("LAMORIA", "PropHwnd", "firstwnd", "0").toLongLong();
    ASSERT_EQ(stored, h);
    ASSERT_TRUE(second.platform->IsWindow(stored));
    EXPECT_EQ(second.platform->GetProp(stored, "prophwnd"), stored);
    EXPECT_TRUE(second.platform->ShowRestored(stored));
    EXPECT_FALSE(first.isMinimized());
    EXPECT_TRUE(first.isVisible());
}

TEST_F(Windows, TopMostKeepsPlaceAndSize)
{
    QWidget splash;
    splash.setGeometry(100, 120, 300, 80);
    const Hwnd h = platform().hwnd(&splash);
    ASSERT_TRUE(platform().SetTopMost(h));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.geometry(), QRect(100, 120, 300, 80));
    EXPECT_TRUE(desktop().IsTopMost(h));
}

TEST_F(Windows, ScriptedScreen)
{
    EXPECT_DOUBLE_EQ(platform().twipsPerPixelX(), 15.0);
    EXPECT_DOUBLE_EQ(platform().twipsPerPixelY(), 15.0);
    desktop().setLogicalDpi(144);
    EXPECT_DOUBLE_EQ(platform().twipsPerPixelY(), 10.0);
    desktop().setWorkArea(QRect(0, 40, 1280, 984)); // task bar along the top
    EXPECT_EQ(platform().workArea(), QRect(0, 40, 1280, 984));
}

class Activation : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        main.setWindowTitle("Lamoria");
        host.setWindowTitle("Drawing host");
        main.show();
        host.show();
        desktop().markForeign(&host);
        platform().setActivationListener(&main, [this](bool active) { told.push_back(active); });
    }
    QWidget main;
    QWidget host; // the drawing host's window: another application
    std::vector<bool> told;
};

TEST_F(Activation, ToldOnlyWhenTheApplicationChanges)
{
    activate(&main);
    EXPECT_EQ(told, (std::vector<bool>{true}));

    // A dialog of the program (owned by the main window) keeps it active.
    QDialog dialog(&main);
    dialog.show();
    activate(&dialog);
    activate(&main);
    EXPECT_EQ(told, (std::vector<bool>{true}));

    activate(&host);
    activate(nullptr); // from the host to a program outside the process: no news
    activate(&main);
    activate(&main);
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

TEST_F(Activation, ParentlessWindowOfTheProgramKeepsItActive)
{
    // A status note or layer window shown without owner, made top-most
    // through its handle, is one of the program's windows.
    QWidget note;
    ASSERT_TRUE(platform().SetTopMost(platform().hwnd(&note)));
    platform().hwnd(&host);
    EXPECT_TRUE(desktop().isForeign(&host)); // a foreign window stays foreign
    activate(&main);
    activate(&note);
    activate(&main);
    activate(&host);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(Activation, ForegroundCallsActivateSynchronously)
{
    activate(&main);
    told.clear();
    ASSERT_TRUE(platform().SetForegroundWindow(platform().hwnd(&host)));
    EXPECT_EQ(told, (std::vector<bool>{false}));
    EXPECT_TRUE(platform().AppActivate("lamoria"));
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_TRUE(platform().isActiveApplication());
}

TEST_F(Activation, ListenerThatMovesTheFocusIsToldEachChangeInOrder)
{
    // On deactivation the listener brings the main window back at once (as
    // a reload that ends the command in front would).
    told.clear();
    platform().setActivationListener(&main, [this](bool active) {
        told.push_back(active);
        if (!active)
            platform().SetForegroundWindow(platform().hwnd(&main));
    });
    activate(&main);
    activate(&host);
    EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(platform().isActiveApplication());
}

TEST_F(Activation, InstancesAreSeparateApplications)
{
    Instance other = makeInstance();
    QWidget otherMain;
    otherMain.show();
    std::vector<bool> otherTold;
    other.platform->setActivationListener(&otherMain, [&](bool a) { otherTold.push_back(a); });

    activate(&main);
    activate(&otherMain);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    EXPECT_EQ(otherTold, (std::vector<bool>{true}));
}

TEST_F(Activation, QtFocusDrivesTheRealDesktop)
{
    // The running program: activation follows Qt's own focus tracking.
    auto real = std::make_shared<Desktop>(Desktop::ActivationSource::Qt);
    PlatformOptions o;
    o.desktop = real;
    o.backend = std::make_shared<ScriptedBackend>();
    o.programFolder = programFolder();
    Platform p(std::move(o));
    std::vector<bool> seen;
    p.setActivationListener(&main, [&](bool a) { seen.push_back(a); });

    auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    };
    real->activate(&host);
    settle();
    real->activate(&main);
    settle();
    if (QApplication::activeWindow() != &main)
        GTEST_SKIP() << "this window system does not activate windows on request";
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back());
    real->activate(&host);
    settle();
    EXPECT_FALSE(seen.back());
}

// ---- stacking -----------------------------------------------------------------------

// A window kept above another (the strip above the host) comes forward with
// it, above it, whenever that one is activated; a third application still
// covers both, and nothing is top-most.
TEST_F(Activation, KeptAboveComesForwardWithItsWindowOnly)
{
    QWidget other; // another application's window
    other.show();
    const Hwnd hMain = platform().hwnd(&main);
    const Hwnd hHost = platform().hwnd(&host);
    const Hwnd hOther = platform().hwnd(&other);
    ASSERT_TRUE(platform().KeepAbove(hMain, hHost));
    EXPECT_EQ(desktop().keptAbove(hMain), hHost);
    EXPECT_FALSE(platform().KeepAbove(hHost, hMain)); // no circle
    EXPECT_FALSE(platform().KeepAbove(hMain, hMain));

    activate(&main);
    activate(&host); // a click into the drawing
    EXPECT_TRUE(desktop().isAbove(hMain, hHost));
    activate(&other);
    EXPECT_TRUE(desktop().isAbove(hOther, hMain));
    EXPECT_TRUE(desktop().isAbove(hOther, hHost));
    activate(&host);
    EXPECT_TRUE(desktop().isAbove(hMain, hHost));
    EXPECT_TRUE(desktop().isAbove(hHost, hOther));
    EXPECT_FALSE(desktop().IsTopMost(hMain));
    EXPECT_FALSE(main.windowFlags() & Qt::WindowStaysOnTopHint);

    // Let go: the host covers it again.
    ASSERT_TRUE(platform().KeepAbove(hMain, 0));
    activate(&host);
    EXPECT_TRUE(desktop().isAbove(hHost, hMain));
}

// To the window system the kept window is a transient of the other one.
TEST_F(Activation, KeptAboveIsATransientWindowOnTheRealDesktop)
{
    Desktop real(Desktop::ActivationSource::Qt);
    QWidget strip;
    strip.move(40, 30);
    QWidget hostWindow;
    hostWindow.show();
    ASSERT_TRUE(real.KeepAbove(real.handleOf(&strip), real.handleOf(&hostWindow)));
    EXPECT_EQ(strip.windowHandle(), nullptr); // made when first shown, not before
    strip.show();
    ASSERT_NE(strip.windowHandle(), nullptr);
    EXPECT_EQ(strip.pos(), QPoint(40, 30));
    EXPECT_EQ(strip.windowHandle()->transientParent(), hostWindow.windowHandle());
    EXPECT_FALSE(strip.windowFlags() & Qt::WindowStaysOnTopHint);
    // A plain window's relation is ignored by X11 window managers.
    EXPECT_EQ(strip.windowType(), Qt::Dialog);
}

// Where a main window shows its document: below its menu bar and the tab bar
// along its top; maximised, the same bars at the top of the work area.
TEST_F(Windows, DocumentRectLiesBelowTheBars)
{
    QMainWindow w;
    w.menuBar()->addMenu(QStringLiteral("&File"));
    auto *central = new QWidget(&w);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *tabs = new QTabBar(central);
    tabs->addTab(QStringLiteral("a.dxf"));
    auto *view = new QWidget(central);
    layout->addWidget(tabs);
    layout->addWidget(view, 1);
    w.setCentralWidget(central);
    w.setGeometry(200, 100, 640, 480);
    w.show();
    QCoreApplication::processEvents();
    const Hwnd h = platform().hwnd(&w);

    const QRect doc = platform().DocumentRect(h);
    EXPECT_EQ(doc, QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
    EXPECT_GE(doc.top(), tabs->mapToGlobal(QPoint(0, tabs->height())).y());
    EXPECT_GT(doc.top(), w.geometry().top() + w.menuBar()->height() - 1);
    EXPECT_EQ(platform().WindowRect(h), w.frameGeometry());
    EXPECT_FALSE(platform().IsZoomed(h));

    const QRect area = platform().workArea();
    const QRect maxDoc = platform().DocumentRect(h, true);
    EXPECT_EQ(maxDoc.top() - area.top(), doc.top() - w.frameGeometry().top());
    EXPECT_EQ(maxDoc.left() - area.left(), doc.left() - w.frameGeometry().left());
    EXPECT_EQ(area.bottom() - maxDoc.bottom(), w.frameGeometry().bottom() - doc.bottom());
}

// ---- who owns a box ---------------------------------------------------------------

// A box speaks for the innermost form shown modally, else for the main
// window, whichever window is active; with none of them shown it has no
// owner.
TEST_F(Activation, BoxesAreOwnedByTheWindowTheySpeakFor)
{
    ui().expectMsgBox().ownedBy(&main);
    platform().MsgBox(QStringLiteral("main"));

    activate(&host); // the host is active: the box is still the program's
    ui().expectInputBox().ownedBy(&main).cancel();
    platform().InputBox(QStringLiteral("main, host active"));

    QDialog outer(&main);
    outer.setObjectName(QStringLiteral("outer"));
    QDialog inner; // a form shown without a parent
    inner.setObjectName(QStringLiteral("inner"));
    ui().onForm(QStringLiteral("outer"), [&](QWidget &f) {
        platform().MsgBox(QStringLiteral("outer"));
        platform().ShowModal(inner);
        platform().MsgBox(QStringLiteral("outer again"));
        f.hide();
    });
    ui().onForm(QStringLiteral("inner"), [&](QWidget &f) {
        platform().MsgBox(QStringLiteral("inner"));
        f.hide();
    });
    ui().expectMsgBox().text(QStringLiteral("outer")).ownedBy(&outer);
    ui().expectMsgBox().text(QStringLiteral("inner")).ownedBy(&inner);
    ui().expectMsgBox().text(QStringLiteral("outer again")).ownedBy(&outer);
    platform().ShowModal(outer);

    ui().expectMsgBox().text(QStringLiteral("after")).ownedBy(&main);
    platform().MsgBox(QStringLiteral("after"));

    main.hide();
    ui().expectMsgBox().text(QStringLiteral("no window")).ownedBy(nullptr);
    platform().MsgBox(QStringLiteral("no window"));
}

// Shown as windows, the program's own boxes never make another application
// active; a box of no window would.
TEST_F(Activation, OwnBoxesKeepTheProgramActive)
{
    ui().showBoxesAsWindows(&desktop());
    activate(&main);
    told.clear();
    ui().expectMsgBox().then([&] {
        EXPECT_NE(desktop().activeWindow(), &main); // the box has the focus
        EXPECT_TRUE(platform().isActiveApplication());
    });
    platform().MsgBox(QStringLiteral("?"));
    ui().expectInputBox().cancel();
    platform().InputBox(QStringLiteral("?"));
    EXPECT_EQ(desktop().activeWindow(), &main);
    EXPECT_TRUE(told.empty());

    // The program's box while the host is active: the program comes forward
    // (as the window system brings the box's owner), and stays.
    activate(&host);
    told.clear();
    ui().expectMsgBox();
    platform().MsgBox(QStringLiteral("?"));
    EXPECT_EQ(told, (std::vector<bool>{true}));
    EXPECT_EQ(desktop().activeWindow(), &main);
}

} // namespace
