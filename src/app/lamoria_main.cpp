// The program entry.  The program takes no arguments of its own but --help
// and --version, answered before anything needs a display: drawings named
// on the command line are opened by the embedded drawing host, started
// before the main window loads (the last one active), so that the start-up
// attaches to a running host.  Without arguments no host runs and the
// start-up offers to start one.
//
// One copy runs per user and display: a later start hands its drawings to
// the running copy, which opens them in its host and comes forward, and
// ends without a window of its own.
#include "app/program.h"
#include "app/program_icon.h"
#include "app/strip_session.h"
#include "host/host.h"
#include "host/host_registry.h"
#include "host/translations.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

bool anyWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

// --help and --version, read from the raw arguments: no GUI object exists
// yet, so they work without a display.  Anything after "--" is a drawing.
std::optional<int> answerInfoOptions(int argc, char **argv)
{
    const char *name = argc > 0 && argv[0] ? argv[0] : "lamoria";
    if (const char *slash = std::strrchr(name, '/'))
        name = slash + 1;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            break;
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::printf("Usage: %s [DRAWING.dxf ...]\n"
                        "\n"
                        "Lamoria: changes the layer states of a CAD drawing in bulk, beside its\n"
                        "own drawing host.  The drawings named open in the host, the last one\n"
                        "active; without drawings the program offers to start the host.\n"
                        "\n"
                        "One copy runs per user and display: a later start hands its drawings to\n"
                        "the running copy and ends.\n"
                        "\n"
                        "Options:\n"
                        "  -h, --help     show this help and exit\n"
                        "  --version      show the version and exit\n"
                        "  --             the arguments after it are drawings\n"
                        "Qt's own options (-platform, -display, ...) are taken as well.\n",
                        name);
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("Lamoria Ver2.01\n");
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    if (const std::optional<int> code = answerInfoOptions(argc, argv))
        return *code;

    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(app::programIcon()); // every window of the process
    host::Translations translations; // the system locale's language

    platform::Platform platform;

    QStringList drawings;
    QStringList args = qapp.arguments().mid(1);
    args.removeOne(QStringLiteral("--"));
    for (const QString &arg : args)
        drawings.append(QFileInfo(arg).absoluteFilePath());
    // Decided before any host opens a drawing: this process is the running
    // copy for the user and display from here on, or it ends.
    switch (app::pu_fun_iHandToFirstCopy(platform, drawings)) {
    case app::StartOutcome::HandedOver:
        return 0;
    case app::StartOutcome::NotAnswering:
        return 1;
    case app::StartOutcome::FirstCopy:
        break;
    }

    host::HostRegistry hosts;
    host::HostConnector connector(hosts);
    if (!drawings.isEmpty())
        hosts.start(drawings, true, true);

    // The strip; the hosts' menu shows it again once it has ended.  The
    // process ends with the strip, unless a host still shows a window: that
    // one then ends it when it is closed (asking about unsaved drawings as
    // it does).  Later starts reach the process as long as it runs.
    app::StripSession session(platform, hosts, connector);
    platform.setLaterStartHandler(
        [&session](const QJsonObject &request) { return session.takeLaterStart(request); });
    QObject::connect(&session, &app::StripSession::stripEnded, &qapp, [&qapp] {
        if (!anyWindowShown())
            qapp.quit();
    });
    session.showStrip();
    int code = 0;
    if (session.stripRunning() || anyWindowShown())
        code = qapp.exec();
    platform.setLaterStartHandler(nullptr);
    return code;
}
