// The HTTP door of `morvane serve`, through a real HTTP client: every path's good and bad
// requests, answers made from a request's head alone (a body too large is never read), the
// token, and the page loaded in headless Chromium showing the frame.
#include "headlessdisplay.h"
#include "serveprocess.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The longest wait for an answer, a change of state or a browser. The waits end as soon as what
// they wait for happens, so the whole minute is spent only on a failure.
constexpr int kWaitMs = 60000;

// What is kept of a reply once the reply itself is gone. The status stays 0 when no HTTP answer
// came, which matches none of the statuses the tests expect.
struct Answer
{
    int status = 0;
    QByteArray body;
    QByteArray type;
    QList<QNetworkReply::RawHeaderPair> fields;
    // Field names are compared without regard to case, as HTTP has them. The first of several
    // equal names wins, and a missing field reads like an empty one.
    QByteArray Field(const QByteArray &name) const
    {
        for (const auto &[key, value] : fields)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    // A body that is no JSON, or has no "error" in it, gives an empty string: Qt turns each failed
    // step into an empty value.
    QString Error() const
    {
        return QJsonDocument::fromJson(body).object().value("error").toString();
    }
};

// One request through Qt's HTTP client, to its answer.
Answer Ask(quint16 port, const QByteArray &method, const QString &target,
           const QByteArray &body = {}, const QList<QPair<QByteArray, QByteArray>> &fields = {})
{
    // A manager for each request, so no connection is carried over from an earlier one.
    QNetworkAccessManager manager;
    // The target is filled in last, so a percent sign in it, as in `%20`, is not taken for a place
    // to fill.
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(target)));
    for (const auto &[name, value] : fields)
        request.setRawHeader(name, value);
    // A body gets a neutral type unless the caller named one in `fields`.
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    // Takes the method as plain bytes, so GET, POST, PUT and DELETE all go the same way, with a
    // body or without.
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait if the door never answers. The reply then has no status, and the caller sees
    // 0.
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    answer.fields = reply->rawHeaderPairs();
    // The reply is a child of the manager and goes with it when the function returns, so
    // everything wanted from it has been copied above.
    reply->deleteLater();
    return answer;
}

// Bytes written as they are, and everything the door answers until it closes the connection.
QByteArray AskRaw(quint16 port, const QByteArray &bytes, int timeoutMs = 20000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // These words do not begin like an HTTP answer, so StatusOf makes 0 of them, and the failed
    // check prints them.
    if (!socket.waitForConnected(5000))
        return "no connection";
    socket.write(bytes);
    QByteArray answer;
    QDeadlineTimer deadline(timeoutMs);
    // The end of the answer is the door closing the connection. If it stays open, the loop runs to
    // the deadline and the caller gets what has come so far.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // Waits in steps of at most 100 ms, so the deadline and the connection's state are looked
        // at often. Arriving bytes end a step sooner.
        socket.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
        answer += socket.readAll();
    }
    // Bytes that came together with the close can still be in the socket's buffer after the loop
    // has seen it disconnected.
    return answer + socket.readAll();
}

// "HTTP/1.1 " is nine characters long and the next three are the status, so "HTTP/1.1 413 ..."
// gives 413. Anything that begins otherwise gives 0.
int StatusOf(const QByteArray &raw)
{
    return raw.startsWith("HTTP/1.1 ") ? raw.mid(9, 3).toInt() : 0;
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A chequerboard of squares ten pixels wide inside a white margin. Whole-number division picks the
// colour: at (10, 10) the sum is 1 + 1, even, so grey; at (20, 10) it is 2 + 1, odd, so black.
QImage Drawing()
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 110; ++x)
            image.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(0, 0, 0) : qRgb(90, 90, 90));
    return image;
}

// Gives an empty object when the request fails. Its members then read as 0, false or an empty
// string, which a polling test takes as "not yet".
QJsonObject StateOf(quint16 port)
{
    return QJsonDocument::fromJson(Ask(port, "GET", "/state").body).object();
}

// The newline only ends the line in the file. The requests below send the token without it and are
// let in.
bool WriteToken(const QString &path, const QByteArray &token, QFileDevice::Permissions mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(token + "\n") > 0 && file.flush()
        && file.setPermissions(mode);
}

} // namespace

