/*
 * Keeps every host started in this program instance, in start order, and sends opens to the most
 * recent one still running. start builds a host, gives it a window and the stored companion
 * command, opens the drawings and falls back to a new drawing. The dialogs object is shared by
 * every host, and HostConnector reaches hosts only through this registry.
 */
#include "host/host_registry.h"
#include "host/dxf/error_texts.h"

#include "host/automation.h"
#include "host/host.h"
#include "host/ui/host_window.h"
#include "host/ui/platform_host_dialogs.h"
#include "host/ui/recent_files.h"

#include <QApplication>

namespace host {

HostRegistry::HostRegistry(std::shared_ptr<HostDialogs> dialogs, bool withWindows)
    : m_dialogs(dialogs ? std::move(dialogs) : std::make_shared<PlatformHostDialogs>()),
      m_withWindows(withWindows)
{
}

HostRegistry::~HostRegistry() = default;

std::shared_ptr<Host> HostRegistry::running() const
{
    // Scans from the back, so with hosts A, B, C where C has ended, B is returned.
    for (auto it = m_hosts.rbegin(); it != m_hosts.rend(); ++it)
        if ((*it)->isRunning())
            return *it;
    return nullptr;
}

std::shared_ptr<Host> HostRegistry::start(const QStringList &drawings, bool show, bool byUser)
{
    // Hosts that ended stay listed (their windows closed) until the registry
    // goes; running() passes over them.
    auto host = std::make_shared<Host>(m_dialogs);
    m_hosts.push_back(host);

    // A window needs a QApplication; under a plain QCoreApplication the host stays windowless even
    // when windows were asked for.
    const bool gui = m_withWindows && qobject_cast<QApplication *>(QCoreApplication::instance());
    HostWindow *window = gui ? new HostWindow(*host) : nullptr;
    if (window)
        host->setWindow(window);

    if (window)
        window->setCompanionCommand(m_companionName, m_companionRun);
    openIn(*host, drawings, byUser);
    // When none of the drawings could be read, or none were given, the host is left with a new
    // drawing rather than none.
    if (host->drawings().empty())
        host->newDrawing();
    if (window && show)
        window->show();
    return host;
}

void HostRegistry::openIn(Host &host, const QStringList &drawings, bool byUser)
{
    for (const QString &path : drawings) {
        try {
            host.open(path);
            if (byUser)
                RecentFiles().add(path);
        } catch (const acad::AcadError &e) {
            // Only acad::AcadError is caught, so one bad file does not stop the rest. For a
            // windowless host the dialog has a null parent.
            m_dialogs->showError(host.window(), e.description());
        }
    }
}

void HostRegistry::open(const QStringList &drawings, bool byUser)
{
    if (drawings.isEmpty())
        return;
    if (auto host = running()) {
        openIn(*host, drawings, byUser);
        if (HostWindow *window = host->window()) {
            window->show();
            window->raise();
        }
        return;
    }
    start(drawings, true, byUser);
}

void HostRegistry::setCompanionCommand(const QString &name, std::function<void()> run)
{
    m_companionName = name;
    m_companionRun = std::move(run);
    // Hosts that have ended keep their old command; start passes the stored one to hosts started
    // later.
    for (const auto &host : m_hosts)
        if (HostWindow *window = host->isRunning() ? host->window() : nullptr)
            window->setCompanionCommand(m_companionName, m_companionRun);
}

acad::ApplicationPtr HostConnector::GetObject()
{
    auto host = m_registry.running();
    if (!host)
        throw acad::AcadError(acad::err::NotRunning, errorDescription(acad::err::NotRunning));
    return applicationFor(host);
}

acad::ApplicationPtr HostConnector::CreateObject()
{
    // Passes no drawings and show false, so the new host gets a new drawing and its window is not
    // shown here.
    return applicationFor(m_registry.start({}, false));
}

} // namespace host
