// The program beside the drawing hosts of its process, as the entry point
// runs it: one strip (program instance) at a time.  The hosts' menu entry
// shows the strip again, starting a new instance when the last one ended;
// drawings a later start hands over open in the running host.
#pragma once

#include "app/program.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace host {
class HostRegistry;
}

namespace app {

class StripSession : public QObject {
    Q_OBJECT
public:
    StripSession(platform::Platform &platform, host::HostRegistry &hosts,
                 acad::AcadConnector &connector);
    ~StripSession() override;

    // The strip, now: restored and brought forward when it runs; otherwise
    // a new program instance, whose start-up runs.
    void showStrip();
    bool stripRunning() const { return m_program && !m_program->hasEnded(); }
    // The instance started last, or null.
    Program *program() const { return m_program.get(); }

    // The entry of the hosts' menu.
    static QString commandText();

signals:
    // The strip ended (the hosts may still run).
    void stripEnded();

private:
    platform::Platform &m_platform;
    host::HostRegistry &m_hosts;
    acad::AcadConnector &m_connector;
    std::unique_ptr<Program> m_program;
    std::vector<std::unique_ptr<Program>> m_ended;
};

} // namespace app
