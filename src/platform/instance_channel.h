// The channel between copies of the program run by one user: the first copy
// listens on a local socket named after the user's settings store; a later
// copy asks it to come forward (and hands it the drawings it was started
// on) instead of running beside it.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace platform {

// The channel's name for a settings store folder and program name: the same
// for every copy of one user, different for another user or store.
QString instanceChannelName(const QString &settingsFolder, const QString &appName);

// The listening end.  `onRequest` answers each request: true when this copy
// took it.  Requests are answered from the event loop.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    InstanceListener(const QString &name, std::function<bool(const QJsonObject &)> onRequest);
    ~InstanceListener() override;
    bool isListening() const;

private:
    std::unique_ptr<QLocalServer> m_server;
    std::function<bool(const QJsonObject &)> m_onRequest;
};

// Asks the copy listening under `name`.  True when it took the request;
// false when none listens (a stale socket included), it declined, or it did
// not answer within timeoutMs.
bool askInstance(const QString &name, const QJsonObject &request, int timeoutMs = 5000);

} // namespace platform
