// The MQTT door of `morvane serve` against a real broker (Debian's mosquitto, started here on
// a free loopback port): each topic's frame on the display, the state and availability kept
// by the broker, the last will after a kill, a broker that restarts or is not there at first,
// a broker that asks for a password, Home Assistant's discovery configs, and payloads that
// give no frame.
#include "headlessdisplay.h"
#include "serveprocess.h"

#include "engine/streamdecoder.h"
#include "signalprocess.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <mosquitto.h>

#include <csignal>
#include <map>
#include <pwd.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// An upper bound in milliseconds, so one minute. The waits that use it return as soon as their
// condition holds, so the length costs time only when something fails.
constexpr int kWaitMs = 60000;

// True only if all the steps worked. The flush brings out write errors that buffering would hide
// until the file closes. An existing file is replaced. The default mode keeps the file to its
// owner; refusedOptions_data passes a wider one to get a password file that must be refused.
bool WriteFile(const QString &path, const QByteArray &bytes,
               QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.setPermissions(mode);
}

// Port 0 lets the system pick a free port. The probe closes when the function returns, which
// leaves the number for a broker to listen on.
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Debian's mosquitto on a loopback port, with a configuration written here.
class Broker
{
public:
    explicit Broker(quint16 port)
        : m_port(port)
    { }
    // Stop runs before the members are destroyed, so the broker has ended by the time its folder
    // with the configuration and passwords is removed.
    ~Broker() { Stop(); }

