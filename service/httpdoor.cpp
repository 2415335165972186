/*
 * Serves the display over HTTP: its page, state and current frame, and the requests that show
 * something new. A request's head goes through Judge and Check before the body is read;
 * handleRequest runs Check again on the whole request, refuses unknown parameters and calls the
 * route's handler. A handler returns its response at once, or goes through Show, which leaves a
 * ticket in m_shown; handleRequest then keeps the responder in m_waiting until the service's Taken
 * or Done signal leads to Answer. Each connection gets one answer, and Write closes it.
 * RequireToken belongs before Listen, because the page is made there and is told whether a token
 * is needed.
 */
#include "httpdoor.h"

#include "bearertoken.h"

#include "content/layout.h"
#include "content/textfile.h"
#include "content/textfonts.h"
#include "messages/layoutmessages.h"
#include "messages/messages.h"
#include "messages/sourcemessages.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QStringDecoder>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Bodies of the requests that carry a name or nothing.
constexpr qint64 kSmallBody = 4096;

// The limits are functions because Route::maxBody is a function pointer, so HttpDoor::MaxTextBytes
// fits the table as well. With zero, a body of a single byte is refused with 413.
qint64 NoBody()
{
    return 0;
}

qint64 SmallBody()
{
    return kSmallBody;
}

qint64 PictureBody()
{
    return HttpDoor::kMaxPictureBytes;
}

qint64 LayoutBody()
{
    return Content::kMaxLayoutBytes;
}

qint64 ValuesBody()
{
    return Content::kMaxValuesBytes;
}

