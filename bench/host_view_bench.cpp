// Benchmark of the host window and the program's start-up on a large
// drawing: the load alone, the view's pieces made on one and on the view's
// threads, the drawing opened in a host window (from the end of the host's
// own load to the window showing it and to the first frame of the whole
// drawing), zoom and pan steps of the view (CPU time of each frame), and
// the program started beside the host until its strip is filled.
//
//   host_view_bench FILE [--steps N] [--shots PREFIX] [--program] [--pieces N] [--window]
//
// The drawing is opened in a host window twice: in a process of its own
// that does nothing before, as when the program starts its host on the
// drawing, and again in this process after the measures above, as when a
// host that has had drawings opens another.  With --shots every frame is
// also saved as PREFIX-NN.png; with --program only the load and the
// program's start-up are measured; with --pieces N only the load and the
// view's pieces, made N times on each count of threads; with --window only
// the drawing opened in a host window.
//
// FILE is best the bench shape host_bench writes (lamoria_bench_20k_1m.dxf
// in its folder).  Figures are also given over the load.
#include "quiet_backend.h"
#include "app/frm_main.h"
#include "app/program.h"
#include "host/host.h"
#include "host/host_registry.h"
#include "host/open_drawing.h"
#include "host/ui/drawing_view.h"
#include "host/ui/host_window.h"
#include "host/ui/view_items.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QProcess>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Wall and CPU time of one call.
struct Took {
    double wall = 0, cpu = 0;
};
template <typename F>
Took timed(F f)
{
    QElapsedTimer t;
    t.start();
    const double c = cpuSeconds();
    f();
    return {double(t.nsecsElapsed()) / 1e9, cpuSeconds() - c};
}

// One frame as the window paints it.
QImage paintFrame(host::DrawingView &view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    return image;
}

void wheel(host::DrawingView &view, int delta)
{
    const QPointF at(view.width() * 0.4, view.height() * 0.6);
    QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &e);
}

void pan(host::DrawingView &view, QPoint by)
{
    const QPointF from(view.width() / 2.0, view.height() / 2.0);
    const QPointF to = from + QPointF(by);
    QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), Qt::MiddleButton,
                      Qt::MiddleButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, view.mapToGlobal(to), Qt::MiddleButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &release);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program started beside a host of its own on the drawing, until its
// strip is filled: the whole, the host's start and the program's part.
void programStartup(const QString &path, double loadSeconds)
{
    QTemporaryDir temp;
    QDir().mkpath(temp.path() + QStringLiteral("/program"));
    QDir().mkpath(temp.path() + QStringLiteral("/settings"));
    auto backend = std::make_shared<QuietBackend>();
    platform::PlatformOptions options;
    options.programFolder = temp.path() + QStringLiteral("/program");
    options.settingsFolder = temp.path() + QStringLiteral("/settings");
    options.appName = QStringLiteral("host_view_bench");
    options.backend = backend;
    platform::Platform platform(options);
    host::HostRegistry programHosts;
    host::HostConnector connector(programHosts);
    std::shared_ptr<host::Host> programHost;
    std::unique_ptr<app::Program> program;
    Took hostUp, programPart;
    // The program's part on the GUI thread alone: what threads beside it
    // take is in the process's CPU.
    const auto guiThreadSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    double programGui = 0;
    const Took startup = timed([&] {
        hostUp = timed([&] { programHost = programHosts.start({path}, true); });
        programPart = timed([&] {
            const double gui = guiThreadSeconds();
            program = std::make_unique<app::Program>(platform, connector);
            program->Main();
            programGui = guiThreadSeconds() - gui;
        });
    });
    std::printf("start-up: host loaded, strip filled    %8.3f s  (%.2fx the load; %d + %d layers listed)\n",
                startup.wall, startup.wall / loadSeconds, program->frmMain().LstON->count(),
                program->frmMain().LstOFF->count());
    std::printf("  the host started                     %8.3f s  (%.2fx the load)\n", hostUp.wall,
                hostUp.wall / loadSeconds);
    std::printf("  the program's part, host up          %8.3f s  (%.2fx the load; %.3f s CPU, %.3f s on the GUI thread)\n",
                programPart.wall, programPart.wall / loadSeconds, programPart.cpu, programGui);
    program->End();
    programHost->quit();
}