    // With a password file: anonymous clients refused, user "test" with password.
    bool Start(const QByteArray &password = {})
    {
        // Started as root, mosquitto would become the user mosquitto, who may not read the
        // password file in this test's folder.
        QByteArray config = "listener " + QByteArray::number(m_port) + " 127.0.0.1\nuser "
            + QByteArray(::getpwuid(::getuid())->pw_name) + "\n";
        // Anonymous access is written out in both cases, so the test does not depend on the
        // broker's default.
        if (password.isEmpty()) {
            config += "allow_anonymous true\n";
        } else {
            const QString passwords = m_dir.filePath(QStringLiteral("passwords"));
            // Start may run again on the same Broker, so a password file from an earlier run is
            // cleared first.
            QFile::remove(passwords);
            // With -b the password comes from the command line; without it the tool would prompt
            // and the test would hang. -c creates the file. A tool that cannot be started gives a
            // negative result, which also ends here as a failed Start.
            if (QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                  { "-b", "-c", passwords, "test", QString::fromUtf8(password) })
                != 0)
                return false;
            config += "allow_anonymous false\npassword_file " + passwords.toUtf8() + "\n";
        }
        const QString file = m_dir.filePath(QStringLiteral("mosquitto.conf"));
        if (!WriteFile(file, config))
            return false;
        // mosquitto logs to standard error; merged into standard output, its messages are what
        // Log() reads.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("mosquitto"), { "-c", file });
        // Ready once it takes a connection.
        const QDeadlineTimer deadline(10000);
        // The state is checked too, so a broker that ends at once, for example because the port is
        // taken, fails the start without using up the ten seconds.
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(200))
                return true;
            // This is the pause between two attempts and also lets QProcess notice that the
            // process has ended: no event loop runs here, so the state in the loop's condition
            // would otherwise stay as it was.
            m_process.waitForFinished(50);
        }
        return false;
    }
    void Stop()
    {
        // Makes a second Stop harmless, such as the destructor's after an explicit one.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // Waiting for the end matters for a restart: the next Start listens on the same port,
        // which the old process must have given up. A broker that ignores the polite request for
        // five seconds is killed.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    quint16 Port() const { return m_port; }
    // Reading empties the buffer, so a second call gives only what was logged since the first.
    QString Log() { return QString::fromUtf8(m_process.readAll()); }

private:
    quint16 m_port;
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A client of the broker for the test: what it hears, by topic, the newest last.
class Client
{
public:
    // The broker sets the retain flag on a message it had stored and hands to a new subscriber,
    // and clears it on one it passes on live. So retained being true shows that the broker kept
    // the payload. A later live message on the same topic replaces the payload and turns the flag
    // off again.
    struct Heard
    {
        QByteArray payload;
        bool retained = false;
        int count = 0;
    };

    Client()
    {
        // libmosquitto wants this before its other functions; repeating it for a further Client
        // does no harm.
        mosquitto_lib_init();
        // Without an id the library makes up a random one, so two clients on one broker do not
        // push each other out; that requires the clean session asked for by true. The last
        // argument comes back to the callback as self, so a Client must stay at its address while
        // the handle lives.
        m_client = mosquitto_new(nullptr, true, this);
        // The library takes a plain C function pointer, so the lambda captures nothing and finds
        // its object through self. It runs inside Turn, on the test's own thread, which is why
        // m_heard needs no lock.
        mosquitto_message_callback_set(
            m_client, [](mosquitto *, void *self, const mosquitto_message *message) {
                Heard &heard = static_cast<Client *>(self)->m_heard[QByteArray(message->topic)];
                // The library frees the message after the callback, so the bytes are copied. The
                // length is passed because a payload such as a PNG may contain zero bytes.
                heard.payload
                    = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
                heard.retained = message->retain;
                ++heard.count;
            });
    }
    ~Client() { mosquitto_destroy(m_client); }

    // Success means that the connection was opened and the subscription handed to the library; the
    // broker's answers and its messages come in only during later turns. An empty subscription
    // gives a client that only publishes. The 30 is the keep-alive in seconds.
    bool Connect(quint16 port, const QByteArray &subscription)
    {
        if (mosquitto_connect(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
            return false;
        return subscription.isEmpty()
            || mosquitto_subscribe(m_client, nullptr, subscription.constData(), 1)
            == MOSQ_ERR_SUCCESS;
    }
    // Sends with QoS 1 and without the retain flag, so the broker does not store the message for a
    // service that subscribes later: the service must be connected before a test publishes. True
    // means the library accepted the message, and callers look for its effect on the display or in
    // the state topic.
    bool Publish(const QByteArray &topic, const QByteArray &payload)
    {
        int id = 0;
        if (mosquitto_publish(m_client, &id, topic.constData(), int(payload.size()),
                              payload.constData(), 1, false)
            != MOSQ_ERR_SUCCESS)
            return false;
        // Until it has left: a large payload takes many turns.
        const QDeadlineTimer deadline(kWaitMs);
        // The client has no network thread, so the rest of a payload that does not fit the socket
        // at once, such as the one above 64 MiB, leaves only while turns are made here.
        while (mosquitto_want_write(m_client) && !deadline.hasExpired())
            Turn(10);
        return true;
    }
    // One pass over the socket, waiting up to ms for something to happen. Incoming messages are
    // delivered to the callback from here and nowhere else, so a test that stops turning hears
    // nothing.
    void Turn(int ms) { mosquitto_loop(m_client, ms, 1); }
    // Waits until the topic's newest payload meets the test.
    bool WaitFor(const QByteArray &topic, const std::function<bool(const Heard &)> &test,
                 int timeoutMs = kWaitMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // The test comes before the deadline and before the first turn: a payload heard earlier
        // counts at once, and one that arrived in the last turn is still looked at. Only the
        // newest payload is seen, so a value replaced within a single turn can be missed.
        for (;;) {
            const auto at = m_heard.find(topic);
            if (at != m_heard.end() && test(at->second))
                return true;
            if (deadline.hasExpired())
                return false;
            Turn(20);
        }
    }
    // A topic not heard yet gives an empty Heard, so failure messages can use this without
    // checking first.
    Heard Last(const QByteArray &topic) const
    {
        const auto at = m_heard.find(topic);
        return at == m_heard.end() ? Heard() : at->second;
    }
    std::map<QByteArray, Heard> &AllHeard() { return m_heard; }

private:
    mosquitto *m_client = nullptr;
    std::map<QByteArray, Heard> m_heard;
};

// Has no placeholder, so the layout topic alone is enough to give a frame.
const QByteArray kPlainLayout
    = R"({"elements": [{"type": "text", "x": 0, "y": 0, "w": 240, "h": 64, "text": "Hall"}, {"type": "rect", "x": 0, "y": 70, "w": 120, "h": 10}]})";

// Bytes that are not JSON, or JSON that is not an object, give an empty object. Looking up a key
// then finds nothing, so a wait on that value goes on instead of failing.
QJsonObject JsonOf(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

QByteArray Png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The text needs a value for t. The literal must stay on one line, because topicsReachTheDisplay
// splits the joined payload of layout and values at line ends.
const QByteArray kLayout
    = R"({"elements": [{"type": "text", "x": 0, "y": 0, "w": 240, "h": 64, "text": "{t} C"}, {"type": "rect", "x": 0, "y": 70, "w": 240, "h": 10}]})";

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for its namesake. The order counts here: most tests share one broker, display
// and service, and m_frames carries on from one to the next.
class TestMqttDoor : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void topicsReachTheDisplay_data();
    void topicsReachTheDisplay();
    void stateAndAvailabilityAreRetained();
    void badPayloadsAreReportedInState_data();
    void badPayloadsAreReportedInState();
    void discoveryConfigsForHomeAssistant();
    void lastWillSaysOfflineAfterAKill();
    void brokerRestartsAndLaterAtStart();
    void passwordFromAFile();
    void refusedOptions_data();
    void refusedOptions();

private:
    // The levels test and hall match the --mqtt-prefix and --name given to the shared service in
    // initTestCase; change them together.
    QString Topic(const char *last) const { return QStringLiteral("test/hall/%1").arg(last); }

    // Members are destroyed in reverse order, so the service goes before the display and the
    // broker it is connected to.
    std::unique_ptr<Broker> m_broker;
    std::unique_ptr<HeadlessDisplay> m_display;
    std::unique_ptr<ServeProcess> m_serve;
    QTemporaryDir m_dir;
    // Frames the shared display has shown so far. A test that causes one raises this before
    // waiting for "frame N:", so a frame left uncounted would shift the waits of the tests after
    // it. The nine rows of topicsReachTheDisplay take 1 to 9, and the first row of
    // badPayloadsAreReportedInState then waits for frame 10.
    int m_frames = 0;
};

void TestMqttDoor::initTestCase()
{
    // Debian installs the broker in /usr/sbin, which is often missing from an ordinary user's
    // PATH, so that place is looked at as well.
    if (QStandardPaths::findExecutable(QStringLiteral("mosquitto")).isEmpty()
        && !QFileInfo::exists(QStringLiteral("/usr/sbin/mosquitto")))
        QFAIL("mosquitto is not installed: scripts/setup.sh installs it");
    // Broker and display come first because the service is given the port of one and the device
    // path of the other.
    m_broker = std::make_unique<Broker>(FreePort());
    QVERIFY2(m_broker->Start(), qPrintable(m_broker->Log()));
    m_display = std::make_unique<HeadlessDisplay>();
    QVERIFY(m_display->Start({}));
    m_serve = std::make_unique<ServeProcess>();
    QVERIFY2(m_serve->Start({ "--port", m_display->DevicePath(), "--mqtt",
                              QStringLiteral("127.0.0.1:%1").arg(m_broker->Port()), "--mqtt-prefix",
                              "test", "--name", "hall", "--ha-discovery" }),
             m_serve->Errors().constData());
    // The broker drops a message that is not retained and has no subscriber, so no test may
    // publish before the service has connected.
    QVERIFY2(m_serve->WaitFor(QStringLiteral("MQTT: connected")), m_serve->Errors().constData());
}

// m_serve is still null if the setup ended before creating it, hence the check.
void TestMqttDoor::cleanupTestCase()
{
    // However the payloads went, the service is still there and ends as asked.
    if (m_serve)
        QCOMPARE(m_serve->Stop(SIGTERM), 0);
}

void TestMqttDoor::topicsReachTheDisplay_data()
{
    QTest::addColumn<QByteArray>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("send"); // the same frame from `morvane send`

    // A checkerboard of 10-pixel squares inside a white margin. At x 10, y 10 the sum is 1 + 1 =
    // 2, even, so white; at x 20, y 10 it is 2 + 1 = 3, odd, so black. File and payload are both
    // PNGs of this one image, so they must give the same frame.
    QImage drawing(120, 60, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 110; ++x)
            drawing.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const QString picture = m_dir.filePath(QStringLiteral("drawing.png"));
    drawing.save(picture);
    const QString layout = m_dir.filePath(QStringLiteral("layout.json"));
    const QString values = m_dir.filePath(QStringLiteral("values.json"));
    WriteFile(layout, kLayout);
    WriteFile(values, R"({"t": 21.5})");

    // The payload ends in a line end and the text given to send does not: the row expects it to
    // make no difference to the frame.
    QTest::newRow("text") << QByteArray("test/hall/text") << QByteArray("Door open\n")
                          << QStringList { "--text", "Door open" };
    QTest::newRow("text in Chinese") << QByteArray("test/hall/text") << QByteArray("温度 21.5 °C")
                                     << QStringList { "--text", "温度 21.5 °C" };
    QTest::newRow("picture") << QByteArray("test/hall/picture") << Png(drawing)
                             << QStringList { picture };
    QTest::newRow("pattern") << QByteArray("test/hall/pattern") << QByteArray("corners")
                             << QStringList { "--pattern", "corners" };
    QTest::newRow("qr") << QByteArray("test/hall/qr") << QByteArray("https://example.com/")
                        << QStringList { "--qr", "https://example.com/" };
    const QString plain = m_dir.filePath(QStringLiteral("plain.json"));
    WriteFile(plain, kPlainLayout);
    QTest::newRow("layout") << QByteArray("test/hall/layout") << kPlainLayout
                            << QStringList { "--layout", plain };
    // A layout whose placeholder has no value yet gives no frame; its values then do.
    QTest::newRow("layout, then values")
        << QByteArray("test/hall/layout\ntest/hall/values") << kLayout + "\n" + R"({"t": 21.5})"
        << QStringList { "--layout", layout, "--values", values };
    // The level all takes the place of the display's name. The service called hall must react to
    // it too, and its state still appears under test/hall. This is why refusedOptions expects all
    // to be refused as a name.
    QTest::newRow("all, text") << QByteArray("test/all/text") << QByteArray("Everyone out")
                               << QStringList { "--text", "Everyone out" };
    QTest::newRow("all, pattern") << QByteArray("test/all/pattern") << QByteArray("grid")
                                  << QStringList { "--pattern", "grid" };
}

// Each topic's payload reaches the display as `morvane send` would have sent it, dot for dot,
// and the state published after it names the same checksum.
void TestMqttDoor::topicsReachTheDisplay()
{
    QFETCH(QByteArray, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, send);
    Client client;
    QVERIFY(client.Connect(m_broker->Port(), "test/hall/state"));
    // Several topics: one payload a line each, the last one's frame awaited.
    const QList<QByteArray> topics = topic.split('\n');
    // Only a payload meant for several topics is split. A single one stays whole, since a line end
    // may belong to it, as in "Door open\n" or in the bytes of a PNG.
    const QList<QByteArray> payloads
        = topics.size() > 1 ? payload.split('\n') : QList<QByteArray> { payload };
    for (qsizetype i = 0; i < topics.size(); ++i)
        QVERIFY(client.Publish(topics[i], payloads[i]));
    // The counter goes up once a row, even with two topics, because the layout without values
    // gives no frame. Were one shown, it would take this number and its checksum would not match.
    const QString line
        = m_display->WaitForLine(QStringLiteral("frame %1:").arg(++m_frames), kWaitMs);
    const QString expected = CrcOf(send);
    QCOMPARE(CleanFrameCrc(line), expected);
    // The broker first hands over the state kept from an earlier row, so the wait is for the
    // expected checksum and not merely for a message.
    QVERIFY2(client.WaitFor("test/hall/state",
                            [&](const Client::Heard &heard) {
                                return JsonOf(heard.payload).value("last_crc32").toString()
                                    == expected;
                            }),
             client.Last("test/hall/state").payload.constData());
}

// A client that comes later hears the state and that the display is online, kept by the
// broker; the frame too, as a PNG of a pixel a dot.
void TestMqttDoor::stateAndAvailabilityAreRetained()
{
    Client client;
    QVERIFY(client.Connect(m_broker->Port(), "test/hall/#"));
    // This client subscribes long after the service said online, so the flag proves that the
    // payload came from the broker's store.
    QVERIFY(client.WaitFor("test/hall/availability", [](const Client::Heard &heard) {
        return heard.retained && heard.payload == "online";
    }));
    QVERIFY(client.WaitFor("test/hall/state", [](const Client::Heard &heard) {
        return heard.retained && !heard.payload.isEmpty();
    }));
    const QJsonObject state = JsonOf(client.Last("test/hall/state").payload);
    // A key whose value is null passes as well: a state with no error to report must still name
    // last_error.
    for (const char *key :
         { "display", "port", "connected", "frames_sent", "last_crc32", "last_sent", "last_error" })
        QVERIFY2(state.contains(QLatin1String(key)), key);
    QCOMPARE(state.value("port").toString(), m_display->DevicePath());
    QVERIFY(state.value("connected").toBool());
    QVERIFY(client.WaitFor("test/hall/frame",
                           [](const Client::Heard &heard) { return heard.retained; }));
    // Bytes that cannot be decoded give a null image of size 0 by 0, so the size check also
    // catches a broken PNG.
    const QImage frame = QImage::fromData(client.Last("test/hall/frame").payload, "PNG");
    QCOMPARE(frame.size(), QSize(240, 128));
}

void TestMqttDoor::badPayloadsAreReportedInState_data()
{
    QTest::addColumn<QByteArray>("topic");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("words");

    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8.
    QTest::newRow("a text that is not UTF-8")
        << QByteArray("test/hall/text") << QByteArray("\xff\xfe\xfd") << "not UTF-8";
    QTest::newRow("a text of nothing")
        << QByteArray("test/hall/text") << QByteArray(" \n") << "The text is empty";
    // One character above the limit of 10000. It goes to the all topic, so the error must be
    // reported in hall's own state for that topic too.
    QTest::newRow("a text too long")
        << QByteArray("test/all/text") << QByteArray(10001, 'a') << "longer than 10000 characters";
    QTest::newRow("a pattern unknown")
        << QByteArray("test/hall/pattern") << QByteArray("stars") << "\"stars\" is no pattern";
    QTest::newRow("a picture that is none")
        << QByteArray("test/hall/picture") << QByteArray("GIF89a but not really")
        << "Cannot load the picture";
    QTest::newRow("a layout that is no JSON")
        << QByteArray("test/hall/layout") << QByteArray("{elements") << "not valid JSON";
    QTest::newRow("a layout naming a file of this machine")
        << QByteArray("test/hall/layout")
        << QByteArray(
               R"({"elements": [{"type": "picture", "x": 0, "y": 0, "w": 10, "h": 10, "file": "/etc/hostname"}]})")
        << "names no files of this machine";
    QTest::newRow("values that are no object")
        << QByteArray("test/hall/values") << QByteArray("[1, 2]")
        << "published over MQTT is not a JSON object";
    // 64 * 1024 * 1024 + 1 is 67108865 bytes, the smallest size above the limit.
    QTest::newRow("a picture of 64 MiB and a byte")
        << QByteArray("test/hall/picture") << QByteArray(64 * 1024 * 1024 + 1, 'x')
        << "larger than 64 MiB";
}

// A payload that gives no frame is said once on standard error and as last_error in the
// state; the display keeps its frame and the service goes on.
void TestMqttDoor::badPayloadsAreReportedInState()
{
    QFETCH(QByteArray, topic);
    QFETCH(QByteArray, payload);
    QFETCH(QString, words);
    Client client;
    QVERIFY(client.Connect(m_broker->Port(), "test/hall/state"));
    // The state kept by the broker has to arrive first; otherwise the error read below as the
    // earlier one would be missing, and an old error could pass for the new.
    QVERIFY(client.WaitFor("test/hall/state", [](const Client::Heard &) { return true; }));
    const QJsonValue before = JsonOf(client.Last("test/hall/state").payload).value("last_error");
    // Marks the end of standard error so far, so that the search and the count below cover only
    // what this payload caused.
    const qsizetype from = m_serve->Errors().size();
    QVERIFY(client.Publish(topic, payload));
    QVERIFY2(client.WaitFor("test/hall/state",
                            [&](const Client::Heard &heard) {
                                // The error must be a string and differ from the one before. If
                                // last_error still holds the previous row's message, two
                                // neighbouring rows with the same message would make this wait run
                                // out.
                                const QJsonValue error = JsonOf(heard.payload).value("last_error");
                                return error.isString() && error != before;
                            }),
             client.Last("test/hall/state").payload.constData());
    const QString error
        = JsonOf(client.Last("test/hall/state").payload).value("last_error").toString();
    QVERIFY2(error.contains(words), qPrintable(error));
    // Said once on standard error.
    QVERIFY(m_serve->WaitFor(error.left(40), 5000, from));
    // Cut at the mark, so the same words from an earlier row do not raise the count.
    const QByteArray said = m_serve->Errors().mid(from);
    QCOMPARE(said.count(error.left(40).toUtf8()), 1);
    QCOMPARE(m_serve->Process().state(), QProcess::Running);
    // The door goes on: a good payload after it is shown.
    QVERIFY(client.Publish("test/hall/text", QStringLiteral("after %1").arg(m_frames).toUtf8()));
    QVERIFY(
        !m_display->WaitForLine(QStringLiteral("frame %1:").arg(++m_frames), kWaitMs).isEmpty());
}

// The discovery configs, retained, parse as JSON and hold the keys Home Assistant needs for
// each component, all tied to one device and the availability topic; the topics they name are
// the door's own.
void TestMqttDoor::discoveryConfigsForHomeAssistant()
{
    Client client;
    QVERIFY(client.Connect(m_broker->Port(), "homeassistant/#"));
    const QMap<QByteArray, QStringList> required {
        { "text", { "command_topic" } },
        { "image", { "image_topic", "content_type" } },
        { "sensor", { "state_topic", "value_template" } },
    };
    // The configs come as separate messages, so the client is turned until it has heard at least
    // as many topics as there are components in the map.
    QVERIFY(QTest::qWaitFor(
        [&] {
            client.Turn(20);
            return client.AllHeard().size() >= std::size_t(required.size());
        },
        kWaitMs));
    QSet<QString> devices;
    for (const auto &[topic, heard] : client.AllHeard()) {
        // The form is homeassistant, component, node, object, config. In
        // homeassistant/text/test_hall/text/config the component, levels[1], is text. A component
        // missing from the map fails the test, so a new kind of entity needs an entry there.
        const QList<QByteArray> levels = topic.split('/');
        QCOMPARE(levels.size(), 5);
        QVERIFY(heard.retained);
        QVERIFY2(required.contains(levels[1]), topic.constData());
        QJsonParseError problem;
        const QJsonObject config = QJsonDocument::fromJson(heard.payload, &problem).object();
        QVERIFY2(problem.error == QJsonParseError::NoError, heard.payload.constData());
        for (const QString &key : required.value(levels[1])
                 + QStringList { "unique_id", "name", "availability_topic", "device" })
            QVERIFY2(config.contains(key), qPrintable(topic + " lacks " + key));
        QCOMPARE(config.value("availability_topic").toString(), Topic("availability"));
        const QJsonArray identifiers
            = config.value("device").toObject().value("identifiers").toArray();
        QVERIFY(!identifiers.isEmpty());
        // Home Assistant groups entities by their device's identifiers, so the set must end with a
        // single value for them to show as one device.
        devices << identifiers.first().toString();
    }
    QCOMPARE(devices.size(), 1);
    const QJsonObject text
        = JsonOf(client.Last("homeassistant/text/test_hall/text/config").payload);
    QCOMPARE(text.value("command_topic").toString(), Topic("text"));
    const QJsonObject image
        = JsonOf(client.Last("homeassistant/image/test_hall/frame/config").payload);
    QCOMPARE(image.value("image_topic").toString(), Topic("frame"));
    const QJsonObject sensor
        = JsonOf(client.Last("homeassistant/sensor/test_hall/frames_sent/config").payload);
    QCOMPARE(sensor.value("state_topic").toString(), Topic("state"));
}

// A service killed outright cannot say it goes: the broker says offline for it, its last will.
// One ended by SIGTERM says it itself.
void TestMqttDoor::lastWillSaysOfflineAfterAKill()
{
    // The service and display are new in each round, but the name and the broker stay the same, so
    // the second round starts with the first one's offline possibly still stored.
    for (const int signalNumber : { SIGKILL, SIGTERM }) {
        HeadlessDisplay display;
        QVERIFY(display.Start({}));
        ServeProcess serve;
        QVERIFY2(serve.Start({ "--port", display.DevicePath(), "--mqtt",
                               QStringLiteral("127.0.0.1:%1").arg(m_broker->Port()), "--name",
                               "porch" }),
                 serve.Errors().constData());
        Client client;
        QVERIFY(client.Connect(m_broker->Port(), "morvane/porch/availability"));
        // Waiting for online first matters: it replaces any offline left by the round before, so
        // the offline awaited below must be a new one.
        QVERIFY(client.WaitFor("morvane/porch/availability", [](const Client::Heard &heard) {
            return heard.payload == "online";
        }));
        // After SIGKILL the connection drops without a goodbye and the broker publishes the will.
        // A clean disconnect makes the broker discard the will, so after SIGTERM the service has
        // to publish offline itself.
        SignalProcess(serve.Process(), signalNumber);
        QVERIFY(serve.Process().waitForFinished(10000));
        QVERIFY2(
            client.WaitFor("morvane/porch/availability",
                           [](const Client::Heard &heard) { return heard.payload == "offline"; }),
            serve.Errors().constData());
    }
}

// A broker that is not there when the service starts is no reason not to serve: the local
// door works meanwhile, and the door connects once the broker is up. When the broker restarts
// (losing what it kept), the door connects again, subscribes again and publishes again.
void TestMqttDoor::brokerRestartsAndLaterAtStart()
{
    // A broker of its own, so that stopping it leaves the shared service alone. Here it is only
    // given a port; Start is first called in the loop below.
    Broker broker(FreePort());
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", display.DevicePath(), "--mqtt",
                           QStringLiteral("127.0.0.1:%1").arg(broker.Port()), "--name", "shed" }),
             serve.Errors().constData());
    QVERIFY(serve.WaitFor(QStringLiteral("cannot be reached")));
    // The command names the same device path the service was given, so it shows that sending
    // locally works while the broker is away. It makes frame 1.
    QCOMPARE(
        serve.Command({ "send", "--port", display.DevicePath(), "--pattern", "border" }).exitCode,
        0);
    QVERIFY(!display.WaitForLine(QStringLiteral("frame 1:"), kWaitMs).isEmpty());

    // Round 0 starts the broker for the first time, round 1 restarts it on the same port.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            broker.Stop();
        QVERIFY2(broker.Start(), qPrintable(broker.Log()));
        Client client;
        QVERIFY(client.Connect(broker.Port(), "morvane/shed/#"));
        // The restarted broker has nothing stored, so online in round 1 can only come from the
        // service connecting again. The text must wait for it, since a message sent while the
        // service is away would be lost.
        QVERIFY2(
            client.WaitFor("morvane/shed/availability",
                           [](const Client::Heard &heard) { return heard.payload == "online"; }),
            serve.Errors().constData());
        const QString text = QStringLiteral("round %1").arg(round);
        QVERIFY(client.Publish("morvane/shed/text", text.toUtf8()));
        // Frame 1 was the border pattern, so round 0 waits for frame 2 and round 1 for frame 3.
        // The texts differ, so the checksum also tells the rounds apart.
        QCOMPARE(
            CleanFrameCrc(display.WaitForLine(QStringLiteral("frame %1:").arg(round + 2), kWaitMs)),
            CrcOf({ "--text", text }));
    }
    QCOMPARE(serve.Stop(SIGTERM), 0);
}