// Uses a larger unit only when it divides evenly, so a limit is told exactly: 4096 gives "4 KiB",
// 1048576 gives "1 MiB", but 1536 stays "1536 bytes".
QString Size(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QByteArray Json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// One path of the door: the method it takes, how large a body may be, whether it is served
// without the token (the page itself), its handler and the query's names it takes.
struct HttpDoor::Route
{
    // Compared whole with the request's path, so "/state/" is not "/state".
    const char *path;
    const char *method;
    // The largest body allowed, in bytes; a body of just this size passes.
    qint64 (*maxBody)();
    // Lifts the token check alone; the host and origin checks in Check still apply.
    bool open;
    // Returns nothing when the answer has to wait for the service; the handler must then have gone
    // through Show.
    std::optional<Response> (HttpDoor::*handle)(const QHttpServerRequest &);
    // Names outside this list are refused by handleRequest before the handler runs; the values are
    // the handler's to check.
    QStringList parameters;
};

// UTF-8 takes at most four bytes a character, so this bound, applied before the body is read, does
// not cut off a text of the allowed length. BodyText checks the exact count after decoding.
qint64 HttpDoor::MaxTextBytes()
{
    return Content::kMaxTextChars * 4;
}

// Takes a port alone or a host and a port. "8080" keeps the default host of Address, and
// "[::1]:8080" gives the IPv6 loopback with port 8080. Apart from localhost the host must be a
// numeric address, as no name is looked up.
std::optional<HttpDoor::Address> HttpDoor::ParseAddress(const QString &text)
{
    Address address;
    QString port = text;
    // The last colon, because an IPv6 address has colons of its own.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon >= 0) {
        QString host = text.left(colon);
        port = text.mid(colon + 1);
        if (host.startsWith(u'[') && host.endsWith(u']'))
            host = host.mid(1, host.size() - 2);
        if (host == QLatin1String("localhost"))
            address.host = QHostAddress::LocalHost;
        else if (!address.host.setAddress(host))
            return std::nullopt;
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // Checked before the cast, which would turn 65536 into 0. Port 0 itself passes and lets the
    // system choose a free port.
    if (!ok || number > 65535)
        return std::nullopt;
    address.port = quint16(number);
    return address;
}

HttpDoor::HttpDoor(DisplayService &service, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_service(service)
{
    // Taken and Done may both come for one ticket. The first to arrive answers and removes it from
    // m_waiting; the second finds nothing to do.
    connect(&m_service, &DisplayService::Taken, this,
            [this](quint64 ticket) { Answer(ticket, 202, StateResponse(202).body); });
    connect(&m_service, &DisplayService::Done, this,
            [this](quint64 ticket, DisplayService::Outcome outcome, const SourceProblem &problem) {
                // Spares building a reply for a ticket that Taken has answered already, or that
                // did not come through this door.
                if (!m_waiting.contains(ticket))
                    return;
                // No frame could be made from what was sent, so it is the request's error (400); a
                // service that is ending gives 503. The other outcomes count as accepted.
                if (outcome == DisplayService::Outcome::NoFrame)
                    Answer(ticket, 400,
                           Error(400, SourceMessage(problem, Messages::Reader::CommandLine)).body);
                else if (outcome == DisplayService::Outcome::Ending)
                    Answer(ticket, 503, Error(503, tr("The service is ending.")).body);
                else
                    Answer(ticket, 202, StateResponse(202).body);
            });
}

HttpDoor::~HttpDoor() = default;

// Check reads the token at each request, but the page learns in Listen whether there is one, so
// set it before that.
void HttpDoor::RequireToken(const QByteArray &token)
{
    m_token = token;
}

bool HttpDoor::Listen(const Address &address)
{
    // Held by the unique_ptr until it listens, so a failed attempt deletes it and leaves m_guard
    // as it was.
    auto guard = std::make_unique<HttpGuard>(static_cast<HttpGuard::Door &>(*this));
    if (!guard->listen(address.host, address.port)) {
        m_listenError = guard->errorString();
        return false;
    }
    // Released because bind makes this server the guard's parent, which then deletes it.
    m_guard = guard.release();
    bind(m_guard);
    // Made once: the page keeps the display and the need for a token as they were at this moment.
    m_page = HttpPage::Make(m_service.CurrentState().display, m_token.has_value());
    return true;
}

// Reports the port really in use, which matters when port 0 was asked for. Before Listen has
// succeeded it gives a default Address.
HttpDoor::Address HttpDoor::Listening() const
{
    if (!m_guard)
        return {};
    return { m_guard->serverAddress(), m_guard->serverPort() };
}

// The pointer leads into the static table of Routes, so it stays valid after the call.
const HttpDoor::Route *HttpDoor::RouteOf(QByteArrayView path) const
{
    const std::vector<Route> &routes = Routes();
    const auto at = std::find_if(routes.begin(), routes.end(),
                                 [&](const Route &route) { return path == route.path; });
    return at == routes.end() ? nullptr : &*at;
}

// For the 404 replies, in the table's order: "GET /, GET /state, ..." and so on.
QString HttpDoor::Paths() const
{
    QStringList paths;
    for (const Route &route : Routes())
        paths << QStringLiteral("%1 %2").arg(QLatin1String(route.method),
                                             QLatin1String(route.path));
    return paths.join(QStringLiteral(", "));
}

// Everything a request's head decides, before its body is read.
std::optional<HttpDoor::Response> HttpDoor::Check(QByteArrayView method, QByteArrayView path,
                                                  QByteArrayView authorization, QByteArrayView host,
                                                  QByteArrayView origin, qint64 length,
                                                  bool chunked) const
{
    // The order of the checks decides which error a request with several faults is told. The route
    // comes first because the method, token and size checks read it; an unknown path thus gives
    // 404 even without a token.
    const Route *route = RouteOf(path);
    if (!route)
        return Error(404,
                     tr("There is nothing at %1. The service answers %2.")
                         .arg(QString::fromUtf8(path), Paths()));
    if (method != route->method) {
        Response response = Error(
            405,
            tr("%1 takes %2 only.").arg(QString::fromUtf8(path), QLatin1String(route->method)));
        // HTTP wants a 405 to name the method that would be accepted.
        response.fields.append({ QByteArray("Allow"), QByteArray(route->method) });
        return response;
    }
    // On this machine only, a request must name it: a page of another site whose name has been
    // made to lead here cannot use the door.
    if (Listening().host.isLoopback() && !host.isEmpty() && !HostIsThisMachine(host))
        return Error(403,
                     tr("The host \"%1\" is not this service's: open it as "
                        "http://127.0.0.1:%2/.")
                         .arg(QString::fromUtf8(host))
                         .arg(Listening().port));
    if (!origin.isEmpty() && origin != "http://" + host.toByteArray())
        return Error(403, tr("Requests from another site's page are refused."));
    // Without a token set, this check is left out. The page is open because a browser that is
    // simply given its address sends no Authorization header.
    if (m_token && !route->open && !BearerToken::Matches(*m_token, authorization)) {
        Response response = Error(401,
                                  tr("This service asks for its token: send "
                                     "\"Authorization: Bearer\" and the token."));
        // HTTP wants a 401 to say which scheme is expected.
        response.fields.append(
            { QByteArray("WWW-Authenticate"), QByteArray("Bearer realm=\"morvane\"") });
        return response;
    }
    // A chunked request does not tell its size in the head, so the limit below could not be
    // applied before the body is read.
    if (chunked)
        return Error(411, tr("Send the body whole with its Content-Length, not in chunks."));
    const qint64 limit = route->maxBody();
    // Equal is allowed: /pattern takes 4096 bytes and refuses 4097.
    if (length > limit)
        return Error(
            413,
            tr("The body for %1 is larger than %2.").arg(QString::fromUtf8(path), Size(limit)));
    return std::nullopt;
}

// Host is compared as text, port included: on port 8080 "localhost:8080" matches and "localhost"
// alone does not.
bool HttpDoor::HostIsThisMachine(QByteArrayView host) const
{
    const QByteArray port = QByteArray::number(Listening().port);
    for (const char *name : { "127.0.0.1", "localhost", "[::1]" }) {
        if (host == QByteArray(name) + ':' + port)
            return true;
        // Port 80 is the default for http, and clients leave it out of Host.
        if (Listening().port == 80 && host == name)
            return true;
    }
    return false;
}

// Works from the head alone, with the length it declares; handleRequest later checks the size of
// the body that came. Returning nothing lets the request go on.
std::optional<HttpGuard::Answer> HttpDoor::Judge(const HttpHead::Head &head)
{
    const std::optional<Response> refused
        = Check(head.method, head.Path(), head.Field("authorization"), head.Field("host"),
                head.Field("origin"), head.contentLength, head.chunked);
    if (!refused)
        return std::nullopt;
    return HttpGuard::Answer { refused->status, refused->body, refused->fields };
}

// Words the refusals that the guard decides by itself, in the same JSON form as the door's other
// errors. A new Refusal needs a case here, or its answer would be a default Response.
HttpGuard::Answer HttpDoor::Refuse(HttpGuard::Refusal refusal)
{
    Response response;
    switch (refusal) {
    case HttpGuard::Refusal::Malformed:
        response = Error(400, tr("That is no HTTP request."));
        break;
    case HttpGuard::Refusal::HeadTooLarge:
        response = Error(
            431, tr("The request's head is larger than %1.").arg(Size(HttpHead::kMaxHeadBytes)));
        break;
    case HttpGuard::Refusal::TimedOut:
        response = Error(408,
                         tr("The request did not come whole in time: no pause may be longer "
                            "than %1 s.")
                             .arg(HttpGuard::kIdleMs / 1000));
        break;
    case HttpGuard::Refusal::Busy:
        response = Error(503,
                         tr("The service is reading other large requests; try again in a "
                            "moment."));
        // In seconds; tells the client when to try again.
        response.fields.append({ QByteArray("Retry-After"), QByteArray("2") });
        break;
    }
    return { response.status, response.body, response.fields };
}

// Returns true on every path, which tells the server that the request is dealt with, even when the
// answer comes later.
bool HttpDoor::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    HttpGuard::Whole(socket);
    // One request a connection: what else it sends is no longer kept, and the answer ends it.
    socket->setReadBufferSize(1);
    // Further requests on the same connection are swallowed without an answer. The mark is set
    // before the checks, so a refusal counts as the one answer too.
    if (socket->property("morvaneAnswered").toBool())
        return true;
    socket->setProperty("morvaneAnswered", true);
    QHttpServerResponder responder = makeResponder(request, socket);
    // The enum's key is "Get" where the routes have "GET", hence the toUpper below. The body is
    // complete by now, so Check gets its real size and false for chunked.
    const QByteArray method
        = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    // The guard judged the head already; asked again, as the server read it.
    if (const std::optional<Response> refused
        = Check(method.toUpper(), request.url().path().toUtf8(), request.value("authorization"),
                request.value("host"), request.value("origin"), request.body().size(), false)) {
        Write(responder, *refused);
        return true;
    }
    // Not null: Check has just refused paths without a route.
    const Route *route = RouteOf(request.url().path().toUtf8());
    // An unknown name is refused rather than ignored, so that a slip such as font_size for
    // font-size is told and does not quietly show the default look.
    for (const auto &[name, value] : QUrlQuery(request.url()).queryItems()) {
        if (!route->parameters.contains(name)) {
            Write(responder,
                  Error(400,
                        route->parameters.isEmpty()
                            ? tr("%1 takes no parameters; \"%2\" is not known.")
                                  .arg(QLatin1String(route->path), name)
                            : tr("%1 takes the parameters %2; \"%3\" is not one of them.")
                                  .arg(QLatin1String(route->path),
                                       route->parameters.join(QStringLiteral(", ")), name)));
            return true;
        }
    }
    // When the handler returns nothing, the ticket is moved out of m_shown, so a later request
    // cannot pick it up. The responder is stored only after the handler has returned; the service
    // must therefore signal the ticket later than its Show call, or Answer would find nobody
    // waiting.
    std::optional<Response> response = (this->*route->handle)(request);
    if (response)
        Write(responder, *response);
    else if (const std::optional<quint64> ticket = std::exchange(m_shown, std::nullopt))
        m_waiting.emplace(
            *ticket,
            Waiting { socket, std::make_unique<QHttpServerResponder>(std::move(responder)) });
    return true;
}

void HttpDoor::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    Write(responder,
          Error(404,
                tr("There is nothing at %1. The service answers %2.")
                    .arg(request.url().path(), Paths())));
}