// QTest runs the slots in the order declared, and several of them share the display and service
// started in initTestCase. What one test sent is still the current frame for the next. Tests that
// need other arguments start a display and a service of their own.
class TestHttpDoor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void requests_data();
    void requests();
    void answersFromTheHeadAlone_data();
    void answersFromTheHeadAlone();
    void silentConnectionIsEnded();
    void frameAndStateFollowWhatWasSent();
    void tokenIsAskedOfEveryRequestButThePage();
    void openBeyondThisMachineOnlyWithAToken_data();
    void openBeyondThisMachineOnlyWithAToken();
    void pageShowsTheFrameInABrowser();
    void answersWhileAFarPortIsSilent();

private:
    // Members are destroyed in reverse order, so the service goes before the display whose port it
    // holds.
    std::unique_ptr<HeadlessDisplay> m_display;
    std::unique_ptr<ServeProcess> m_serve;
    quint16 m_port = 0;
};

void TestHttpDoor::initTestCase()
{
    // The display comes first because the service is given its device path.
    m_display = std::make_unique<HeadlessDisplay>();
    QVERIFY(m_display->Start({}));
    m_serve = std::make_unique<ServeProcess>();
    // Port 0 lets the system pick a free one, so test runs side by side do not collide. HttpPort
    // then tells which it was.
    QVERIFY2(m_serve->Start({ "--port", m_display->DevicePath(), "--http", "0" }),
             m_serve->Errors().constData());
    m_port = m_serve->HttpPort();
    QVERIFY(m_port != 0);
}

// The service may not exist here: initTestCase returns at its first failed check, and this still
// runs afterwards.
void TestHttpDoor::cleanupTestCase()
{
    // However the requests went, the service is still there and ends as asked.
    if (m_serve)
        QCOMPARE(m_serve->Stop(SIGTERM), 0);
}

