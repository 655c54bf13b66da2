// The program beside the drawing hosts of its process, as the entry point
// runs it: one strip (program instance) at a time.  The hosts' menu entry
// shows the strip again, starting a new instance when the last one ended;
// drawings a later start hands over open in the running host (and the strip
// starts again when it had ended).
#pragma once

#include "app/program.h"

#include <QJsonObject>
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

    // A later start's request, for the platform's later-start handler of a
    // process that holds the first-copy mark for its whole life: the
    // running strip takes it; after the strip ended the drawings open in
    // the hosts and the strip starts again.
    bool takeLaterStart(const QJsonObject &request);

    // The program's name in the hosts' menu entry.
    static QString commandName();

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
