// The host window as a drawing viewer: standard keys, dropped files, recent
// drawings, the unsaved mark, the status bar, F1, linetype dashes, zoom.
#include "host_test_support.h"

#include "host/automation.h"
#include "host/translations.h"
#include "host/ui/drawing_view.h"
#include "host/ui/host_window.h"
#include "host/ui/linetype_dashes.h"
#include "host/ui/recent_files.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QDir>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <cmath>

using namespace hosttest;

namespace {

// A small R12 drawing: a DASHED linetype (10 dash, 5 gap), a red line on a
// layer drawn DASHED, a frozen and an off layer each with a line far away,
// and limits of 0,0 to 1000,800.
QByteArray dashedDrawing(double ltscale = 1.0, double objectScale = 1.0)
{
    // Each string is a group code and its value. The header's 40 sets $LTSCALE, the 48 on the line
    // on layer D sets that line's own linetype scale, and DASHED lists 73 2 elements under 49: 10
    // (a dash) and -5 (a gap, since it is negative), for a total of 15. The dash on screen is
    // therefore 10 * ltscale * objectScale units long. Layer F has 70 1, making it frozen. Layer
    // OFF has a negative colour, making it off.
    QStringList l = {"0 SECTION", "2 HEADER", "9 $ACADVER", "1 AC1009", "9 $LTSCALE",
                     QStringLiteral("40 %1").arg(ltscale), "9 $LIMMIN", "10 0.0", "20 0.0", "9 $LIMMAX",
                     "10 1000.0", "20 800.0", "0 ENDSEC",
                     "0 SECTION", "2 TABLES", "0 TABLE", "2 LTYPE", "70 2",
                     "0 LTYPE", "2 CONTINUOUS", "70 0", "3 Solid line", "72 65", "73 0", "40 0.0",
                     "0 LTYPE", "2 DASHED", "70 0", "3 __ __ __", "72 65", "73 2", "40 15.0", "49 10.0",
                     "49 -5.0", "0 ENDTAB",
                     "0 TABLE", "2 LAYER", "70 4",
                     "0 LAYER", "2 0", "70 0", "62 7", "6 CONTINUOUS",
                     "0 LAYER", "2 D", "70 0", "62 1", "6 DASHED",
                     "0 LAYER", "2 F", "70 1", "62 3", "6 CONTINUOUS",
                     "0 LAYER", "2 OFF", "70 0", "62 -4", "6 CONTINUOUS",
                     "0 ENDTAB", "0 ENDSEC",
                     "0 SECTION", "2 ENTITIES",
                     "0 LINE", "8 D", QStringLiteral("48 %1").arg(objectScale), "10 0.0", "20 0.0", "30 0.0",
                     "11 150.0", "21 0.0", "31 0.0",
                     "0 LINE", "8 0", "10 0.0", "20 40.0", "30 0.0", "11 150.0", "21 40.0", "31 0.0",
                     "0 LINE", "8 F", "10 9000.0", "20 9000.0", "30 0.0", "11 9100.0", "21 9000.0", "31 0.0",
                     "0 LINE", "8 OFF", "10 -9000.0", "20 -9000.0", "30 0.0", "11 -9100.0", "21 -9000.0",
                     "31 0.0",
                     "0 ENDSEC", "0 EOF"};
    return dxfFromLines(l);
}

// Every test starts with an empty recent-drawings list and a shown 900x700 window on the fixture's
// test drawing.
class HostViewerTest : public HostFixture {
protected:
    // Asks the base fixture for a host with a window. SetUp asserts that the window is there
    // before any test grabs or clicks it.
    bool withWindows() const override { return true; }
    void SetUp() override
    {
        HostFixture::SetUp();
        // The list is cleared before the host starts, so the recent-drawing tests compare against
        // only what they open themselves.
        host::RecentFiles().clear();
        hostPtr = startOnTestDrawing();
        window = hostPtr->window();
        ASSERT_NE(window, nullptr);
        // The fixed size keeps pixel counts and margins comparable between runs. Making the window
        // active lets key clicks reach its shortcuts. processEvents lets the show and resize take
        // effect before the first grab.
        window->resize(900, 700);
        window->show();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }
    host::DrawingView *view() { return window->view(); }
    void open(const QByteArray &bytes, const QString &name = QStringLiteral("dashed.dxf"))
    {
        // The ASSERT inside this void helper only leaves the helper, so a failed open still lets
        // the calling test run on, against the previous drawing.
        ASSERT_TRUE(window->openPath(writeFile(name, bytes)));
        QApplication::processEvents();
    }
    // Joined with newlines so that contains() checks can find a message anywhere in the command
    // history.
    QString history() { return hostPtr->commandLine().history().join(QLatin1Char('\n')); }
    void type(const QString &line)
    {
        // The carriage return ends the line as Enter would. processEvents lets the command act
        // before the test looks at its effects.
        hostPtr->commandLine().typeText(line + QLatin1Char('\r'));
        QApplication::processEvents();
    }
    // The widget rectangle a rectangle of the drawing appears in.
    QRectF onScreen(const QRectF &r) { return view()->viewTransform().mapRect(r); }