// A broker that asks for a password: the right one from a file connects; a wrong one is said
// and tried again, without an end.
void TestMqttDoor::passwordFromAFile()
{
    Broker broker(FreePort());
    // The space in the password checks that it is taken whole.
    QVERIFY2(broker.Start("s3cret pass"), qPrintable(broker.Log()));
    const QString good = m_dir.filePath(QStringLiteral("good"));
    const QString wrong = m_dir.filePath(QStringLiteral("wrong"));
    // The file ends in a line end that the broker's password does not have, so the service must
    // leave it out to be let in.
    QVERIFY(WriteFile(good, "s3cret pass\n"));
    QVERIFY(WriteFile(wrong, "guess\n"));
    for (const QString &file : { good, wrong }) {
        HeadlessDisplay display;
        QVERIFY(display.Start({}));
        ServeProcess serve;
        QVERIFY2(serve.Start({ "--port", display.DevicePath(), "--mqtt",
                               QStringLiteral("127.0.0.1:%1").arg(broker.Port()), "--mqtt-user",
                               "test", "--mqtt-password-file", file }),
                 serve.Errors().constData());
        if (file == good) {
            QVERIFY2(serve.WaitFor(QStringLiteral("MQTT: connected")), serve.Errors().constData());
        } else {
            QVERIFY2(serve.WaitFor(QStringLiteral("refused the connection")),
                     serve.Errors().constData());
            // Neither the broker's password nor the one tried may appear in what the service
            // prints.
            QVERIFY(!serve.Errors().contains("s3cret") && !serve.Errors().contains("guess"));
        }
        // Holds for the refused service too: it must still be running and end normally when asked.
        QCOMPARE(serve.Stop(SIGTERM), 0);
    }
}

