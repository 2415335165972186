#include "windowinstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// A path, a line; longer is no path of this system.
constexpr qint64 kMaxLine = 8192;

bool SameUser(const QLocalSocket &socket)
{
    // The socket's folder keeps other users out already; the peer's own credentials say so
    // for certain.
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::getuid();
}

} // namespace

WindowInstance::WindowInstance(QObject *parent)
    : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &WindowInstance::Answer);
}

QString WindowInstance::ServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/morvane-window-%1").arg(::getuid());
}

bool WindowInstance::HandOver(const QString &picturePath, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(picturePath.toUtf8() + '\n');
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    return socket.readLine().trimmed() == "ok";
}

WindowInstance::Listening WindowInstance::Listen()
{
    const QString name = ServerName();
    // Two starts at once would each find no window, and the later would remove the socket the
    // earlier had just made: the probe and the listen are one step for one start at a time.
    // A lock left by a start that crashed is taken over (its process is gone).
    QLockFile lock(name + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        m_listenError = lock.error() == QLockFile::LockFailedError
            ? tr("%1 is held by another start").arg(lock.fileName())
            : tr("%1 cannot be made").arg(lock.fileName());
        return Listening::Failed;
    }
    {
        // A window that answers owns the name; a socket left by one that crashed is removed.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500))
            return Listening::Taken;
    }
    QLocalServer::removeServer(name);
    if (!m_server.listen(name)) {
        m_listenError = m_server.errorString();
        return Listening::Failed;
    }
    return Listening::Own;
}

void WindowInstance::Answer()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!SameUser(*socket)) {
            socket->abort();
            continue;
        }
        Take(socket);
    }
}

void WindowInstance::Take(QLocalSocket *socket)
{
    m_open << socket;
    connect(socket, &QObject::destroyed, this, [this, socket] { m_open.removeOne(socket); });
    if (m_open.size() > kMaxConnections) {
        // abort() may delete the socket through disconnected(): taken off the list first.
        QLocalSocket *oldest = m_open.takeFirst();
        oldest->abort();
    }
    QTimer::singleShot(kIdleMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > kMaxLine)
                socket->abort();
            return;
        }
        const QString path = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
        socket->write("ok\n");
        socket->flush();
        socket->disconnectFromServer();
        if (path.isEmpty())
            emit StartedAgain();
        else
            emit PictureOpened(path);
    });
}

#include "moc_windowinstance.cpp"
