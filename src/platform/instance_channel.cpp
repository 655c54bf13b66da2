/*
 * Decides which copy of the program runs first and lets later copies pass requests to it. The
 * channel name comes from hashing the canonical settings folder with the display, and it names
 * both a lock file and a local socket. InstanceLock takes an exclusive flock on the file, checks
 * that the locked file is still the one under the name, and writes the process id, later followed
 * by " running" from markRunning; holderOf and holderRunning read that line back. InstanceListener
 * answers each connection's single JSON line with "1" or "0", queueing requests that arrive before
 * a handler is set, and askInstance is the asking end that writes one line and waits for the reply
 * line.
 */
#include "instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// 1 << 20 is 1048576 bytes; a connection that has buffered more than this without a newline is
// aborted.
constexpr qint64 kMaxRequest = 1 << 20;

// Whether the asking end has gone (it gave up waiting): its request is then
// left alone, since that start has ended without its drawings.
bool askerGone(QLocalSocket *socket)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return true;
    pollfd p{static_cast<int>(socket->socketDescriptor()), POLLRDHUP, 0};
    // A zero timeout makes poll only look, never wait; POLLRDHUP is a Linux extension that reports
    // the peer closing its end.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// ":0.0", "unix:0" and ":0" are one X display.
QString xDisplay(QString name)
{
    // "unix:0.0" becomes "unix:0" and then ":0", and "host:1.0" becomes "host:1"; the dot is
    // searched only after the colon, so dots in a host name stay; a name without a colon is
    // returned unchanged.
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return name;
    const int dot = name.indexOf(QLatin1Char('.'), colon);
    if (dot > 0)
        name.truncate(dot);
    if (name.startsWith(QLatin1String("unix:")))
        name.remove(0, 4);
    return name;
}

} // namespace

QString currentDisplayName()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return xDisplay(qEnvironmentVariable("DISPLAY"));
    if (platform.startsWith(QLatin1String("wayland"))) {
        const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
        // An unset WAYLAND_DISPLAY means the default display name, so it is filled in to match
        // copies that set it.
        return name.isEmpty() ? QStringLiteral("wayland-0") : name;
    }
    return QString();
}

QString instanceChannelName(const QString &settingsFolder, const QString &appName,
                            const QString &display)
{
    // The folder as the file system names it, so that every way of reaching
    // the same store gives the same name.
    QDir().mkpath(settingsFolder);
    QString folder = QFileInfo(settingsFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(settingsFolder).absoluteFilePath();
    const QByteArray key = folder.toUtf8() + '\n' + display.toUtf8();
    // The first 16 hex digits (64 bits) of the SHA-256 of folder, newline and display follow the
    // case-folded program name and a dash.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16);
    return appName.toCaseFolded() + QLatin1Char('-') + QString::fromLatin1(hash);
}

// ---- the lock ------------------------------------------------------------------------

InstanceLock::Result InstanceLock::tryAcquire(const QString &path, std::unique_ptr<InstanceLock> &lock)
{
    // On every failure path the caller's pointer is left null.
    lock.reset();
    const QByteArray name = QFile::encodeName(path);
    // The holder removes the file before it lets go: a lock taken on a file
    // that is no longer the one under the name is no lock, and the name is
    // tried again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NOFOLLOW refuses a symbolic link at the name, and a created file can be read only by
        // its owner.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            // EWOULDBLOCK means another process holds the lock; any other flock error means no
            // lock can be had.
            return error == EWOULDBLOCK ? Result::Busy : Result::Unavailable;
        }
        struct stat held {};
        struct stat named {};
        // If the holder unlinked the file between our open and flock, the locked inode differs
        // from the one now named (or none is), so the loop tries again, up to 8 times, then
        // reports Busy.
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
            // Errors from truncating or writing the id are ignored; the lock is held either way.
            if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), size_t(pid.size())) < 0) {
                // The number is for people and tests only.
            }
            lock.reset(new InstanceLock(fd, path));
            return Result::Held;
        }
        ::close(fd);
    }
    return Result::Busy;
}

// Unlinking before closing means a waiter that locks the old inode after the close sees a mismatch
// and retries on a fresh file.
InstanceLock::~InstanceLock()
{
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

void InstanceLock::markRunning()
{
    const QByteArray line = QByteArray::number(qint64(::getpid())) + " running\n";
    // The new line, for example "1234 running\n", is longer than "1234\n" and written at offset 0,
    // so it covers the old text completely.
    if (::pwrite(m_fd, line.constData(), size_t(line.size()), 0) < 0) {
        // A holder not marked running only gives a later start longer.
    }
}

qint64 InstanceLock::holderOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The first space-separated field is parsed, so "1234 running" gives 1234; an empty or
    // unparsable line gives 0.
    return f.readLine(64).trimmed().split(' ').value(0).toLongLong();
}

