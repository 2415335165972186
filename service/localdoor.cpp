#include "localdoor.h"

#include "handover.h"
#include "socketfolder.h"

#include "messages/sourcemessages.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the door keeps of a sender's bytes before they are read into its message.
constexpr qint64 kSocketBuffer = 1024 * 1024;

} // namespace

// One sender: its bytes read into messages, its frame's outcome sent back.
class LocalDoor::Connection : public QObject
{
public:
    Connection(QLocalSocket *socket, qint64 pid, QObject *parent)
        : QObject(parent)
        , m_socket(socket)
        , m_pid(pid)
    {
        m_socket->setParent(this);
        m_socket->setReadBufferSize(kSocketBuffer);
    }

    // The next message, once whole; false when the stream broke the protocol.
    bool Read(std::optional<HandOver::Message> &message)
    {
        while (m_socket->bytesAvailable() > 0) {
            const QByteArray bytes = m_socket->peek(qint64(std::min<qint64>(
                m_socket->bytesAvailable(), std::max<qint64>(m_reader.Wanted(), 1))));
            const qsizetype taken = m_reader.Feed(bytes);
            m_socket->skip(taken);
            if (m_reader.LastProblem() != HandOver::Reader::Problem::None)
                return false;
            if ((message = m_reader.Next()))
                return true;
            if (taken == 0)
                break;
        }
        return true;
    }

    void Say(const HandOver::Message &message) { m_socket->write(HandOver::Encode(message)); }

    QString Origin() const
    {
        return m_pid > 0 ? LocalDoor::tr("send, process %1").arg(m_pid) : LocalDoor::tr("send");
    }

    QLocalSocket *m_socket;
    qint64 m_pid;
    HandOver::Reader m_reader;
};

LocalDoor::Name::~Name()
{
    if (server)
        server->close(); // removes the socket file
}

LocalDoor::LocalDoor(DisplayService &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
    connect(&m_service, &DisplayService::Done, this, &LocalDoor::Answer);
    connect(&m_service, &DisplayService::StateChanged, this, &LocalDoor::FollowDevice);
}

LocalDoor::~LocalDoor() = default;

bool LocalDoor::Open()
{
    const SocketFolder::Folder folder = SocketFolder::Find(true);
    if (folder.path.isEmpty()) {
        m_problem = { Problem::Kind::NoFolder, folder.problemPath, folder.problem };
        return false;
    }
    m_folder = folder.path;
    for (const QString &device : SocketFolder::DeviceNames(m_service.Options().device)) {
        if (!Listen(device))
            return false;
    }
    return true;
}

QStringList LocalDoor::SocketPaths() const
{
    QStringList paths;
    for (const auto &name : m_names)
        paths << name->socketPath;
    return paths;
}

bool LocalDoor::Listen(const QString &device)
{
    auto name = std::make_unique<Name>();
    name->device = device;
    name->socketPath = SocketFolder::SocketPath(m_folder, device);
    // One service a device: the lock says whose the socket is, and is free again when that
    // process has ended however it ended.
    name->lock = std::make_unique<QLockFile>(SocketFolder::LockPath(m_folder, device));
    name->lock->setStaleLockTime(0);
    if (!name->lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        name->lock->getLockInfo(&pid, &host, &application);
        m_problem = { Problem::Kind::Taken, name->socketPath, {}, pid };
        return false;
    }
    QLocalServer::removeServer(name->socketPath);
    name->server = std::make_unique<QLocalServer>();
    name->server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!name->server->listen(name->socketPath)) {
        m_problem = { Problem::Kind::CannotListen, name->socketPath, name->server->errorString() };
        return false;
    }
    // The folder keeps others out already; the socket itself is the user's to read and write
    // only, as a file of secrets would be.
    ::chmod(QFile::encodeName(name->socketPath).constData(), 0600);
    QLocalServer *server = name->server.get();
    connect(server, &QLocalServer::newConnection, this, [this, server] { Accept(server); });
    m_names.push_back(std::move(name));
    return true;
}

// A link remade to a new device (a new pseudo-terminal, an adapter on another port) is the
// same display: senders naming the new device find the service too.
void LocalDoor::FollowDevice()
{
    if (m_folder.isEmpty() || !m_service.CurrentState().connected)
        return;
    const QStringList devices = SocketFolder::DeviceNames(m_service.Options().device);
    std::erase_if(m_names, [&](const auto &name) { return !devices.contains(name->device); });
    for (const QString &device : devices) {
        const bool listening = std::any_of(m_names.begin(), m_names.end(), [&](const auto &name) {
            return name->device == device;
        });
        if (!listening)
            Listen(device); // another service's name already: it keeps it
    }
}

void LocalDoor::Accept(QLocalServer *server)
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        // Only this user's processes: the peer's own credentials say so for certain.
        ucred peer {};
        socklen_t size = sizeof peer;
        const bool same
            = ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size)
                == 0
            && peer.uid == ::geteuid();
        if (!same || m_connections >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new Connection(socket, peer.pid, this);
        ++m_connections;
        connect(socket, &QLocalSocket::disconnected, connection, [this, connection] {
            --m_connections;
            connection->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, connection, [this, connection] {
            std::optional<HandOver::Message> message;
            while (connection->Read(message) && message) {
                if (const std::optional<QByteArray> png = HandOver::ReadFrame(*message)) {
                    Take(connection, *png);
                } else {
                    HandOver::Reply refused;
                    refused.message = tr("The service takes frames only.");
                    connection->Say(HandOver::ReplyMessage(refused));
                }
                message.reset();
            }
            if (connection->m_reader.LastProblem() != HandOver::Reader::Problem::None)
                connection->m_socket->abort();
        });
        const DisplayService::State state = m_service.CurrentState();
        connection->Say(HandOver::HelloMessage({ m_service.Options(), state.connected }));
    }
}

void LocalDoor::Take(Connection *connection, const QByteArray &png)
{
    SourceLook look;
    look.mounted = true; // drawn for this display by the sender, turned as it is mounted
    const quint64 ticket = m_service.Show(Source::PictureData(png, connection->Origin()), look,
                                          connection->Origin());
    m_waiting.insert(ticket, connection);
}

void LocalDoor::Answer(quint64 ticket, DisplayService::Outcome outcome,
                       const SourceProblem &problem)
{
    const QPointer<Connection> connection = m_waiting.take(ticket);
    if (!connection)
        return;
    using Outcome = DisplayService::Outcome;
    HandOver::Reply reply;
    switch (outcome) {
    case Outcome::Sent: {
        const DisplayService::State state = m_service.CurrentState();
        reply.answer = HandOver::Answer::Sent;
        reply.frame = state.framesSent;
        reply.crc = QStringLiteral("%1").arg(state.lastCrc.value_or(0), 8, 16, QLatin1Char('0'));
        break;
    }
    case Outcome::Shown:
        reply.answer = HandOver::Answer::Shown;
        break;
    case Outcome::Replaced:
        reply.answer = HandOver::Answer::Replaced;
        break;
    case Outcome::Gone:
        reply.answer = HandOver::Answer::Gone;
        break;
    case Outcome::NoFrame:
        reply.answer = HandOver::Answer::NoFrame;
        reply.message = SourceMessage(problem, Messages::Reader::CommandLine);
        break;
    case Outcome::Ending:
        reply.answer = HandOver::Answer::Ending;
        break;
    }
    connection->Say(HandOver::ReplyMessage(reply));
}

#include "moc_localdoor.cpp"
