// One running copy per user and display.  The first copy holds a lock on a
// file of the user's runtime folder, named after the user's settings store,
// the program and the display, for as long as it runs: taking it decides
// atomically which of two starts at the same moment is the first copy, and
// the system lets go of it however the process ends, so a killed copy
// blocks nothing.  The lock's holder listens on a local socket of the same
// name; a later copy asks it to come forward (and hands it the drawings it
// was started on) instead of running beside it.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace platform {

// The display the process shows its windows on: the X display (":0",
// "host:1", without the screen number) or the Wayland display
// ("wayland-0"), read from the running GUI platform; empty when it shows on
// none (the offscreen platform, or no GUI at all).
QString currentDisplayName();

// The name shared by the lock and the socket of a settings store, program
// name and display: the same for every copy of one user on one display,
// different for another user, store or display.
QString instanceChannelName(const QString &settingsFolder, const QString &appName,
                            const QString &display);

// The first-copy lock on a file.  Held while the object lives; the file is
// removed when it is let go.
class InstanceLock {
public:
    enum class Result {
        Held,       // this object holds it now
        Busy,       // another copy holds it
        Unavailable // no lock to be had (the folder cannot be written)
    };
    static Result tryAcquire(const QString &path, std::unique_ptr<InstanceLock> &lock);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Marks the holder as running: its event loop turns, so it answers.
    // Until then it is still starting (it may be reading a big drawing).
    void markRunning();

    // The process id the holder wrote into the file, or 0.
    static qint64 holderOf(const QString &path);
    // Whether the holder has marked itself running; true for a file that
    // cannot be read (nothing says it is starting).
    static bool holderRunning(const QString &path);

private:
    InstanceLock(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    QString m_path;
};

// The listening end, opened by the lock's holder (a socket left by a copy
// that ended without closing it is replaced).  The handler answers each
// request: true when this copy took it.  Requests are answered from the
// event loop; one that comes while no handler is set waits for one.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const QJsonObject &)>;
    InstanceListener(const QString &socketPath, Handler onRequest = nullptr);
    ~InstanceListener() override;
    bool isListening() const;
    void setHandler(Handler onRequest);
    bool hasHandler() const { return m_onRequest != nullptr; }

private:
    void answer(QLocalSocket *socket, const QJsonObject &request);

    std::unique_ptr<QLocalServer> m_server;
    Handler m_onRequest;
    struct Pending {
        QLocalSocket *socket;
        QJsonObject request;
    };
    std::vector<Pending> m_pending;
};

enum class AskResult {
    Taken,      // the copy took the request
    Declined,   // it answered, but did not take it (it is ending)
    NoListener, // nothing listens (none runs, or it is not listening yet)
    NoAnswer    // it did not answer in time
};

// Asks the copy listening on `socketPath`.  When timeoutMs have passed
// without an answer, `keepWaiting` (if given) may let it wait on, asked
// again every tenth of a second.
AskResult askInstance(const QString &socketPath, const QJsonObject &request, int timeoutMs = 5000,
                      const std::function<bool()> &keepWaiting = nullptr);

} // namespace platform
