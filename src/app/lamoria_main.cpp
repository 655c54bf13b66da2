// The program entry.  The program takes no arguments of its own: drawings
// named on the command line are opened by the embedded drawing host, started
// before the main window loads (the last one active), so that the start-up
// attaches to a running host.  Without arguments no host runs and the
// start-up offers to start one.
//
// One copy runs per user: a later start hands its drawings to the running
// copy, which opens them in its host and comes forward, and ends without a
// window of its own.
#include "app/program.h"
#include "app/program_icon.h"
#include "app/strip_session.h"
#include "host/host.h"
#include "host/host_registry.h"
#include "host/translations.h"
#include "platform/platform.h"

#include <QApplication>
#include <QFileInfo>

namespace {

bool anyWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(app::programIcon()); // every window of the process
    host::Translations translations; // the system locale's language

    platform::Platform platform;

    QStringList drawings;
    for (const QString &arg : qapp.arguments().mid(1))
        drawings.append(QFileInfo(arg).absoluteFilePath());
    if (app::pu_fun_bHandToFirstCopy(platform, drawings))
        return 0;

    host::HostRegistry hosts;
    host::HostConnector connector(hosts);
    if (!drawings.isEmpty())
        hosts.start(drawings, true);

    // The strip; the hosts' menu shows it again once it has ended.  The
    // process ends with the strip, unless a host still shows a window: that
    // one then ends it when it is closed (asking about unsaved drawings as
    // it does).
    app::StripSession session(platform, hosts, connector);
    QObject::connect(&session, &app::StripSession::stripEnded, &qapp, [&qapp] {
        if (!anyWindowShown())
            qapp.quit();
    });
    session.showStrip();
    if (!session.stripRunning() && !anyWindowShown())
        return 0;
    return qapp.exec();
}