// The rows run from top to bottom against one service, and some lean on what an earlier row left
// behind. The rows on values and layouts have to keep their order.
void TestHttpDoor::requests_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words"); // in the error, or in the body of a success

    const QByteArray png = Encoded(Drawing(), "PNG");
    QTest::newRow("the page") << QByteArray("GET") << "/" << QByteArray() << 200
                              << "<img id=\"frame\"";
    QTest::newRow("the state") << QByteArray("GET") << "/state" << QByteArray() << 200
                               << "\"frames_sent\"";
    QTest::newRow("a text") << QByteArray("POST") << "/text" << QByteArray("Door A\n") << 202
                            << "\"connected\":true";
    QTest::newRow("a text, right and small")
        << QByteArray("POST") << "/text?align=right&font-size=12" << QByteArray("21.5 °C") << 202
        << "frames_sent";
    QTest::newRow("a text in Chinese")
        << QByteArray("POST") << "/text" << QByteArray("温度 21.5 °C") << 202 << "frames_sent";
    QTest::newRow("a text, an alignment unknown")
        << QByteArray("POST") << "/text?align=middle" << QByteArray("x") << 400
        << "align=\"middle\" is not valid";
    QTest::newRow("a text, a font size too small")
        << QByteArray("POST") << "/text?font-size=2" << QByteArray("x") << 400
        << "font-size=\"2\" is not valid";
    // The error names the font with plain spaces, so the row also checks that `%20` in the query
    // is decoded.
    QTest::newRow("a text, a font not installed")
        << QByteArray("POST") << "/text?font=No%20Such%20Font" << QByteArray("x") << 400
        << "font=\"No Such Font\" is not installed";
    // The body has three bytes but nothing to draw, so it is treated as empty.
    QTest::newRow("a text of spaces")
        << QByteArray("POST") << "/text" << QByteArray("  \n") << 400 << "The text is empty";
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8.
    QTest::newRow("a text that is not UTF-8")
        << QByteArray("POST") << "/text" << QByteArray("\xff\xfe\xfd") << 400 << "not UTF-8";
    QTest::newRow("a text too long") << QByteArray("POST") << "/text" << QByteArray(10001, 'a')
                                     << 400 << "longer than 10000 characters";
    // 40001 is one byte more than 10000 characters can take in UTF-8, at four bytes each. The body
    // is refused for its size with 413, while the row above is refused for its characters with
    // 400.
    QTest::newRow("a text's body beyond its limit")
        << QByteArray("POST") << "/text" << QByteArray(40001, 'a') << 413 << "larger than";
    QTest::newRow("a parameter unknown")
        << QByteArray("POST") << "/text?colour=red" << QByteArray("x") << 400
        << "\"colour\" is not one of them";
    QTest::newRow("a PNG as drawn")
        << QByteArray("POST") << "/picture" << png << 202 << "frames_sent";
    // Combines several parameters in one request. The gamma is accepted here because a conversion
    // is named with it.
    QTest::newRow("a JPEG, dithered and fitted")
        << QByteArray("POST") << "/picture?convert=floyd&fit=fit&rotate=90&gamma=1.5"
        << Encoded(Drawing(), "JPEG") << 202 << "frames_sent";
    QTest::newRow("a picture that is none")
        << QByteArray("POST") << "/picture" << QByteArray("GIF89a but not really") << 400
        << "Cannot load the picture";
    QTest::newRow("no picture at all")
        << QByteArray("POST") << "/picture" << QByteArray() << 400 << "no picture";
    QTest::newRow("a conversion unknown") << QByteArray("POST") << "/picture?convert=sharp" << png
                                          << 400 << "convert=\"sharp\" is not valid";
    QTest::newRow("a placement unknown")
        << QByteArray("POST") << "/picture?fit=cover" << png << 400 << "fit=\"cover\"";
    QTest::newRow("a turn of 45") << QByteArray("POST") << "/picture?rotate=45" << png << 400
                                  << "rotate=\"45\"";
    // No conversion is asked for, so there is nothing for a brightness to act on, and 10 is
    // refused whatever its range.
    QTest::newRow("a tone as drawn")
        << QByteArray("POST") << "/picture?brightness=10" << png << 400 << "converted modes only";
    // A conversion is given this time, so it is the value 101 that gets refused.
    QTest::newRow("a tone out of range")
        << QByteArray("POST") << "/picture?convert=floyd&contrast=101" << png << 400
        << "contrast=\"101\"";
    QTest::newRow("a pattern") << QByteArray("POST") << "/pattern?name=corners" << QByteArray()
                               << 202 << "frames_sent";
    QTest::newRow("a pattern unknown") << QByteArray("POST") << "/pattern?name=stars"
                                       << QByteArray() << 400 << "name=\"stars\" is no pattern";
    // A missing name is handled like an empty one, and the error quotes it that way.
    QTest::newRow("a pattern without a name")
        << QByteArray("POST") << "/pattern" << QByteArray() << 400 << "name=\"\" is no pattern";
    QTest::newRow("a text, bold with a margin") << QByteArray("POST") << "/text?bold=yes&margin=4"
                                                << QByteArray("Door B") << 202 << "frames_sent";
    QTest::newRow("a text, a margin too wide")
        << QByteArray("POST") << "/text?margin=500" << QByteArray("x") << 400 << "margin=\"500\"";
    QTest::newRow("a QR code") << QByteArray("POST") << "/qr" << QByteArray("https://example.com/")
                               << 202 << "frames_sent";
    QTest::newRow("a QR code of nothing")
        << QByteArray("POST") << "/qr" << QByteArray("\n") << 400 << "The text is empty";
    // The largest QR code holds 7089 digits. 8000 are fewer than the 10001 characters refused as a
    // text, so what is exceeded here is the room in the code.
    QTest::newRow("a QR code too long for any")
        << QByteArray("POST") << "/qr" << QByteArray(8000, '7') << 400 << "";
    // Holds only while no layout has been posted to this service, so it has to stay above the
    // layout rows.
    QTest::newRow("values before any layout")
        << QByteArray("POST") << "/values" << QByteArray("{\"t\": 1}") << 409
        << "POST /layout first";
    // The layout cannot be drawn while {t} has no value, so the answer is 400, yet the service
    // keeps the layout: the next row posts nothing but values and gets 202.
    QTest::newRow("a layout")
        << QByteArray("POST") << "/layout"
        << QByteArray(
               R"({"elements": [{"type": "text", "x": 0, "y": 0, "w": 240, "h": 64, "text": "{t} °C"}, {"type": "rect", "x": 0, "y": 70, "w": 240, "h": 10}]})")
        << 400 << "{t} has no value";
    QTest::newRow("its values") << QByteArray("POST") << "/values" << QByteArray("{\"t\": 21.5}")
                                << 202 << "frames_sent";
    // A value may also be a string or a boolean, and `u`, which the layout does not use, is no
    // error.
    QTest::newRow("more values") << QByteArray("POST") << "/values"
                                 << QByteArray("{\"t\": \"22\", \"u\": true}") << 202
                                 << "frames_sent";
    QTest::newRow("values that are no object")
        << QByteArray("POST") << "/values" << QByteArray("[1, 2]") << 400 << "";
    QTest::newRow("a value that is a list")
        << QByteArray("POST") << "/values" << QByteArray("{\"t\": [1]}") << 400 << "a list";
    QTest::newRow("a layout that is no JSON")
        << QByteArray("POST") << "/layout" << QByteArray("{elements") << 400 << "";
    QTest::newRow("a layout of an unknown type")
        << QByteArray("POST") << "/layout" << QByteArray(R"({"elements": [{"type": "blob"}]})")
        << 400 << "there is no type \"blob\"";
    // The words tell this refusal from a picture that could not be loaded: naming a file is itself
    // refused.
    QTest::newRow("a layout naming a file of this machine")
        << QByteArray("POST") << "/layout"
        << QByteArray(
               R"({"elements": [{"type": "picture", "x": 0, "y": 0, "w": 10, "h": 10, "file": "/etc/hostname"}]})")
        << 400 << "names no files of this machine";
    QTest::newRow("a path unknown")
        << QByteArray("GET") << "/admin" << QByteArray() << 404 << "There is nothing at /admin";
    // A path that exists but is asked with the wrong method gives 405, unlike the unknown path
    // above. For these rows the test also wants an Allow field.
    QTest::newRow("a text read") << QByteArray("GET") << "/text" << QByteArray() << 405
                                 << "/text takes POST only";
    QTest::newRow("the state written")
        << QByteArray("POST") << "/state" << QByteArray("{}") << 405 << "/state takes GET only";
    QTest::newRow("a picture put")
        << QByteArray("PUT") << "/picture" << png << 405 << "takes POST only";
    QTest::newRow("a page deleted")
        << QByteArray("DELETE") << "/" << QByteArray() << 405 << "takes GET only";
}