// The policy and the HTML come from the same HttpPage::Make call and belong together.
std::optional<HttpDoor::Response> HttpDoor::Page(const QHttpServerRequest &)
{
    Response response;
    response.type = "text/html; charset=utf-8";
    response.body = m_page.html;
    response.fields
        = { { "Content-Security-Policy", m_page.policy }, { "Referrer-Policy", "no-referrer" } };
    return response;
}

std::optional<HttpDoor::Response> HttpDoor::State(const QHttpServerRequest &)
{
    return StateResponse(200);
}

std::optional<HttpDoor::Response> HttpDoor::FramePicture(const QHttpServerRequest &)
{
    const QImage frame = m_service.Frame();
    // A null image means there is nothing to show yet; it is answered with 404 rather than an
    // empty PNG.
    if (frame.isNull())
        return Error(404, tr("No frame has been sent yet."));
    Response response;
    response.type = "image/png";
    // Writes straight into the response's body, so save fills it without a further copy.
    QBuffer buffer(&response.body);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "PNG");
    return response;
}

// The body holds the words and the query their look. A parameter left out keeps the default of
// TextStyle, and the first wrong one ends the request before anything is shown.
std::optional<HttpDoor::Response> HttpDoor::Text(const QHttpServerRequest &request)
{
    QString text;
    if (std::optional<Response> refused = BodyText(request, text))
        return refused;
    const QUrlQuery query(request.url());
    Content::TextStyle style;
    if (query.hasQueryItem(QStringLiteral("align"))) {
        const QString align = query.queryItemValue(QStringLiteral("align"));
        const std::optional<Content::Align> how = Content::ParseAlign(align);
        if (!how)
            return Error(400,
                         tr("align=\"%1\" is not valid: give left, centre or right.").arg(align));
        style.align = *how;
    }
    if (query.hasQueryItem(QStringLiteral("font-size"))) {
        const QString size = query.queryItemValue(QStringLiteral("font-size"));
        bool ok = false;
        style.size = size.toInt(&ok);
        // toInt takes the whole text or fails, so "12px" is refused like a number out of range.
        if (!ok || style.size < Content::kMinTextSize || style.size > Content::kMaxTextSize)
            return Error(400,
                         tr("font-size=\"%1\" is not valid: give dots from %2 to %3.")
                             .arg(size)
                             .arg(Content::kMinTextSize)
                             .arg(Content::kMaxTextSize));
    }
    if (query.hasQueryItem(QStringLiteral("font"))) {
        // Fully decoded, because the default form may leave some characters percent-encoded and
        // the name has to match an installed font. A plus sign stays a plus; a space is sent as
        // %20.
        const QString font = query.queryItemValue(QStringLiteral("font"), QUrl::FullyDecoded);
        const std::optional<Content::FontFace> face = Content::InstalledFont(font);
        if (!face)
            return Error(400, tr("font=\"%1\" is not installed here.").arg(font));
        // Takes family and style from the face that was found, not from the text that was sent.
        style.family = face->family;
        style.fontStyle = face->style;
    }
    if (query.hasQueryItem(QStringLiteral("margin"))) {
        const QString margin = query.queryItemValue(QStringLiteral("margin"));
        bool ok = false;
        style.margin = margin.toInt(&ok);
        // The ok flag matters here: "abc" also converts to 0, which is a valid margin.
        if (!ok || style.margin < 0 || style.margin > Content::kMaxTextMargin)
            return Error(400,
                         tr("margin=\"%1\" is not valid: give dots from 0 to %2.")
                             .arg(margin)
                             .arg(Content::kMaxTextMargin));
    }
    if (query.hasQueryItem(QStringLiteral("bold"))) {
        const QString bold = query.queryItemValue(QStringLiteral("bold"));
        if (bold != QLatin1String("yes") && bold != QLatin1String("no"))
            return Error(400, tr("bold=\"%1\" is not valid: give yes or no.").arg(bold));
        style.bold = bold == QLatin1String("yes");
    }
    return Show(Source::Text(text, style), {}, request);
}

