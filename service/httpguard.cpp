#include "httpguard.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

constexpr char kConnectionProperty[] = "morvaneGuard";

} // namespace

// One connection from its first byte until its request is let in or refused.
class HttpGuard::Connection : public QObject
{
public:
    Connection(HttpGuard &guard, QTcpSocket *socket)
        : QObject(socket)
        , m_guard(guard)
        , m_socket(socket)
    {
        ++m_guard.m_connections;
        // Until the head is read no more than a head is kept: a client that sends on and on
        // without ending it fills this much and is told so.
        m_socket->setReadBufferSize(HttpHead::kMaxHeadBytes + 2);
        m_socket->setProperty(kConnectionProperty, QVariant::fromValue<QObject *>(this));
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_lingering)
                m_socket->abort();
            else
                Refuse(m_guard.m_door.Refuse(Refusal::TimedOut));
        });
        m_timer.start(kHeadMs);
        m_reading = connect(m_socket, &QTcpSocket::readyRead, this, &Connection::ReadHead);
        connect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
    }

    ~Connection() override
    {
        --m_guard.m_connections;
        m_guard.m_bodiesBytes -= m_body;
    }

    void Whole() { m_timer.stop(); }

private:
    void ReadHead()
    {
        if (m_lingering) {
            m_socket->readAll(); // read past the body no one will read
            return;
        }
        const QByteArray bytes = m_socket->peek(HttpHead::kMaxHeadBytes + 2);
        const HttpHead::Parsed parsed = HttpHead::Parse(bytes);
        switch (parsed.problem) {
        case HttpHead::Problem::Incomplete:
            return;
        case HttpHead::Problem::TooLarge:
            Refuse(m_guard.m_door.Refuse(Refusal::HeadTooLarge));
            return;
        case HttpHead::Problem::Malformed:
        case HttpHead::Problem::BadLength:
            Refuse(m_guard.m_door.Refuse(Refusal::Malformed));
            return;
        case HttpHead::Problem::None:
            break;
        }
        if (const std::optional<Answer> answer = m_guard.m_door.Judge(parsed.head)) {
            Refuse(*answer);
            return;
        }
        const qint64 body = parsed.head.contentLength;
        if (m_guard.m_bodiesBytes + body > kMaxBodiesBytes) {
            Refuse(m_guard.m_door.Refuse(Refusal::Busy));
            return;
        }
        m_body = body;
        m_guard.m_bodiesBytes += body;
        LetIn(parsed.head);
    }

    void LetIn(const HttpHead::Head &head)
    {
        disconnect(m_reading);
        // From here each pause of the body counts, not the whole.
        connect(m_socket, &QTcpSocket::readyRead, this, [this] {
            if (m_timer.isActive())
                m_timer.start(kIdleMs);
        });
        m_timer.start(kIdleMs);
        // No more than this request is kept: whatever a client sends after it waits in the
        // system's buffer, and the connection ends with the answer.
        m_socket->setReadBufferSize(head.size + head.contentLength + 1);
        if (head.Field("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        m_guard.addPendingConnection(m_socket);
        // The head is in the socket's buffer already: the server is told there is something to
        // read, as it would be by new bytes.
        QMetaObject::invokeMethod(m_socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
    }

    void Refuse(const Answer &answer)
    {
        QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' '
            + ReasonPhrase(answer.status) + "\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n";
        for (const auto &[name, value] : answer.fields)
            response += name + ": " + value + "\r\n";
        response += "\r\n" + answer.body;
        disconnect(m_reading);
        m_reading = connect(m_socket, &QTcpSocket::readyRead, this, &Connection::ReadHead);
        m_lingering = true;
        m_socket->write(response);
        m_socket->flush();
        // The answer goes out whole, then the connection is half closed and read past for a
        // while: closed with unread bytes, it would be reset before the client read it.
        const auto close = [this] {
            if (m_socket->bytesToWrite() == 0)
                ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        };
        connect(m_socket, &QTcpSocket::bytesWritten, this, close);
        close();
        m_socket->readAll();
        m_timer.start(kLingerMs);
    }

    HttpGuard &m_guard;
    QTcpSocket *m_socket;
    QTimer m_timer;
    QMetaObject::Connection m_reading;
    qint64 m_body = 0;
    bool m_lingering = false;
};

HttpGuard::HttpGuard(Door &door, QObject *parent)
    : QTcpServer(parent)
    , m_door(door)
{ }

void HttpGuard::Whole(QTcpSocket *socket)
{
    if (QObject *connection = socket->property(kConnectionProperty).value<QObject *>())
        static_cast<Connection *>(connection)->Whole();
}

void HttpGuard::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor) || m_connections >= kMaxConnections) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    new Connection(*this, socket);
}

QByteArray HttpGuard::ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

#include "moc_httpguard.cpp"