// Each request's answer: its status, and JSON with the state or an error in the messages'
// words. A source shown is answered once it has been drawn, so a picture that does not load
// is told to the client that sent it.
void TestHttpDoor::requests()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, words);
    const Answer answer = Ask(m_port, method, target, body);
    QVERIFY2(answer.status == status,
             qPrintable(
                 QStringLiteral("%1: %2").arg(answer.status).arg(QString::fromUtf8(answer.body))));
    // Errors are compared after JSON decoding, because the quotes in a message like align="middle"
    // are escaped in the raw body. A success is searched as it came, since the page is HTML.
    if (status >= 400) {
        QCOMPARE(answer.type, QByteArray("application/json"));
        QVERIFY2(answer.Error().contains(words), answer.body.constData());
    } else {
        QVERIFY2(QString::fromUtf8(answer.body).contains(words), answer.body.constData());
    }
    // HTTP asks that a 405 name the methods the path does take.
    if (status == 405)
        QVERIFY(!answer.Field("Allow").isEmpty());
}

void TestHttpDoor::answersFromTheHeadAlone_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    // PORT is a mark that the test replaces with the door's real port.
    const QByteArray host = "Host: 127.0.0.1:PORT\r\n";
    // 64 x 1024 x 1024 + 1 = 67108865. No byte of the body follows the head, so a door that waited
    // for it would not answer 413.
    QTest::newRow("a picture of 64 MiB and a byte, never sent") << "POST /picture HTTP/1.1\r\n"
            + host + "Content-Length: 67108865\r\n\r\n" << 413;
    // This is 2 to the power 40, which cut down to 32 bits would be 0 and pass for an empty body.
    QTest::newRow("a body of a terabyte")
        << "POST /text HTTP/1.1\r\n" + host + "Content-Length: 1099511627776\r\n\r\n"
        << 413;
    // A chunked body does not say its size beforehand, so the head cannot be checked against a
    // limit. 411 asks for a length.
    QTest::newRow("a body in chunks") << "POST /text HTTP/1.1\r\n" + host
            + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"
                                      << 411;
    // The body would end after "ab" by one length and a byte later by the other, so the request
    // has no clear end.
    QTest::newRow("two lengths that differ")
        << "POST /text HTTP/1.1\r\n" + host + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nab"
        << 400;
    QTest::newRow("no HTTP at all") << QByteArray("HELLO THERE\r\n\r\n") << 400;
    QTest::newRow("a head of 17 KiB")
        << "GET /state HTTP/1.1\r\n" + host + "X-Filler: " + QByteArray(17 * 1024, 'x') + "\r\n\r\n"
        << 431;
    // The Host is right here, so the Origin alone brings the refusal. Browsers add it when a page
    // posts to another site.
    QTest::newRow("a page of another site posting") << "POST /pattern?name=grid HTTP/1.1\r\n" + host
            + "Origin: http://example.com\r\nContent-Length: 0\r\n\r\n"
                                                    << 403;
    // Any name can be made to resolve to this machine, and a browser would then count the door as
    // part of that site. There is no Origin in this request, so the Host has to decide.
    QTest::newRow("a host name made to lead here")
        << QByteArray("POST /pattern?name=grid HTTP/1.1\r\nHost: "
                      "rebound.example.com:PORT\r\nContent-Length: 0\r\n\r\n")
        << 403;
    // HTTP/1.0 does not require a Host, so its absence must not be taken for a wrong one.
    QTest::newRow("an HTTP/1.0 request without a host")
        << QByteArray("GET /state HTTP/1.0\r\n\r\n") << 200;
}

