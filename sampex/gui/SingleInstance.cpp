/*
 * Create takes the lock file without waiting. The instance that gets it removes a leftover socket
 * and listens; any other instance connects, writes a short activate message and gives up. Each
 * incoming connection is closed at once and turns into one Activate signal, and what was sent is
 * never read.
 */
#include "SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalSocket>

namespace {

constexpr int kSignalTimeoutMs = 2000;
constexpr char kActivate[] = "activate\n";

}  // namespace

CSingleInstance::CSingleInstance() : m_strFolder(DefaultFolder()) {
    connect(&m_server, &QLocalServer::newConnection, this, &CSingleInstance::OnConnection);
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::DefaultFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A runtime folder that is set but does not exist falls back to the temporary folder.
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists()) {
        return QString::fromLocal8Bit(runtime);
    }
    return QDir::tempPath();
}

QString CSingleInstance::LockPath() const {
    // The user id in the name keeps users who share the temporary folder apart.
    return m_strFolder + QStringLiteral("/Sampex-%1.lock").arg(getuid());
}

QString CSingleInstance::SocketPath() const {
    return m_strFolder + QStringLiteral("/Sampex-%1.sock").arg(getuid());
}

bool CSingleInstance::Create() {
    m_pLock = std::make_unique<QLockFile>(LockPath());
    if (!m_pLock->tryLock(0)) {
        m_pLock.reset();
        QLocalSocket socket;
        socket.connectToServer(SocketPath());
        // A second start whose peer does not answer within two seconds still returns false.
        if (socket.waitForConnected(kSignalTimeoutMs)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(kSignalTimeoutMs);
            socket.disconnectFromServer();
        }
        return false;
    }
    // The lock is ours, so a socket file left there belongs to an instance that has ended.
    QLocalServer::removeServer(SocketPath());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(SocketPath());
    return true;
}

void CSingleInstance::OnConnection() {
    while (QLocalSocket* pSocket = m_server.nextPendingConnection()) {
        // Each socket is deleted once it disconnects instead of staying under the server until the
        // server ends.
        connect(pSocket, &QLocalSocket::disconnected, pSocket, &QObject::deleteLater);
        pSocket->disconnectFromServer();
        emit Activate();
    }
}