// The body as a text to show: UTF-8, the line breaks that end it left out (as with --text -).
std::optional<HttpDoor::Response> HttpDoor::BodyText(const QHttpServerRequest &request,
                                                     QString &text)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    // The decoder does its work when the result is assigned, so hasError tells something only
    // after this line.
    text = decode(request.body());
    if (decode.hasError())
        return Error(400, tr("The text is not UTF-8."));
    // Done before the length check, so line breaks at the end do not count: "Hi" followed by two
    // line breaks becomes "Hi".
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    // QString counts UTF-16 units, so a character beyond the basic plane, such as an emoji, counts
    // as two.
    if (text.size() > Content::kMaxTextChars)
        return Error(400, tr("The text is longer than %1 characters.").arg(Content::kMaxTextChars));
    // Trimmed for this test only; the text shown keeps its leading and trailing spaces.
    if (text.trimmed().isEmpty())
        return Error(400, tr("The text is empty: send the words to show."));
    return std::nullopt;
}

// Reads the body by the same rules as /text. If the service can make no frame of it, the 400 comes
// later, through Done.
std::optional<HttpDoor::Response> HttpDoor::Qr(const QHttpServerRequest &request)
{
    QString text;
    if (std::optional<Response> refused = BodyText(request, text))
        return refused;
    return Show(Source::Qr(text), {}, request);
}