// A host with its window, then the drawing opened in it: the time from
// the end of the host's own load (when it has the drawing) to the window
// showing it, and to the first frame of the whole drawing (the pieces are
// made beside the window), then frames of zoom and pan steps.
bool openInWindow(const QString &path, int steps, const QString &shots)
{
    host::HostRegistry hosts;
    std::shared_ptr<host::Host> h;
    const Took started = timed([&] { h = hosts.start({}, true); });
    host::DrawingView *view = h->window() ? h->window()->view() : nullptr;
    if (!view) {
        std::fprintf(stderr, "host_view_bench: the host has no view\n");
        return false;
    }
    h->window()->resize(1600, 1000);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    double loadedAt = -1;
    QObject::connect(h.get(), &host::Host::drawingsChanged, h.get(), [&] {
        if (loadedAt < 0)
            loadedAt = double(clock.nsecsElapsed()) / 1e9;
    });
    clock.start();
    const double cpuAtOpen = cpuSeconds();
    h->open(path);
    const double windowUp = double(clock.nsecsElapsed()) / 1e9;
    if (view->makingPieces()) {
        QEventLoop loop;
        QObject::connect(view, &host::DrawingView::piecesReady, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const double made = double(clock.nsecsElapsed()) / 1e9;
    QImage firstImage;
    const Took first = timed([&] { firstImage = paintFrame(*view); });
    const double firstFrame = double(clock.nsecsElapsed()) / 1e9;
    const double cpuToFirst = cpuSeconds() - cpuAtOpen;
    // With --shots, the frames are kept as PNG files to look at.
    int shot = 0;
    const auto keep = [&](const QImage &image) {
        if (!shots.isEmpty())
            image.save(shots + QStringLiteral("-%1.png").arg(shot++, 2, 10, QLatin1Char('0')));
    };
    keep(firstImage);
    const double ownLoad = loadedAt;
    std::printf("host started, its window up            %8.3f s\n", started.wall);
    std::printf("drawing opened in it: the host's load  %8.3f s\n", ownLoad);
    std::printf("  its load to the window showing it    %8.3f s  (%.2fx its load)\n", windowUp - ownLoad,
                (windowUp - ownLoad) / ownLoad);
    std::printf("  its load to the pieces made          %8.3f s  (%.2fx its load)\n", made - ownLoad,
                (made - ownLoad) / ownLoad);
    std::printf("first paint, the whole drawing         %8.3f s  (%d objects drawn)\n", first.wall,
                view->lastPaintedItems());
    std::printf("after the load to the first frame      %8.3f s  (%.2fx its load; open to first frame %.3f s, "
                "%.3f s CPU)\n",
                firstFrame - ownLoad, (firstFrame - ownLoad) / ownLoad, firstFrame, cpuToFirst);

    std::vector<double> frames;
    auto step = [&](const char *what, auto action) {
        QImage image;
        const Took t = timed([&] {
            action();
            image = paintFrame(*view);
        });
        keep(image);
        frames.push_back(t.cpu);
        std::printf("  %-36s %8.1f ms CPU  %8.1f ms  (%d drawn)\n", what, t.cpu * 1e3, t.wall * 1e3,
                    view->lastPaintedItems());
    };
    // The frames after the first: with the grid over the pieces, which is
    // made beside the first frame.
    view->waitForPieces();
    step("frame at full extents", [] {});
    for (int i = 0; i < steps; ++i)
        step("zoom in one step", [&] { wheel(*view, 120); });
    for (int i = 0; i < steps; ++i)
        step("pan 200 px", [&] { pan(*view, QPoint(i % 2 ? -200 : 200, 120)); });
    for (int i = 0; i < steps; ++i)
        step("zoom out one step", [&] { wheel(*view, -120); });
    std::printf("view frame, median of %zu steps        %8.1f ms CPU, worst %.1f ms\n", frames.size(),
                median(frames) * 1e3, *std::max_element(frames.begin(), frames.end()) * 1e3);

    h->quit();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QStringList args = qapp.arguments();
    QString path, shots;
    int steps = 6;
    bool programOnly = false, windowOnly = false;
    int piecesRuns = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--steps") && i + 1 < args.size())
            steps = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--shots") && i + 1 < args.size())
            shots = args[++i];
        else if (args[i] == QLatin1String("--program"))
            programOnly = true;
        else if (args[i] == QLatin1String("--window"))
            windowOnly = true;
        else if (args[i] == QLatin1String("--pieces") && i + 1 < args.size())
            piecesRuns = std::max(1, args[++i].toInt());
        else if (!args[i].startsWith(QLatin1String("--")))
            path = args[i];
    }
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        std::fprintf(stderr, "usage: host_view_bench FILE [--steps N] [--shots PREFIX] [--program] [--pieces N] [--window]\n");
        return 2;
    }
    if (windowOnly)
        return openInWindow(path, steps, shots) ? 0 : 1;

    // The load alone, the measure of everything else.
    std::unique_ptr<host::Drawing> loaded;
    const Took load = timed([&] { loaded = host::Drawing::load(path); });
    std::printf("load                                   %8.3f s  %.3f s CPU\n", load.wall, load.cpu);
    if (programOnly) {
        loaded.reset();
        programStartup(path, load.wall);
        return 0;
    }
    // What the view makes of model space: every object read and flattened
    // and the grid over the pieces, on one thread and on those the view uses
    // (with --pieces N, N times each and nothing else, e.g. for a profile).
    {
        const std::vector<host::EntityId> entities = loaded->layoutEntities(0);
        for (const unsigned threads : {1u, 0u})
            for (int run = 0; run < std::max(1, piecesRuns); ++run) {
                host::ViewItems items;
                const Took made = timed([&] { items.build(*loaded, entities, threads); });
                std::printf("  view pieces made, %-18s %8.3f s  %.3f s CPU  (%.2fx the load; %zu pieces)\n",
                            threads == 1 ? "one thread" : "the view's threads", made.wall, made.cpu,
                            made.wall / load.wall, items.size());
            }
    }
    if (piecesRuns > 0)
        return 0;
    loaded.reset();

    // First in a process that has done nothing before, then in this one.
    std::printf("the drawing opened in a new host process:\n");
    std::fflush(stdout);
    QProcess fresh;
    fresh.setProcessChannelMode(QProcess::ForwardedChannels);
    fresh.start(QCoreApplication::applicationFilePath(),
                {path, QStringLiteral("--window"), QStringLiteral("--steps"), QString::number(steps)});
    fresh.waitForFinished(-1);
    std::printf("the drawing opened again in this process:\n");
    if (!openInWindow(path, steps, shots))
        return 1;

    programStartup(path, load.wall);
    return 0;
}