// What the head alone decides is answered before any body is read: a client that sends only
// the head of a huge upload hears 413 at once.
void TestHttpDoor::answersFromTheHeadAlone()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    // The mark stands in heads only, so a port number of another length leaves each Content-Length
    // right.
    request.replace("PORT", QByteArray::number(m_port));
    const QByteArray answer = AskRaw(m_port, request);
    QVERIFY2(StatusOf(answer) == status, answer.constData());
}

// A connection that sends nothing is answered 408 and ended; the door goes on meanwhile.
void TestHttpDoor::silentConnectionIsEnded()
{
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(silent.waitForConnected(5000));
    silent.write("GET /state HTTP/1.1\r\n"); // and never the rest
    // Asked while the unfinished request is still open, so one slow client must not hold up
    // another.
    QCOMPARE(Ask(m_port, "GET", "/state").status, 200);
    // The macro keeps the event loop running while it polls. Without that the socket would not
    // notice the door closing.
    QTRY_VERIFY_WITH_TIMEOUT(silent.state() == QAbstractSocket::UnconnectedState, 20000);
    // What arrived before the close can still be read from the socket afterwards.
    QCOMPARE(StatusOf(silent.readAll()), 408);
}

// The frame picture is the last frame sent, one pixel a dot; the state's checksum is the one
// the display prints for it.
void TestHttpDoor::frameAndStateFollowWhatWasSent()
{
    // Earlier tests have already sent frames through this service, so the count is compared with
    // its value now and not with zero.
    const qint64 before = StateOf(m_port).value("frames_sent").toInteger();
    QCOMPARE(Ask(m_port, "POST", "/pattern?name=border").status, 202);
    // 202 comes once the pattern is drawn, which can be before the frame has gone out to the
    // display.
    QTRY_VERIFY_WITH_TIMEOUT(StateOf(m_port).value("frames_sent").toInteger() > before, kWaitMs);
    // One snapshot serves all the checks below, so the frame's number and its checksum belong
    // together.
    const QJsonObject state = StateOf(m_port);
    QCOMPARE(state.value("connected").toBool(), true);
    QCOMPARE(state.value("port").toString(), m_display->DevicePath());
    QVERIFY(
        QDateTime::fromString(state.value("last_sent").toString(), Qt::ISODateWithMs).isValid());
    // Display and service were started together and count the same frames, so the service's count
    // finds the display's line. That line ends in the checksum the display worked out itself.
    const QString line = m_display->WaitForLine(
        QStringLiteral("frame %1:").arg(state.value("frames_sent").toInteger()), kWaitMs);
    QVERIFY2(line.endsWith(state.value("last_crc32").toString()), qPrintable(line));

    const Answer picture = Ask(m_port, "GET", "/frame.png");
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.type, QByteArray("image/png"));
    const QImage frame = QImage::fromData(picture.body, "PNG");
    QCOMPARE(frame.size(), QSize(240, 128));
    // The border pattern is black along the edge and white inside. Two opposite corners and the
    // centre are looked at; (239, 127) is the last dot, as counting starts at 0.
    QCOMPARE(frame.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(frame.pixelColor(239, 127), QColor(Qt::black));
    QCOMPARE(frame.pixelColor(120, 64), QColor(Qt::white));
}

