#pragma once
#include "displayservice.h"
#include "httpguard.h"
#include "httppage.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The door for producers over HTTP: each request to a path of the table below becomes a source
// for the service, and the service's state and frame are read back. On this machine only
// unless an address is given; beyond it every request but the page's own carries the token.
// Requests from another site's page are refused, and on this machine only a request must name
// this machine as its host (a page of another site that renames itself as it is cannot).
class HttpDoor : public QAbstractHttpServer, private HttpGuard::Door
{
    Q_OBJECT
public:
    // --http [ADDR:]PORT
    struct Address
    {
        QHostAddress host = QHostAddress::LocalHost;
        quint16 port = 0; // 0: any free port
    };
    static std::optional<Address> ParseAddress(const QString &text);

    // The largest body of a picture.
    static constexpr qint64 kMaxPictureBytes = 64 * 1024 * 1024;
    // The largest body of a text: its characters at four bytes each.
    static qint64 MaxTextBytes();

    explicit HttpDoor(DisplayService &service, QObject *parent = nullptr);
    ~HttpDoor() override;

    // Every request but the page's own must carry it as "Authorization: Bearer TOKEN".
    void RequireToken(const QByteArray &token);
    // false: ListenError() says why.
    bool Listen(const Address &address);
    QString ListenError() const { return m_listenError; }
    // The address and port listened on (the port found when 0 was asked).
    Address Listening() const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Route;
    struct Response
    {
        int status = 200;
        QByteArray type = "application/json";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> fields;
    };
    // A request whose answer waits for its source to be drawn.
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        std::unique_ptr<QHttpServerResponder> responder;
    };

    // HttpGuard::Door
    std::optional<HttpGuard::Answer> Judge(const HttpHead::Head &head) override;
    HttpGuard::Answer Refuse(HttpGuard::Refusal refusal) override;

    static const std::vector<Route> &Routes();
    const Route *RouteOf(QByteArrayView path) const;
    std::optional<Response> Check(QByteArrayView method, QByteArrayView path,
                                  QByteArrayView authorization, QByteArrayView host,
                                  QByteArrayView origin, qint64 length, bool chunked) const;
    bool HostIsThisMachine(QByteArrayView host) const;

    // The routes' handlers: an answer at once, or a source shown (the answer waits).
    std::optional<Response> Page(const QHttpServerRequest &request);
    std::optional<Response> State(const QHttpServerRequest &request);
    std::optional<Response> FramePicture(const QHttpServerRequest &request);
    std::optional<Response> Text(const QHttpServerRequest &request);
    std::optional<Response> Picture(const QHttpServerRequest &request);
    std::optional<Response> Pattern(const QHttpServerRequest &request);
    std::optional<Response> Qr(const QHttpServerRequest &request);
    std::optional<Response> Layout(const QHttpServerRequest &request);
    std::optional<Response> Values(const QHttpServerRequest &request);
    std::optional<Response> BodyText(const QHttpServerRequest &request, QString &text);

    // Shows the source; the answer goes out once it has been drawn.
    std::optional<Response> Show(const Source &source, const SourceLook &look,
                                 const QHttpServerRequest &request);
    void Answer(quint64 ticket, int status, const QByteArray &body);
    void Write(QHttpServerResponder &responder, const Response &response);

    Response StateResponse(int status) const;
    static Response Error(int status, const QString &words);
    QString Paths() const;

    DisplayService &m_service;
    HttpGuard *m_guard = nullptr;
    std::optional<QByteArray> m_token;
    HttpPage::Page m_page;
    QString m_listenError;
    std::unordered_map<quint64, Waiting> m_waiting;
    // The source a handler just showed: its answer waits for it.
    std::optional<quint64> m_shown;
};