// A layout's JSON. Files of this machine stay out of it: a picture element would have the
// service read and show any picture it may read, to whoever can reach the door.
std::optional<HttpDoor::Response> HttpDoor::Layout(const QHttpServerRequest &request)
{
    // Parsed here so that a faulty layout is refused at once, with its first problem.
    const Content::LayoutRead read
        = Content::ParseLayout(request.body(), {}, tr("the layout sent over HTTP"));
    if (!read.Ok())
        return Error(400, LayoutMessage(read.problems.first(), Messages::Reader::CommandLine));
    for (const Content::LayoutElement &element : read.layout.elements) {
        if (element.type == QLatin1String("picture"))
            return Error(400,
                         tr("A layout sent over HTTP names no files of this machine: leave "
                            "out its picture element (element %1).")
                             .arg(element.index + 1));
    }
    Source layout;
    layout.kind = SourceKind::Layout;
    // The service gets the bytes as they were sent, not the layout parsed above.
    layout.bytes = request.body();
    return Show(layout, {}, request);
}

// Values merged into the layout shown last (sent over HTTP, or the one serve started with),
// which is shown again with them.
std::optional<HttpDoor::Response> HttpDoor::Values(const QHttpServerRequest &request)
{
    const Content::ValuesRead read = Content::ParseValues(request.body(), tr("sent over HTTP"));
    if (!read.Ok())
        return Error(400, ValuesMessage(read.problem, Messages::Reader::CommandLine));
    // A copy of its own: merging below does not change the service's layout until Show hands the
    // result over.
    std::optional<Source> layout = m_service.LastLayout();
    // The values may be correct in themselves, but there is no layout to put them in, hence 409
    // and not 400.
    if (!layout)
        return Error(409, tr("No layout has been shown yet: POST /layout first."));
    layout->values.insert(read.values);
    // Reuses the look the layout was shown with, so new values do not alter its appearance. Names
    // missing from the body keep the values the layout has.
    return Show(*layout, m_service.LastLayoutLook(), request);
}

