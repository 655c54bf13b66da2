#include "instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {

constexpr qint64 kMaxRequest = 1 << 20;

} // namespace

QString instanceChannelName(const QString &settingsFolder, const QString &appName)
{
    // The folder as the file system names it, so that every way of reaching
    // the same store gives the same channel.
    QDir().mkpath(settingsFolder);
    QString folder = QFileInfo(settingsFolder).canonicalFilePath();
    if (folder.isEmpty())
        folder = QFileInfo(settingsFolder).absoluteFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return appName.toCaseFolded() + QLatin1Char('-') + QString::fromLatin1(hash);
}

InstanceListener::InstanceListener(const QString &name,
                                   std::function<bool(const QJsonObject &)> onRequest)
    : m_server(std::make_unique<QLocalServer>()), m_onRequest(std::move(onRequest))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket left by a copy that ended without closing it.  The caller
        // asked before listening, so no copy answers on it.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxRequest)
                        socket->abort();
                    return;
                }
                const QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
                const bool taken = !request.isEmpty() && m_onRequest && m_onRequest(request);
                socket->write(taken ? "1\n" : "0\n");
                socket->flush();
                socket->disconnectFromServer();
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

bool askInstance(const QString &name, const QJsonObject &request, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (!socket.canReadLine()) {
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left)))
            return false;
    }
    return socket.readLine().trimmed() == "1";
}

} // namespace platform