bool InstanceLock::holderRunning(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    // An empty file, as between the holder's truncate and write, reads as still starting.
    return f.readLine(64).trimmed().endsWith(" running");
}

// ---- the listening end -----------------------------------------------------------------

InstanceListener::InstanceListener(const QString &socketPath, Handler onRequest)
    : m_server(std::make_unique<QLocalServer>()), m_onRequest(std::move(onRequest))
{
    // UserAccessOption restricts the socket to the user who created it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A single retry after removing the old socket; if it fails too, isListening reports false.
    if (!m_server->listen(socketPath)) {
        // A socket left by a copy that ended without closing it: the lock
        // says no other copy runs.
        QLocalServer::removeServer(socketPath);
        m_server->listen(socketPath);
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // A request is one newline-ended line; invalid JSON parses to an empty object and
                // is answered "0".
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequest)
                        socket->abort();
                    return;
                }
                answer(socket, QJsonDocument::fromJson(socket->readLine()).object());
            });
        }
    });
}

InstanceListener::~InstanceListener()
{
    m_server->close();
}

bool InstanceListener::isListening() const
{
    return m_server->isListening();
}

void InstanceListener::answer(QLocalSocket *socket, const QJsonObject &request)
{
    if (askerGone(socket)) {
        socket->abort();
        return;
    }
    // An empty request is answered "0" even without a handler, while a real one waits; the
    // destroyed connection drops a socket that closes while queued.
    if (!request.isEmpty() && !m_onRequest) {
        m_pending.push_back({socket, request});
        connect(socket, &QObject::destroyed, this, [this, socket] {
            std::erase_if(m_pending, [socket](const Pending &p) { return p.socket == socket; });
        });
        return;
    }
    const bool taken = !request.isEmpty() && m_onRequest(request);
    // After the reply the socket disconnects, and its disconnected signal deletes it later.
    socket->write(taken ? "1\n" : "0\n");
    socket->flush();
    socket->disconnectFromServer();
}

void InstanceListener::setHandler(Handler onRequest)
{
    m_onRequest = std::move(onRequest);
    // Clearing the handler leaves queued requests waiting for the next one.
    if (!m_onRequest)
        return;
    std::vector<Pending> pending;
    // The queue is emptied first, so each entry's destroyed connection can be dropped before
    // answer may abort the socket.
    pending.swap(m_pending);
    for (const Pending &p : pending) {
        disconnect(p.socket, &QObject::destroyed, this, nullptr);
        answer(p.socket, p.request);
    }
}

AskResult askInstance(const QString &socketPath, const QJsonObject &request, int timeoutMs,
                      const std::function<bool()> &keepWaiting)
{
    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // A connect timeout means a listener that did not answer; any other error, such as no socket
    // or a refused connection, means nothing listens.
    if (!socket.waitForConnected(timeoutMs))
        return socket.error() == QLocalSocket::SocketTimeoutError ? AskResult::NoAnswer
                                                                 : AskResult::NoListener;
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return AskResult::NoAnswer;
    // The timer started before the connect, so timeoutMs covers connecting and writing as well;
    // with 5000, keepWaiting is first asked once 5000 ms have passed, and each yes adds 100 ms.
    qint64 limit = timeoutMs;
    while (!socket.canReadLine()) {
        qint64 left = limit - timer.elapsed();
        if (left <= 0) {
            if (!keepWaiting || !keepWaiting())
                return AskResult::NoAnswer;
            limit = timer.elapsed() + 100;
            left = 100;
        }
        // A failed wait may still have completed a line, the peer may have closed (Declined), or
        // the time ran out, which the loop condition then handles.
        if (!socket.waitForReadyRead(static_cast<int>(left))) {
            if (socket.canReadLine())
                break;
            // Closed without an answer: the copy is going.
            if (socket.state() == QLocalSocket::UnconnectedState)
                return AskResult::Declined;
            // Timed out: the limit decides.
        }
    }
    // Any reply other than "1", including an empty line, counts as Declined.
    return socket.readLine().trimmed() == "1" ? AskResult::Taken : AskResult::Declined;
}

} // namespace platform