std::optional<HttpDoor::Response> HttpDoor::Picture(const QHttpServerRequest &request)
{
    if (request.body().isEmpty())
        return Error(400, tr("The request has no picture in its body."));
    const QUrlQuery query(request.url());
    // The default stands in only for a parameter that is absent; "fit=" gives an empty text, which
    // goes to the parser like other values.
    const auto value = [&](const char *name, const char *byDefault) {
        const QString key = QLatin1String(name);
        return query.hasQueryItem(key) ? query.queryItemValue(key) : QLatin1String(byDefault);
    };
    SourceLook look;
    // Must come before fit and rotate: it assigns the whole choice, and would wipe out what they
    // had set in it.
    if (const auto mode = Convert::ParseMode(value("convert", "exact")))
        look.choice = *mode;
    else
        return Error(400,
                     tr("convert=\"%1\" is not valid: give %2.")
                         .arg(value("convert", ""), Messages::ConversionWords()));
    if (const auto fit = Convert::ParseFit(value("fit", "actual")))
        look.choice.fit = *fit;
    else
        return Error(
            400,
            tr("fit=\"%1\" is not valid: give %2.").arg(value("fit", ""), Messages::FitWords()));
    if (const auto rotation = Convert::ParseRotation(value("rotate", "0")))
        look.choice.rotation = *rotation;
    else
        return Error(
            400,
            tr("rotate=\"%1\" is not valid: give 0, 90, 180 or 270.").arg(value("rotate", "")));
    // Both take the same range, so they share one check; the conditional at the end picks the
    // field that gets the level.
    for (const char *name : { "brightness", "contrast" }) {
        const std::optional<int> level = Convert::ParseToneLevel(value(name, "0"));
        if (!level)
            return Error(400,
                         tr("%1=\"%2\" is not valid: give a whole number from -100 to 100.")
                             .arg(QLatin1String(name), value(name, "")));
        (qstrcmp(name, "brightness") == 0 ? look.tone.brightness : look.tone.contrast) = *level;
    }
    if (const std::optional<double> gamma = Convert::ParseGamma(value("gamma", "1")))
        look.tone.gamma = *gamma;
    else
        return Error(
            400,
            tr("gamma=\"%1\" is not valid: give a number from 0.2 to 5.").arg(value("gamma", "")));
    const QString levels = value("auto-levels", "no");
    if (levels != QLatin1String("yes") && levels != QLatin1String("no"))
        return Error(400, tr("auto-levels=\"%1\" is not valid: give yes or no.").arg(levels));
    look.tone.autoLevels = levels == QLatin1String("yes");
    // For brightness, contrast and gamma the presence of the name counts, not its value:
    // brightness=0 is toned just as brightness=20 is. For auto-levels only "yes" counts.
    const bool toned = query.hasQueryItem(QStringLiteral("brightness"))
        || query.hasQueryItem(QStringLiteral("contrast"))
        || query.hasQueryItem(QStringLiteral("gamma")) || look.tone.autoLevels;
    // Refused rather than ignored, so that the sender learns that the tone would have had no
    // effect.
    if (toned && look.choice.mode == Convert::Mode::AsDrawn)
        return Error(400,
                     tr("The tone changes the converted modes only: add convert=floyd (or "
                        "threshold, atkinson, bayer)."));
    return Show(Source::PictureData(request.body(), tr("the picture sent over HTTP")), look,
                request);
}