void TestMqttDoor::refusedOptions_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("words");
    // Readable by others on purpose, for the row about permissions. Other rows use it merely as a
    // file that exists, and the one without a user expects the message about --mqtt-user although
    // the file is readable by others.
    const QString openFile = m_dir.filePath(QStringLiteral("open"));
    WriteFile(openFile, "password\n",
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);

    QTest::newRow("a name with a wildcard")
        << QStringList { "--mqtt", "localhost", "--name", "hall/#" }
        << "--name \"hall/#\" is not valid";
    QTest::newRow("a name with a plus")
        << QStringList { "--mqtt", "localhost", "--name", "a+b" } << "--name \"a+b\" is not valid";
    QTest::newRow("a name that is all")
        << QStringList { "--mqtt", "localhost", "--name", "all" } << "--name \"all\" is not valid";
    QTest::newRow("a name of nothing")
        << QStringList { "--mqtt", "localhost", "--name", "" } << "--name \"\" is not valid";
    QTest::newRow("a prefix with a wildcard")
        << QStringList { "--mqtt", "localhost", "--mqtt-prefix", "home/+" }
        << "--mqtt-prefix \"home/+\"";
    QTest::newRow("a prefix with an empty level")
        << QStringList { "--mqtt", "localhost", "--mqtt-prefix", "home//d" }
        << "--mqtt-prefix \"home//d\"";
    // Topics beginning with a dollar sign are set aside for the broker itself.
    QTest::newRow("a prefix for the broker's own")
        << QStringList { "--mqtt", "localhost", "--mqtt-prefix", "$SYS" }
        << "--mqtt-prefix \"$SYS\"";
    QTest::newRow("a port beyond 65535")
        << QStringList { "--mqtt", "localhost:70000" } << "--mqtt \"localhost:70000\" is not valid";
    QTest::newRow("a password file others may read") << QStringList {
        "--mqtt", "localhost", "--mqtt-user", "u", "--mqtt-password-file", openFile
    } << "may be read by others";
    QTest::newRow("a password file without a user")
        << QStringList { "--mqtt", "localhost", "--mqtt-password-file", openFile }
        << "--mqtt-password-file goes with --mqtt-user";
    QTest::newRow("a name without --mqtt")
        << QStringList { "--name", "hall" } << "--name goes with --mqtt";
    QTest::newRow("a CA without TLS")
        << QStringList { "--mqtt", "localhost", "--mqtt-ca", openFile }
        << "--mqtt-ca goes with --mqtt-tls";
}

// Names that would bring a wildcard or a level of their own into the topics, and secrets
// others may read, are refused before anything starts.
void TestMqttDoor::refusedOptions()
{
    QFETCH(QStringList, options);
    QFETCH(QString, words);
    // The device path is that of a real display, so a refusal must come from the options under
    // test.
    const ServeProcess::Run run
        = m_serve->Command(QStringList { "serve", "--port", m_display->DevicePath() } + options);
    QCOMPARE(run.exitCode, 1);
    // The exit code alone does not tell which option was refused, so the message is checked as
    // well.
    QVERIFY2(QString::fromUtf8(run.errors).contains(words), run.errors.constData());
}

QTEST_MAIN(TestMqttDoor)
#include "tst_mqttdoor.moc"