// Given a token, the door asks it of every request but the page's, and refuses a wrong one
// alike; a token file others may read is refused at start.
void TestHttpDoor::tokenIsAskedOfEveryRequestButThePage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("token"));
    const QByteArray token = "s3cret-token-of-enough-length";
    // Readable by its owner only, which the service accepts. The end of this test opens the same
    // file to others.
    QVERIFY(WriteToken(path, token, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // A display of its own, as the shared one's port is held by the shared service.
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QVERIFY2(serve.Start(
                 { "--port", display.DevicePath(), "--http", "127.0.0.1:0", "--token-file", path }),
             serve.Errors().constData());
    const quint16 port = serve.HttpPort();
    QVERIFY(serve.Errors().contains("Authorization: Bearer"));

    const Answer none = Ask(port, "GET", "/state");
    QCOMPARE(none.status, 401);
    // A 401 has to name the scheme that would be accepted.
    QVERIFY(none.Field("WWW-Authenticate").startsWith("Bearer"));
    QCOMPARE(Ask(port, "GET", "/state", {}, { { "Authorization", "Bearer wrong" } }).status, 401);
    // The right token with one character more: the whole of it has to match, not just its
    // beginning.
    QCOMPARE(
        Ask(port, "GET", "/state", {}, { { "Authorization", "Bearer " + token + "x" } }).status,
        401);
    // The right token under another scheme is refused as well.
    QCOMPARE(Ask(port, "GET", "/state", {}, { { "Authorization", "Basic " + token } }).status, 401);
    QCOMPARE(Ask(port, "POST", "/pattern?name=grid").status, 401);
    // Refused before its body: an upload without the token is not read.
    QCOMPARE(StatusOf(AskRaw(port, "POST /picture HTTP/1.1\r\nContent-Length: 60000000\r\n\r\n")),
             401);
    QCOMPARE(Ask(port, "GET", "/state", {}, { { "Authorization", "Bearer " + token } }).status,
             200);
    // With the token, the answer is about the frame: there is none yet, so the pattern refused
    // above was not sent either.
    const Answer noFrame
        = Ask(port, "GET", "/frame.png", {}, { { "Authorization", "Bearer " + token } });
    QCOMPARE(noFrame.status, 404);
    QVERIFY(noFrame.Error().contains("No frame has been sent yet"));
    QCOMPARE(Ask(port, "POST", "/pattern?name=grid", {}, { { "Authorization", "Bearer " + token } })
                 .status,
             202);
    // A browser opening an address sends no bearer token by itself, so the page comes without one
    // and has an element for it.
    const Answer page = Ask(port, "GET", "/");
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("id=\"token\""));
    QCOMPARE(serve.Stop(SIGTERM), 0);

    // Only the right to read for others is added, with the content unchanged, so the refusal comes
    // from the mode.
    QVERIFY(QFile::setPermissions(
        path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    ServeProcess open;
    QVERIFY(!open.Start({ "--port", display.DevicePath(), "--http", "0", "--token-file", path }));
    // Stop also gives the exit status of a service that has already ended by itself. Here that is
    // 1, for a failed start.
    QCOMPARE(open.Stop(SIGTERM), 1);
    QVERIFY2(open.Errors().contains("chmod 600"), open.Errors().constData());
}

// `status` is the exit status of the service, and `words` are looked for in what it prints,
// whether it refuses to start or runs.
void TestHttpDoor::openBeyondThisMachineOnlyWithAToken_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words");
    QTest::newRow("every address, no token")
        << "0.0.0.0:0" << false << 1 << "give --token-file FILE";
    // The brackets keep the colons of an IPv6 address apart from the one before the port.
    QTest::newRow("every IPv6 address, no token")
        << "[::]:0" << false << 1 << "give --token-file FILE";
    QTest::newRow("every address with a token")
        << "0.0.0.0:0" << true << 0 << "open to the network";
    QTest::newRow("not an address") << "here:80" << false << 1 << "is not valid";
    // A lone number is read as a port, and the highest there is is 65535.
    QTest::newRow("a port too high") << "70000" << false << 1 << "is not valid";
}

// Beyond this machine the door opens only with a token, and says so at start.
void TestHttpDoor::openBeyondThisMachineOnlyWithAToken()
{
    QFETCH(QString, address);
    QFETCH(bool, token);
    QFETCH(int, status);
    QFETCH(QString, words);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("token"));
    // The file is written for every row but passed on only where the row asks for a token, so the
    // rows differ only in their arguments.
    QVERIFY(
        WriteToken(path, "0123456789abcdef0123", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QStringList arguments { "--port", display.DevicePath(), "--http", address };
    if (token)
        arguments << "--token-file" << path;
    const bool started = serve.Start(arguments);
    // A row that expects exit status 0 must have started, and one that expects 1 must not.
    QCOMPARE(started, status == 0);
    if (started)
        QVERIFY(serve.WaitFor(words));
    // Covers both outcomes: 0 after SIGTERM for a service that ran, and 1 for one that gave up at
    // the start.
    QCOMPARE(serve.Stop(SIGTERM), status);
    QVERIFY2(serve.Errors().contains(words.toUtf8()), serve.Errors().constData());
}

// Debian's Chromium, headless, loads the page: the page fetches the state and the frame by
// itself and shows the frame the display shows, and the newer frame after a change.
void TestHttpDoor::pageShowsTheFrameInABrowser()
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QSKIP("Debian's chromium is not installed (scripts/setup.sh installs it)");
    // An empty profile, so no earlier settings or cached pages take part. The screenshot goes into
    // the same folder and is removed with it.
    QTemporaryDir profile;
    // Runs the browser once from start to end. `what` chooses between printing the page and taking
    // a picture of it, and the printed text is returned.
    const auto browse = [&](const QStringList &what) {
        QProcess browser;
        // The time budget lets five seconds of the page's own clock pass before the browser acts,
        // so that its scripts can fetch the state and the frame first.
        browser.start(chromium,
                      QStringList { "--headless", "--no-sandbox", "--disable-gpu",
                                    "--disable-background-networking", "--no-first-run",
                                    "--user-data-dir=" + profile.path(),
                                    "--virtual-time-budget=5000", "--window-size=900,700" }
                          + what
                          + QStringList { QStringLiteral("http://127.0.0.1:%1/").arg(m_port) });
        if (!browser.waitForFinished(kWaitMs))
            browser.kill();
        return browser.readAllStandardOutput();
    };
    QCOMPARE(Ask(m_port, "POST", "/pattern?name=black").status, 202);
    // A black corner alone would not do: the border pattern of an earlier test has black corners
    // too, but a white centre.
    const auto blackShown = [&] {
        const QImage frame = QImage::fromData(Ask(m_port, "GET", "/frame.png").body, "PNG");
        return !frame.isNull() && frame.pixelColor(120, 64) == QColor(Qt::black)
            && frame.pixelColor(0, 0) == QColor(Qt::black);
    };
    QTRY_VERIFY_WITH_TIMEOUT(blackShown(), kWaitMs);
    // Read only after the black frame is known to be out. Before that it could be the checksum of
    // the frame sent earlier.
    const QString crc = StateOf(m_port).value("last_crc32").toString();

    // This prints the document after its scripts have run, so the checksum and size in it were put
    // there by the page itself.
    const QByteArray dom = browse({ "--dump-dom" });
    QVERIFY2(dom.contains("data-crc=\"" + crc.toLatin1() + "\""), dom.right(2000).constData());
    QVERIFY2(dom.contains("data-size=\"240x128\""), dom.right(2000).constData());

    const QString shot = profile.filePath(QStringLiteral("shot.png"));
    browse({ "--screenshot=" + shot });
    const QImage screen(shot);
    QVERIFY2(!screen.isNull(), "no screenshot");
    // Counts pixels that are exactly black, each comparison adding 0 or 1. A tenth may be missing:
    // 248832 of the 276480 are enough.
    qsizetype black = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            black += screen.pixelColor(x, y) == QColor(Qt::black);
    // The whole black frame, three times its size: 720 x 384 dots.
    QVERIFY2(black >= 720 * 384 * 9 / 10, qPrintable(QString::number(black)));

    QCOMPARE(Ask(m_port, "POST", "/pattern?name=white").status, 202);
    // Waits for the checksum to change, as the state goes on describing the black frame until the
    // white one has been sent.
    QTRY_VERIFY_WITH_TIMEOUT(StateOf(m_port).value("last_crc32").toString() != crc, kWaitMs);
    const QString white = StateOf(m_port).value("last_crc32").toString();
    QVERIFY(browse({ "--dump-dom" }).contains("data-crc=\"" + white.toLatin1() + "\""));
}

// A far port whose server accepts and never answers takes seconds to give up on each time the
// service tries it again: the door answers meanwhile. A real server appearing there then
// gets the frame whole.
void TestHttpDoor::answersWhileAFarPortIsSilent()
{
    const QString ser2net = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (ser2net.isEmpty())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    // The probe finds a free port and gives it back when the block ends. Nothing listens there
    // when the service starts, and the silent server and ser2net can take it later.
    quint16 farPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        farPort = probe.serverPort();
    }
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(farPort);
    // The start has to succeed although the far port cannot be reached yet.
    QVERIFY2(serve.Start({ "--port", url, "--http", "0" }), serve.Errors().constData());
    const quint16 port = serve.HttpPort();
    QVERIFY(port != 0);

    // Accepts every connection and says nothing.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, farPort));
    // Waits until the service has come back to the port by itself and found the silent server.
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kWaitMs);
    int tries = 0;
    // Each connection taken counts as one try. The sockets are left open without a word, so the
    // service has to give up on them by itself.
    const auto takeTries = [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            socket->setParent(&silent);
            ++tries;
        }
    };
    takeTries();
    int answered = 0;
    const QDeadlineTimer span(5000);
    // Goes on for at least five seconds and at least ten answers, whichever takes longer, so both
    // a slow and a quick machine give enough samples.
    while (!span.hasExpired() || answered < 10) {
        QElapsedTimer clock;
        clock.start();
        const QJsonObject state = StateOf(port);
        // A door that waited for the far port would answer only after seconds, so each answer must
        // come within one.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        // The default is true, so a state without "connected", such as the empty one of a failed
        // request, fails here and does not pass for false.
        QCOMPARE(state.value("connected").toBool(true), false);
        ++answered;
        takeTries();
    }
    // The service kept trying the far port all along.
    QTRY_VERIFY_WITH_TIMEOUT((takeTries(), tries >= 2), kWaitMs);
    // Frees the port, which ser2net could not listen on otherwise.
    silent.close();

    QTemporaryDir folder;
    QFile config(folder.filePath("ser2net.yaml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // ser2net listens on the far port, speaks RFC 2217 there and passes the bytes to the display's
    // device, which makes that display the one at the far end.
    config.write(QStringLiteral("connection: &far\n"
                                "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                "  connector: serialdev,%2,115200n81,local\n"
                                "  options:\n    mdns: false\n")
                     .arg(farPort)
                     .arg(display.DevicePath())
                     .toUtf8());
    // Closing writes out what is still buffered, so ser2net finds the whole file when it starts.
    config.close();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    // `-n` keeps ser2net in the foreground, so the process held here is the server itself and can
    // be ended below.
    server.start(ser2net,
                 { "-n", "-d", "-c", config.fileName(), "-P", folder.filePath("ser2net.pid") });
    QVERIFY(server.waitForStarted());
    // The service is not restarted or told anything: it has to find the new server through its own
    // tries.
    QTRY_VERIFY_WITH_TIMEOUT(StateOf(port).value("connected").toBool(), kWaitMs);
    QCOMPARE(Ask(port, "POST", "/pattern?name=border").status, 202);
    QTRY_VERIFY_WITH_TIMEOUT(StateOf(port).value("frames_sent").toInteger() > 0, kWaitMs);
    // The pattern is the first frame of this service, so the display must call it frame 1 and
    // print the same checksum. That shows the bytes came through the network port unchanged.
    const QString crc = StateOf(port).value("last_crc32").toString();
    const QString line = display.WaitForLine(QStringLiteral("frame 1:"), kWaitMs);
    QVERIFY2(!crc.isEmpty() && line.endsWith(crc), qPrintable(line + " / " + crc));
    // The service is stopped while the far server still runs, so its exit status is that of a
    // normal end with the port connected.
    QCOMPARE(serve.Stop(SIGTERM), 0);
    server.kill();
    server.waitForFinished();
}

QTEST_MAIN(TestHttpDoor)
#include "tst_httpdoor.moc"
