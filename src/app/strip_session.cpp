#include "app/strip_session.h"
#include "app/frm_main.h"
#include "host/host_registry.h"

namespace app {

StripSession::StripSession(platform::Platform &platform, host::HostRegistry &hosts,
                           acad::AcadConnector &connector)
    : m_platform(platform), m_hosts(hosts), m_connector(connector)
{
    m_hosts.setCompanionCommand(commandText(), [this] { showStrip(); });
}

StripSession::~StripSession()
{
    m_hosts.setCompanionCommand(QString(), nullptr);
}

QString StripSession::commandText()
{
    return QStringLiteral("Show &Lamoria");
}

void StripSession::showStrip()
{
    if (stripRunning()) {
        const platform::Hwnd h = m_program->mainHwnd();
        m_platform.ShowRestored(h);
        m_platform.SetForegroundWindow(h);
        return;
    }
    // The instance that ended stays until the session goes: this may run
    // inside one of its own handlers' nested loops.
    if (m_program)
        m_ended.push_back(std::move(m_program));
    m_program = std::make_unique<Program>(m_platform, m_connector);
    connect(m_program.get(), &Program::drawingsHandedOver, this,
            [this](const QStringList &drawings) { m_hosts.open(drawings); });
    connect(m_program.get(), &Program::ended, this, &StripSession::stripEnded);
    m_program->Main();
}

} // namespace app
