#pragma once
#include "httphead.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

// Stands at the HTTP door before Qt HTTP Server reads a request: Qt HTTP Server 6.4 keeps a
// request of any size in memory and waits for it for ever, so the guard reads the head itself
// (bounded), lets the door answer from it alone (a wrong path or method, a missing token, a
// body too large) before any body is kept, bounds what the bodies let in hold together, and
// ends connections that send nothing for a while. A request let in reaches the HTTP server as
// if it had come to it directly.
class HttpGuard : public QTcpServer
{
    Q_OBJECT
public:
    // An answer made from the head alone; the connection ends after it.
    struct Answer
    {
        int status = 400;
        QByteArray body; // JSON
        QList<QPair<QByteArray, QByteArray>> fields;
    };
    // What the guard refuses by itself, for the door to put into words.
    enum class Refusal {
        Malformed, // 400: no HTTP request
        HeadTooLarge, // 431
        TimedOut, // 408: the request did not come whole in time
        Busy, // 503: too many bodies at once
    };
    struct Door
    {
        virtual ~Door() = default;
        // An answer for the request from its head, or nothing to let it in. The body, if the
        // request has one, is at most this many bytes then (the door's limit for the path).
        virtual std::optional<Answer> Judge(const HttpHead::Head &head) = 0;
        virtual Answer Refuse(Refusal refusal) = 0;
    };

    explicit HttpGuard(Door &door, QObject *parent = nullptr);

    // The request has come whole to the HTTP server: the connection is not timed out any more.
    static void Whole(QTcpSocket *socket);

    static constexpr int kMaxConnections = 64;
    // The head must come within this; the body must not pause longer.
    static constexpr int kHeadMs = 10000;
    static constexpr int kIdleMs = 10000;
    // Bodies let in, all connections together: room for two of the largest at a time.
    static constexpr qint64 kMaxBodiesBytes = 2 * 64 * 1024 * 1024 + 1024 * 1024;
    // An answer refusing a body is read past for this long, so that the client reads it
    // rather than a reset connection.
    static constexpr int kLingerMs = 2000;

    static QByteArray ReasonPhrase(int status);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    class Connection;
    friend class Connection;

    Door &m_door;
    int m_connections = 0;
    qint64 m_bodiesBytes = 0;
};