// The name comes from the query; the body is not looked at.
std::optional<HttpDoor::Response> HttpDoor::Pattern(const QHttpServerRequest &request)
{
    const QString name = QUrlQuery(request.url()).queryItemValue(QStringLiteral("name"));
    const std::optional<Content::Pattern> pattern = Content::ParsePattern(name);
    if (!pattern)
        return Error(400,
                     tr("name=\"%1\" is no pattern: give %2.").arg(name, Messages::PatternWords()));
    return Show(Source::Pattern(*pattern), {}, request);
}

// The last step of the handlers that show something. It puts the service's ticket in m_shown, and
// its empty result makes handleRequest keep the responder. The origin names the path and the
// client, beginning for example "HTTP POST /qr".
std::optional<HttpDoor::Response> HttpDoor::Show(const Source &source, const SourceLook &look,
                                                 const QHttpServerRequest &request)
{
    const QString origin
        = tr("HTTP POST %1, %2").arg(request.url().path(), request.remoteAddress().toString());
    m_shown = m_service.Show(source, look, origin);
    return std::nullopt;
}

void HttpDoor::Answer(quint64 ticket, int status, const QByteArray &body)
{
    const auto at = m_waiting.find(ticket);
    if (at == m_waiting.end())
        return;
    // Taken out of the map before anything is written, so a ticket is answered once even when both
    // signals arrive.
    Waiting waiting = std::move(at->second);
    m_waiting.erase(at);
    // A client that went away meanwhile is told nothing.
    if (!waiting.socket || !waiting.socket->isOpen())
        return;
    Response response;
    response.status = status;
    response.body = body;
    Write(*waiting.responder, response);
}

// The responder writes directly to the socket, so the order is fixed: status line, headers, then
// body.
void HttpDoor::Write(QHttpServerResponder &responder, const Response &response)
{
    QTcpSocket *socket = responder.socket();
    if (!socket->isOpen())
        return;
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    responder.writeHeader("Content-Type", response.type);
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    // State and frame change between requests, so a stored copy would soon be out of date.
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Connection", "close");
    for (const auto &[name, value] : response.fields)
        responder.writeHeader(name, value);
    responder.writeBody(response.body);
    // Closes only after the bytes still waiting have been written, so the body is not cut short.
    socket->disconnectFromHost();
}

// The status is the caller's: 200 for /state, 202 for something accepted to be shown. The state is
// read at the time of the call, so a request that waited gets the one at its answer.
HttpDoor::Response HttpDoor::StateResponse(int status) const
{
    Response response;
    response.status = status;
    response.body = Json(m_service.CurrentState().ToJson());
    return response;
}

// Gives an object with the single key "error", whatever the status, so clients can read refusals
// in one way.
HttpDoor::Response HttpDoor::Error(int status, const QString &words)
{
    Response response;
    response.status = status;
    response.body = Json({ { QStringLiteral("error"), words } });
    return response;
}

// Built on first use and kept for the life of the program, which is why RouteOf may hand out
// pointers into it. A new path needs a row here with its body limit and its parameters; Check,
// handleRequest and Paths take the rest from the table.
const std::vector<HttpDoor::Route> &HttpDoor::Routes()
{
    // clang-format off
    static const std::vector<HttpDoor::Route> routes = {
        { "/",          "GET",  NoBody,                 true,  &HttpDoor::Page,         {} },
        { "/state",     "GET",  NoBody,                 false, &HttpDoor::State,        {} },
        { "/frame.png", "GET",  NoBody,                 false, &HttpDoor::FramePicture, {} },
        { "/text",      "POST", HttpDoor::MaxTextBytes, false, &HttpDoor::Text,
          { "align", "font-size", "font", "bold", "margin" } },
        { "/picture",   "POST", PictureBody,            false, &HttpDoor::Picture,
          { "convert", "fit", "rotate", "brightness", "contrast", "gamma", "auto-levels" } },
        { "/pattern",   "POST", SmallBody,              false, &HttpDoor::Pattern,      { "name" } },
        { "/qr",        "POST", HttpDoor::MaxTextBytes, false, &HttpDoor::Qr,           {} },
        { "/layout",    "POST", LayoutBody,             false, &HttpDoor::Layout,       {} },
        { "/values",    "POST", ValuesBody,             false, &HttpDoor::Values,       {} },
    };
    // clang-format on
    return routes;
}

#include "moc_httpdoor.cpp"