    std::shared_ptr<host::Host> hostPtr;
    host::HostWindow *window = nullptr;
};

// ---- keys, drop, recent drawings, unsaved mark, status bar --------------------

TEST_F(HostViewerTest, StandardKeysOpenSaveCloseAndMakeNewDrawings)
{
    const QString second = writeFile(QStringLiteral("second.dxf"), testDrawing());
    // The queued path answers the next open dialog, so Ctrl+O opens second.dxf without anyone
    // answering. The host then holds the test drawing plus this one.
    dialogs->openAnswers.push_back(second);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(hostPtr->drawings().size(), 2u);
    EXPECT_EQ(hostPtr->activeDrawing()->name(), "second.dxf");

    // Ctrl+N adds a third drawing, which gets the first new-drawing name, Drawing1.dxf.
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(hostPtr->drawings().size(), 3u);
    EXPECT_EQ(hostPtr->activeDrawing()->name(), "Drawing1.dxf");

    // Ctrl+S on a new drawing asks for a name; Ctrl+Shift+S always does.
    const QString saved = path(QStringLiteral("new.dxf"));
    // A new drawing has no file yet, so plain Ctrl+S takes this queued answer from the save
    // dialog.
    dialogs->saveAnswers.push_back(saved);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(hostPtr->activeDrawing()->name(), "new.dxf");
    const QString copy = path(QStringLiteral("copy.dxf"));
    dialogs->saveAnswers.push_back(copy);
    // Save As takes the next queued name, and the active drawing is renamed to it.
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(hostPtr->activeDrawing()->name(), "copy.dxf");

    // Ctrl+S on a saved drawing writes it without asking.
    hostPtr->activeDrawing()->drawing().setDirty(true);
    // The drawing is marked unsaved above and its file is removed here, so the existence check
    // afterwards proves that Ctrl+S wrote it again without taking any dialog answer.
    QFile::remove(copy);
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(copy));

