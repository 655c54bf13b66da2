#include "app/strip_session.h"
#include "app/frm_main.h"
#include "host/host_registry.h"

#include <QJsonArray>
#include <QTimer>

namespace app {

StripSession::StripSession(platform::Platform &platform, host::HostRegistry &hosts,
                           acad::AcadConnector &connector)
    : m_platform(platform), m_hosts(hosts), m_connector(connector)
{
    m_hosts.setCompanionCommand(commandName(), [this] { showStrip(); });
}

StripSession::~StripSession()
{
    m_hosts.setCompanionCommand(QString(), nullptr);
}

QString StripSession::commandName()
{
    return QStringLiteral("Lamoria");
}

bool StripSession::takeLaterStart(const QJsonObject &request)
{
    if (stripRunning())
        return m_program->pu_fun_bTakeLaterStart(request);
    QStringList drawings;
    for (const QJsonValue &v : request.value(QStringLiteral("drawings")).toArray())
        if (!v.toString().isEmpty())
            drawings.append(v.toString());
    // Answered first; the work follows from the event loop.  Before the
    // first strip is shown (the entry shows it next) only the drawings open.
    const bool restart = m_program != nullptr;
    QTimer::singleShot(0, this, [this, drawings, restart] {
        m_hosts.open(drawings, true);
        if (restart)
            showStrip();
    });
    return true;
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
            [this](const QStringList &drawings) { m_hosts.open(drawings, true); });
    connect(m_program.get(), &Program::ended, this, &StripSession::stripEnded);
    m_program->Main();
}

} // namespace app