    // Ctrl+W closes the active drawing, going from 3 drawings to 2. The empty error list shows
    // that no step along the way reported a failure.
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(hostPtr->drawings().size(), 2u);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(HostViewerTest, DroppedDxfFilesOpenOthersAreRefused)
{
    const QString a = writeFile(QStringLiteral("a.dxf"), testDrawing());
    const QString b = writeFile(QStringLiteral("B.DXF"), testDrawing());
    const QString text = writeFile(QStringLiteral("notes.txt"), "hello");

    // Builds drag data holding the files as local URLs. The events below do not take ownership of
    // it, so each result is held in a unique_ptr.
    auto mime = [](const QStringList &files) {
        auto *m = new QMimeData;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        m->setUrls(urls);
        return m;
    };
    std::unique_ptr<QMimeData> textOnly(mime({text}));
    // A drag carrying only a text file is not accepted.
    QDragEnterEvent refuse(QPoint(10, 10), Qt::CopyAction, textOnly.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &refuse);
    EXPECT_FALSE(refuse.isAccepted());

    // One DXF among the files is enough to accept the drag. On the drop, the DXF files open in
    // list order after the test drawing at index 0, the upper-case B.DXF included, and the text
    // file is skipped without an error.
    std::unique_ptr<QMimeData> both(mime({a, text, b}));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, both.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, both.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    ASSERT_EQ(hostPtr->drawings().size(), 3u);
    EXPECT_EQ(hostPtr->drawings()[1]->name(), "a.dxf");
    EXPECT_EQ(hostPtr->drawings()[2]->name(), "B.DXF");
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(HostViewerTest, RecentDrawingsNewestFirstAndReopened)
{
    const QString a = writeFile(QStringLiteral("a.dxf"), testDrawing());
    const QString b = writeFile(QStringLiteral("b.dxf"), testDrawing());
    // syncState runs after each open, as it would between user actions. The list is then checked
    // newest first, with absolute paths.
    ASSERT_TRUE(window->openPath(a));
    window->syncState();
    ASSERT_TRUE(window->openPath(b));
    window->syncState();
    // The user's opens only: not the drawing the test's host was started on.
    const QStringList recent = host::RecentFiles().files();
    EXPECT_EQ(recent, QStringList({QFileInfo(b).absoluteFilePath(), QFileInfo(a).absoluteFilePath()}));

    // A file gone since is not offered; the menu opens the others.
    QFile::remove(a);
    // The menu's entries are built when it is about to show. Emitting the signal by hand builds
    // them without showing the menu, and that is the point where the removed a.dxf is left out.
    emit window->recentMenu()->aboutToShow();
    QStringList labels;
    QAction *first = nullptr;
    // Separators are skipped. The first remaining action belongs to b.dxf, the only file still on
    // the list that exists.
    for (QAction *act : window->recentMenu()->actions())
        if (!act->isSeparator()) {
            labels << act->text();
            if (!first)
                first = act;
        }
    EXPECT_FALSE(labels.join('\n').contains(QStringLiteral("a.dxf"))) << labels.join('\n').toStdString();
    // b is closed first, so b.dxf can only be active afterwards if triggering the menu entry
    // reopened it.
    hostPtr->close(hostPtr->activeDrawing().get()); // b closed
    ASSERT_NE(first, nullptr);
    first->trigger();
    EXPECT_EQ(hostPtr->activeDrawing()->name(), "b.dxf");
}

// Only a user's own opens are kept: the program's command line and the
// window's; a host a program or a test starts on drawings leaves the list
// alone.
TEST_F(HostViewerTest, RecentDrawingsKeepOnlyTheUsersOpens)
{
    const QString byProgram = writeFile(QStringLiteral("program.dxf"), testDrawing());
    const QString byCommandLine = writeFile(QStringLiteral("command-line.dxf"), testDrawing());
    const QString later = writeFile(QStringLiteral("later.dxf"), testDrawing());
    // Opens and starts made by a program, without the extra flags, leave the list empty.
    registry->open({byProgram});
    registry->start({byProgram});
    window->syncState();
    EXPECT_EQ(host::RecentFiles().files(), QStringList());

    // A start with both flags set and a later open with its flag set count as the user's command
    // line. They are listed newest first: later, then command-line.
    registry->start({byCommandLine}, true, true);
    registry->open({later}, true); // a later start's command line
    EXPECT_EQ(host::RecentFiles().files(),
              QStringList({QFileInfo(later).absoluteFilePath(), QFileInfo(byCommandLine).absoluteFilePath()}));
}

TEST_F(HostViewerTest, UnsavedMarkInTitleAndTabAndStatusBar)
{
    window->syncState();
    // The title ends with the active drawing's name in brackets.
    EXPECT_EQ(window->windowTitle(), "Lamoria Drawing Host - [test.dxf]");
    auto app = host::HostConnector(*registry).GetObject();
    // Adding a layer through the automation object makes the drawing unsaved. syncState then adds
    // the asterisk to the title and to the drawing's tab.
    app->ActiveDocument()->Layers()->Add(QStringLiteral("NEW-LAYER"));
    window->syncState();
    EXPECT_EQ(window->windowTitle(), "Lamoria Drawing Host - [test.dxf*]");
    EXPECT_EQ(window->drawingTabs()->tabText(0), "test.dxf*");
    EXPECT_EQ(app->Caption(), window->windowTitle());

    // The current layer in the status bar follows the drawing.
    app->ActiveDocument()->setActiveLayer(app->ActiveDocument()->Layers()->Item(QStringLiteral("NEW-LAYER")));
    window->syncState();
    EXPECT_TRUE(window->layerLabel()->text().endsWith(QStringLiteral("NEW-LAYER")));

    // The queued Save answer is cleared after the save, so it cannot answer a later question in
    // this test.
    dialogs->saveChangesAnswers.push_back(host::HostDialogs::SaveAnswer::Save);
    hostPtr->activeDrawing()->save();
    window->syncState();
    EXPECT_EQ(window->windowTitle(), "Lamoria Drawing Host - [test.dxf]");
    EXPECT_EQ(window->drawingTabs()->tabText(0), "test.dxf");
    dialogs->saveChangesAnswers.clear();

    // The cursor's drawing coordinates.
    const QPointF at = view()->viewTransform().map(QPointF(12.5, -3.25));
    QMouseEvent move(QEvent::MouseMove, at, view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
    const QStringList xy = window->coordinatesLabel()->text().split(QStringLiteral(", "));
    ASSERT_EQ(xy.size(), 2) << window->coordinatesLabel()->text().toStdString();
    EXPECT_NEAR(xy[0].toDouble(), 12.5, 0.01);
    EXPECT_NEAR(xy[1].toDouble(), -3.25, 0.01);
}

TEST_F(HostViewerTest, F1AndHelpListTheCommands)
{
    // An unknown command prints a hint that mentions F1.
    type(QStringLiteral("NOSUCH"));
    EXPECT_TRUE(history().contains(QStringLiteral("Press F1")));
    QTest::keyClick(window, Qt::Key_F1);
    const QString h = history();
    // Each command is listed with its alias in parentheses, where it has one.
    for (const char *name : {"-LAYER (-LA)", "SCRIPT (SCR)", "ZOOM (Z)", "VPLAYER", "FILEDIA", "HELP (?)"})
        EXPECT_TRUE(h.contains(QString::fromLatin1(name))) << name << "\n" << h.toStdString();
    // Typing HELP must print more than five further lines.
    const qsizetype before = hostPtr->commandLine().history().size();
    type(QStringLiteral("HELP"));
    EXPECT_GT(hostPtr->commandLine().history().size(), before + 5);
}

// ---- linetypes --------------------------------------------------------------

// The dashes of one horizontal line on screen: lengths of the runs of lit
// pixels and of the gaps between them, in pixels, along the line's row.
struct Runs {
    // The lengths of the lit runs and of the unlit runs, in pixels, in the order they occur along
    // the row.
    std::vector<int> dashes, gaps;
};

// Scans the columns x0 to x1 inclusive. A column counts as lit if any of the rows row-1 to row+1
// is reddish enough, which tolerates a line drawn a pixel off its mapped row. For qRgb(255,0,0)
// the red threshold is 24 + 231/2 = 139. Green and blue must stay under 120, so the white line
// does not count.
Runs runsAlong(const QImage &img, int row, int x0, int x1, QRgb colour)
{
    Runs r;
    auto lit = [&](int x) {
        for (int y = row - 1; y <= row + 1; ++y) {
            if (y < 0 || y >= img.height())
                continue;
            const QRgb p = img.pixel(x, y);
            // More than half way from the background to the colour.
            if (qRed(p) > 24 + (qRed(colour) - 24) / 2 && qGreen(p) < 120 && qBlue(p) < 120)
                return true;
        }
        return false;
    };
    // Starts in the state of x0 and counts columns in that state. Each change pushes the finished
    // run onto dashes or gaps, and the last run is pushed after the loop. For example, lit, lit,
    // dark, dark, dark, lit gives dashes {2, 1} and gaps {3}.
    int run = 0;
    bool on = lit(x0);
    for (int x = x0; x <= x1; ++x) {
        const bool now = lit(x);
        if (now == on) {
            ++run;
            continue;
        }
        (on ? r.dashes : r.gaps).push_back(run);
        on = now;
        run = 1;
    }
    (on ? r.dashes : r.gaps).push_back(run);
    return r;
}

// ltscale goes into the header and objectScale onto the dashed line. pixelsPerUnit is the zoom the
// test asks the view for.
struct DashCase {
    double ltscale;
    double objectScale;
    double pixelsPerUnit;
};

class HostDashTest : public HostViewerTest, public ::testing::WithParamInterface<DashCase> {};

TEST_P(HostDashTest, DashLengthsOnScreenMatchThePattern)
{
    const DashCase c = GetParam();
    open(dashedDrawing(c.ltscale, c.objectScale));
    // Show 0..W at the wanted pixels per unit.
    const double w = view()->width() / c.pixelsPerUnit;
    const double h = view()->height() / c.pixelsPerUnit;
    view()->zoomWindow(QPointF(-5, -h / 2), QPointF(w - 5, h / 2));
    // The scale actually reached. The window may be fitted by the other direction, so it is
    // allowed to be 5% off.
    const double k = view()->viewTransform().m11();
    ASSERT_NEAR(k, c.pixelsPerUnit, c.pixelsPerUnit * 0.05);
    QApplication::processEvents();
    const QImage img = view()->grab().toImage();
    const QPointF start = view()->viewTransform().map(QPointF(0, 0));
    const QPointF end = view()->viewTransform().map(QPointF(150, 0));
    // The scan starts one pixel after the line's start and stops two pixels before its end, or at
    // the image's last column, so the line's end caps are not counted.
    const int x1 = std::min(static_cast<int>(end.x()) - 2, img.width() - 1);
    const Runs r = runsAlong(img, static_cast<int>(std::lround(start.y())), static_cast<int>(start.x()) + 1, x1,
                             qRgb(255, 0, 0));
    // The expected pixel lengths. For DashCase{0.5, 2, 3.0} the scale is 1, so dashes are 30 px
    // and gaps 15 px. For {1, 1, 0.3}, dashes are 3 px and gaps 1.5 px, still inside the 2.5 px
    // tolerance.
    const double scale = c.ltscale * c.objectScale;
    const double dash = 10 * scale * k, gap = 5 * scale * k;
    // Whole dashes and gaps only (the first and last runs may be cut).
    ASSERT_GE(r.dashes.size(), 3u);
    ASSERT_GE(r.gaps.size(), 2u);
    // The first and last runs are skipped because the scan's ends may cut them. At least three
    // dashes and two gaps leave one whole dash and one whole gap to check.
    for (size_t i = 1; i + 1 < r.dashes.size(); ++i)
        EXPECT_NEAR(r.dashes[i], dash, 2.5) << "dash " << i;
    for (size_t i = 1; i + 1 < r.gaps.size(); ++i)
        EXPECT_NEAR(r.gaps[i], gap, 2.5) << "gap " << i;

    // The line on layer "0" (Continuous) is solid: one run over its length.
    const QPointF solid = view()->viewTransform().map(QPointF(0, 40));
    if (solid.y() > 2 && solid.y() < img.height() - 2) {
        auto white = [&](int x) {
            const int row = static_cast<int>(std::lround(solid.y()));
            for (int y = row - 1; y <= row + 1; ++y) {
                const QRgb p = img.pixel(x, y);
                if (qRed(p) > 110 && qGreen(p) > 110 && qBlue(p) > 110)
                    return true;
            }
            return false;
        };
        int gaps = 0;
        for (int x = static_cast<int>(solid.x()) + 2; x < x1; ++x)
            gaps += white(x) ? 0 : 1;
        EXPECT_EQ(gaps, 0);
    }
}

// Cases are named case0 to case4 from their index, because the double members would not make valid
// test names.
INSTANTIATE_TEST_SUITE_P(Zooms, HostDashTest,
                         ::testing::Values(DashCase{1, 1, 2.0}, DashCase{1, 1, 4.0}, DashCase{0.5, 2, 3.0},
                                           DashCase{2, 1, 1.5}, DashCase{1, 1, 0.3}),
                         [](const ::testing::TestParamInfo<DashCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

TEST(LinetypeDashes, PatternLaidAlongAPolyline)
{
    using P = QPointF;
    struct Case {
        const char *what;
        std::vector<double> pattern;
        std::vector<QPolygonF> dashes;
    };
    // An L: 20 to the right, then 20 up.
    const std::vector<QPointF> ell = {{0, 0}, {20, 0}, {20, 20}};
    const std::vector<Case> cases = {
        {"dash, gap, dot, gap", {10, -5, 0, -5},
         {{P(0, 0), P(10, 0)}, {P(15, 0), P(15, 0)}, {P(20, 0), P(20, 10)}, {P(20, 15), P(20, 15)}}},
        {"a dash round the corner, the last one cut", {25, -5},
         {{P(0, 0), P(20, 0), P(20, 5)}, {P(20, 10), P(20, 20)}}},
        {"a gap first", {-4, 8}, {{P(4, 0), P(12, 0)}, {P(16, 0), P(20, 0), P(20, 4)}, {P(20, 8), P(20, 16)}}},
    };
    for (const Case &c : cases) {
        std::vector<QPolygonF> out;
        ASSERT_TRUE(host::dashPolyline(ell, false, c.pattern, out)) << c.what;
        EXPECT_EQ(out, c.dashes) << c.what;
    }
    // Too many pieces: nothing, drawn solid by the caller.
    std::vector<QPolygonF> out;
    // A 1e6-long line with a 1-on, 1-off pattern would need 500,000 dashes, far over the limit of
    // 1000 given last. The call fails and leaves out empty.
    EXPECT_FALSE(host::dashPolyline({{0, 0}, {1e6, 0}}, false, {1, -1}, out, 1000));
    EXPECT_TRUE(out.empty());
}

// ---- zoom ------------------------------------------------------------------

TEST_F(HostViewerTest, ExtentsFitWhatIsDrawnAndZoomCommandOptions)
{
    open(dashedDrawing());
    // Extents: the two lines (0..150 x 0..40) fill the view; the frozen and
    // off layers' lines far away do not count.
    view()->zoomExtents();
    QRectF r = onScreen(QRectF(0, 0, 150, 40));
    EXPECT_GT(r.width(), view()->width() - 20.0);
    EXPECT_GE(r.left(), 0);
    EXPECT_LE(r.right(), view()->width());
    // Kept for comparison after ZOOM Previous and after ZOOM Extents, which must both land on
    // exactly this transform.
    const QTransform extents = view()->viewTransform();

    // ZOOM Window by two typed corners, then Previous goes back.
    type(QStringLiteral("ZOOM"));
    type(QStringLiteral("W"));
    type(QStringLiteral("0,0"));
    type(QStringLiteral("15,15"));
    r = onScreen(QRectF(0, 0, 15, 15));
    EXPECT_GT(r.height(), view()->height() - 20.0);
    // Z is accepted as the command's alias and P as Previous.
    type(QStringLiteral("Z"));
    type(QStringLiteral("P"));
    EXPECT_EQ(view()->viewTransform(), extents);

    // ZOOM All takes the limits (0,0 - 1000,800) and every object.
    type(QStringLiteral("_zoom"));
    type(QStringLiteral("a"));
    // The far lines run from (-9100,-9000) to (9100,9000). All counts them even on the frozen and
    // off layers, and they contain the limits, so this box must fit inside the view with 1 px of
    // slack and fill at least 90% of it one way.
    r = onScreen(QRectF(-9100, -9000, 18200, 18000));
    EXPECT_GE(r.left(), -1);
    EXPECT_LE(r.right(), view()->width() + 1);
    EXPECT_GT(std::max(r.width() / view()->width(), r.height() / view()->height()), 0.9);

    // ZOOM Extents; a typed first corner starts a window; nonsense asks again.
    type(QStringLiteral("ZOOM"));
    type(QStringLiteral("E"));
    EXPECT_EQ(view()->viewTransform(), extents);
    type(QStringLiteral("ZOOM"));
    // An unknown keyword prints the message and keeps ZOOM waiting. A typed point then starts a
    // window, as the command's first answer.
    type(QStringLiteral("nonsense"));
    EXPECT_TRUE(history().contains(QStringLiteral("Point or option keyword required.")));
    EXPECT_TRUE(hostPtr->commandLine().commandActive());
    type(QStringLiteral("0,0"));
    type(QStringLiteral("15,15"));
    EXPECT_FALSE(hostPtr->commandLine().commandActive());
    EXPECT_GT(onScreen(QRectF(0, 0, 15, 15)).height(), view()->height() - 20.0);

    // Previous with nothing left says so.
    for (int i = 0; i < 12; ++i)
        view()->zoomPrevious();
    type(QStringLiteral("ZOOM"));
    type(QStringLiteral("P"));
    EXPECT_TRUE(history().contains(QStringLiteral("No previous view saved.")));
}

TEST_F(HostViewerTest, MiddleButtonDoubleClickZoomsToExtents)
{
    open(dashedDrawing());
    view()->zoomExtents();
    const QTransform extents = view()->viewTransform();
    view()->zoomWindow(QPointF(0, 0), QPointF(5, 5));
    ASSERT_NE(view()->viewTransform(), extents);
    const QPointF at(50, 50);
    // A middle-button double click anywhere in the view goes back to the extents transform saved
    // above.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view()->mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view(), &dbl);
    EXPECT_EQ(view()->viewTransform(), extents);
}

// A real drawing from the samples: the extents leave no wide empty margin.
TEST_F(HostViewerTest, ExtentsOfARealSampleFillTheView)
{
    const QString example = QStringLiteral(LAMORIA_SOURCE_DIR "/examples/example.dxf");
    if (!QFileInfo::exists(example))
        GTEST_SKIP() << "examples/example.dxf is not there";
    ASSERT_TRUE(window->openPath(example));
    QApplication::processEvents();
    view()->zoomExtents();
    QApplication::processEvents();
    const QImage img = view()->grab().toImage();
    // The top-left pixel is taken as the background. Every pixel that differs from it widens the
    // box of what was drawn.
    const QRgb bg = img.pixel(0, 0);
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != bg) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    // One direction touches the view's edges but for the small margin.
    const bool fillsWidth = left <= 12 && right >= img.width() - 13;
    const bool fillsHeight = top <= 12 && bottom >= img.height() - 13;
    EXPECT_TRUE(fillsWidth || fillsHeight)
        << left << "," << top << " - " << right << "," << bottom << " of " << img.width() << "x" << img.height();
}

} // namespace

namespace {

// Pictures for the README: the host in Japanese on a real drawing with
// dashed linetypes, the cursor's coordinates in the status bar, and its
// File menu open.  Only with LAMORIA_SCREENSHOT_DIR set; run under a real X
// server (xvfb-run, QT_QPA_PLATFORM=xcb) so that the open menu is captured.
TEST_F(HostViewerTest, ScreenshotsInJapanese)
{
    // The test runs only when the screenshot directory variable is set and the sample exists.
    const QString dir = qEnvironmentVariable("LAMORIA_SCREENSHOT_DIR");
    const QString sample = QStringLiteral(LAMORIA_SHARED_DIR "/samples/gen_r2000_cp932_japanese.dxf");
    if (dir.isEmpty() || !QFileInfo::exists(sample))
        GTEST_SKIP() << "LAMORIA_SCREENSHOT_DIR not set or the sample is not there";
    QDir().mkpath(dir);
    // Kept alive for the rest of the test, while the new window is built and captured.
    host::Translations ja{QLocale(QLocale::Japanese, QLocale::Japan)};
    // The window made again, now in Japanese.
    registry.reset();
    registry = std::make_unique<host::HostRegistry>(dialogs, true);
    // Copies the sample under a Japanese file name, so the title and tab show non-Latin text. The
    // lambda reads the sample's bytes.
    const QString copy = writeFile(QStringLiteral("平面図.dxf"), [&] {
        QFile f(sample);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    hostPtr = registry->start({copy});
    window = hostPtr->window();
    window->setGeometry(40, 40, 1100, 760);
    window->show();
    QApplication::processEvents();
    view()->zoomWindow(QPointF(0, 0), QPointF(60, 40));
    // The cursor is placed on a known drawing point, so the status bar shows its coordinates in
    // the picture.
    const QPointF at = view()->viewTransform().map(QPointF(31.25, 18.5));
    QMouseEvent move(QEvent::MouseMove, at, view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
    // Leaves ZOOM waiting, so its prompt appears on the command line in the picture.
    hostPtr->commandLine().typeText(QStringLiteral("ZOOM\r"));
    window->syncState();
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(300);
    EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/host_ja.png")));
    QMenu *file = window->menuBar()->actions().front()->menu();
    file->popup(window->mapToGlobal(QPoint(4, window->menuBar()->height())));
    QTest::qWait(300);
    // A popup menu is a window of its own and does not appear in window->grab(), so the whole
    // screen is grabbed and cut down to the window's frame.
    const QPixmap screen = window->screen()->grabWindow(0);
    EXPECT_TRUE(screen.copy(window->frameGeometry().adjusted(0, 0, 0, 0)).save(dir + QStringLiteral("/host_ja_menu.png")));
    file->hide();
}

} // namespace
