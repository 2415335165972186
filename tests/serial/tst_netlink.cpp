/*
 * Checks network serial links, from the reading of their URLs and of a server's Telnet answers to
 * whole connections. Most connection tests start a real ser2net on loopback, open a SerialLink by
 * URL and compare what reaches the pseudo-terminal behind the server with what was sent or asked
 * for. A running ser2net process may not be listening yet, so opens are repeated until one
 * succeeds. Signal spies are attached before the link is opened, so that no report is missed.
 * Tests that need ser2net skip themselves when it cannot be started, and the test of the whole
 * program also skips when the environment names none.
 */
#include "messages/messages.h"
#include "ptypair.h"
#include "serial/netport.h"
#include "serial/porturl.h"
#include "serial/seriallink.h"
#include "serial/telnetreader.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

// An upper bound of 20 seconds for each wait, not a delay: the waits end as soon as their
// condition holds.
constexpr int kWaitMs = 20000;

// Asks the system for an unused port by listening on port 0. The local server closes on return,
// which leaves the number free for ser2net to take, or with nobody behind it. Returns 0 when
// listening fails.
quint16 FreePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// Debian's ser2net on loopback, bridging a telnet(rfc2217) port and a raw one each to a
// pseudo-terminal the test holds: the far machine's serial port.
class Ser2Net
{
public:
    PtyPair telnetLine;
    PtyPair rawLine;
    // Both ports are chosen once, when the object is made. A second Start() therefore listens
    // where the first did, and a link's URL stays good across a restart.
    quint16 telnetPort = FreePort();
    quint16 rawPort = FreePort();

    // false when ser2net is not installed or did not start; Log() says why.
    bool Start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
        if (program.isEmpty() || !m_dir.isValid() || !telnetLine.IsValid() || !rawLine.IsValid())
            return false;
        // WriteOnly truncates, so a second Start() writes the same configuration afresh.
        QFile config(m_dir.filePath(QStringLiteral("ser2net.yaml")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // Each arg() fills the lowest-numbered place still open, so the order of the calls must
        // follow %1 to %4: telnet port, its line, raw port, its line. Both far lines are
        // configured at 115200 baud, the speed tests compare against when they ask for another.
        config.write(QStringLiteral("connection: &far2217\n"
                                    "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                    "  connector: serialdev,%2,115200n81,local\n"
                                    "  options:\n    mdns: false\n"
                                    "connection: &farraw\n"
                                    "  accepter: tcp,127.0.0.1,%3\n"
                                    "  connector: serialdev,%4,115200n81,local\n"
                                    "  options:\n    mdns: false\n")
                         .arg(telnetPort)
                         .arg(telnetLine.SlavePath())
                         .arg(rawPort)
                         .arg(rawLine.SlavePath())
                         .toUtf8());
        // Closing flushes the text to disk; ser2net would otherwise start on an empty or partial
        // file.
        config.close();
        // Error output joins standard output, so that Log() returns both.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // With -n the server stays in the foreground, so the process that Kill() ends is the
        // server itself and not a parent that has already left.
        m_process.start(program,
                        { QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-c"),
                          config.fileName(), QStringLiteral("-P"),
                          m_dir.filePath(QStringLiteral("ser2net.pid")) });
        // Reading begins on the first Start() only. After a restart the same pseudo-terminals go
        // on collecting, so Received() then holds the bytes from before and after the loss.
        if (!std::exchange(m_reading, true)) {
            telnetLine.StartReading();
            rawLine.StartReading();
        }
        // True means that the process runs, not that its ports accept connections yet;
        // OpenWhenListening() bridges that gap.
        return m_process.waitForStarted();
    }

    // The server dies at once, as a crashed server or a switched-off machine would leave it.
    void Kill()
    {
        // Waiting for the end matters: the state is then NotRunning, which lets Start() use the
        // same QProcess again and the destructor skip a second kill.
        m_process.kill();
        m_process.waitForFinished();
    }

    // Reading empties the buffer: a second call returns only what was printed since.
    QString Log() { return QString::fromLocal8Bit(m_process.readAll()); }

    // Ends the server before the members go, while its pseudo-terminals and the directory with its
    // configuration still exist.
    ~Ser2Net()
    {
        if (m_process.state() != QProcess::NotRunning)
            Kill();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_reading = false;
};

// Opens the link once ser2net listens: a refused connection is tried again until the deadline.
bool OpenWhenListening(SerialLink &link, const QString &settings)
{
    // qWaitFor() runs the event loop between tries and stops at the first success, so on true the
    // link is open. On false LastProblem() tells of a failed try.
    return QTest::qWaitFor([&] { return link.OpenPort(settings); }, kWaitMs);
}

// Every byte value, the protocol's CR among them, and Telnet's IAC (255) several times over.
QByteArray EveryByte()
{
    // 40 rounds of 256 + 3 bytes make 10360. Byte 255 ends the counting loop and two more follow,
    // so each round has three in a row, then a CR: an escape that is doubled or undone wrongly
    // changes the length or the content.
    QByteArray bytes;
    for (int round = 0; round < 40; ++round) {
        for (int b = 0; b < 256; ++b)
            bytes += char(b);
        bytes += "\xff\xff\r";
    }
    return bytes;
}

// The result is a termios speed constant such as B9600, so it must be compared with those
// constants and not with a plain baud number.
speed_t FarSpeed(const PtyPair &pty)
{
    const termios tio = pty.FarEndTermios();
    return ::cfgetospeed(&tio);
}

} // namespace

class NetLinkTest : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this once before the first test, so ProvideNetPorts() has run before any
    // SerialLink is made from a URL.
    void initTestCase() { ProvideNetPorts(); }
    void urlsAreReadStrictly_data();
    void urlsAreReadStrictly();
    void serverAnswersReadInAnyPieces();
    void frameArrivesByteExact_data();
    void frameArrivesByteExact();
    void rfc2217SetsTheFarLine_data();
    void rfc2217SetsTheFarLine();
    void socketLeavesTheLineToTheServer();
    void absentServerIsExplained();
    void lostConnectionIsToldOnceAndOpensAgain();
    void droppedConnectionEndsTheSendWithExit4();
    void openingInTheBackgroundEndsAsOpenPort_data();
    void openingInTheBackgroundEndsAsOpenPort();
    void openedInTheBackgroundCarriesTheFrame();
};

// Makes the enums known to Qt's meta-type system, through which QTest stores column values and
// QFETCH checks their type.
Q_DECLARE_METATYPE(PortUrlProblem::Kind)
Q_DECLARE_METATYPE(LinkProblem::Kind)

void NetLinkTest::urlsAreReadStrictly_data()
{
    using Kind = PortUrlProblem::Kind;
    // In the rows with a problem, host and port are only fillers: the test compares them just when
    // a URL was returned.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("rfc2217") << "rfc2217://pi.local:4001" << Kind::None << "pi.local" << 4001;
    QTest::newRow("socket ipv4") << "socket://192.168.1.5:7000" << Kind::None << "192.168.1.5"
                                 << 7000;
    QTest::newRow("ipv6") << "socket://[::1]:1" << Kind::None << "::1" << 1;
    // Two rules in one row: the scheme is matched without regard to case, and 65535 is the largest
    // port allowed. The row with 65536 holds the other side of that limit.
    QTest::newRow("scheme in capitals") << "RFC2217://host:65535" << Kind::None << "host" << 65535;
    QTest::newRow("other scheme") << "telnet://host:23" << Kind::Scheme << "" << 0;
    QTest::newRow("no host") << "socket://:4000" << Kind::NoHost << "" << 0;
    QTest::newRow("no port") << "socket://host" << Kind::NoPort << "" << 0;
    // A colon with nothing after it counts as a missing port, the same as no colon, and not as a
    // bad one.
    QTest::newRow("empty port") << "socket://host:" << Kind::NoPort << "" << 0;
    QTest::newRow("port 0") << "socket://host:0" << Kind::BadPort << "" << 0;
    QTest::newRow("port too large") << "socket://host:65536" << Kind::BadPort << "" << 0;
    // The value would be 4001 and in range, yet the nine digits are refused: the length of the
    // text counts as well as its value.
    QTest::newRow("port of many digits") << "socket://host:000004001" << Kind::BadPort << "" << 0;
    // Nothing may follow the port or stand before the host. A device path or a user name is
    // refused, not silently dropped.
    QTest::newRow("path") << "rfc2217://host:4001/dev/ttyS0" << Kind::Extra << "" << 0;
    QTest::newRow("user") << "rfc2217://me@host:4001" << Kind::Extra << "" << 0;
    QTest::newRow("space in host") << "socket://a b:1" << Kind::BadHost << "" << 0;
    QTest::newRow("underscore") << "socket://a_b:1" << Kind::BadHost << "" << 0;
    QTest::newRow("ipv6 without brackets") << "socket://::1:4000" << Kind::NoHost << "" << 0;
    QTest::newRow("bad ipv6") << "socket://[::g]:4000" << Kind::BadHost << "" << 0;
    // The address is checked as the text it is, not as far as a NUL or a letter Latin-1 lacks.
    QTest::newRow("ipv6 and a NUL")
        << QStringLiteral("socket://[::1%1x]:4000").arg(QChar(0)) << Kind::BadHost << "" << 0;
    QTest::newRow("ipv6 and a letter")
        << QStringLiteral("socket://[::1\u00e9]:4000") << Kind::BadHost << "" << 0;
}

void NetLinkTest::urlsAreReadStrictly()
{
    QFETCH(QString, name);
    QFETCH(PortUrlProblem::Kind, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QVERIFY(IsPortUrl(name));
    const ParsedPortUrl parsed = ParsePortUrl(name);
    QCOMPARE(parsed.problem.kind, kind);
    // A URL is present exactly when there is no problem; callers may rely on either one.
    QCOMPARE(parsed.url.has_value(), kind == PortUrlProblem::Kind::None);
    if (parsed.url) {
        QCOMPARE(parsed.url->host, host);
        QCOMPARE(int(parsed.url->port), port);
        return;
    }
    // The words name the way out.
    QVERIFY2(Messages::PortUrl(parsed.problem).contains(QLatin1String("://"))
                 || Messages::PortUrl(parsed.problem).contains(QLatin1String("65535"))
                 || kind == PortUrlProblem::Kind::BadHost,
             qPrintable(Messages::PortUrl(parsed.problem)));
}

// Feeds one recorded answer whole, then cut in two at each possible place, since TCP keeps no
// message borders. The reader must carry a half-read command or escape over to the next Feed().
void NetLinkTest::serverAnswersReadInAnyPieces()
{
    // ser2net's greeting and its answers to the four settings, as it sends them.
    const QByteArray said = QByteArray::fromHex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c"
                                                "fffa2c6b00fff0fffa2c65000025"
                                                "80fff0fffa2c6607fff0fffa2c6703fff0fffa2c6802fff0"
                                                "41ffff42");
    Telnet::Reader whole;
    const std::vector<Telnet::Event> events = whole.Feed(said);
    // The last line of the recording is 41 ff ff 42. The doubled 255 stands for a single data
    // byte, so four bytes count as three, and none of the negotiation before them counts as data.
    QCOMPARE(whole.DataBytes(), qint64(3)); // "A", 255, "B"
    // Returns the value of the first COM-port event with this command. "none" cannot be mistaken
    // for an answer of one or four bytes, so a missing reply fails the comparison.
    const auto reply = [&](quint8 command) {
        for (const Telnet::Event &event : events) {
            if (event.kind == Telnet::Event::Kind::ComPort && event.option == command)
                return event.value;
        }
        return QByteArray("none");
    };
    // RFC 2217 sends the rate as four bytes, high byte first: 0x25 * 256 + 0x80 = 9472 + 128 =
    // 9600. The server's replies are numbered 100 above the client's commands, so 101 answers
    // command 1.
    QCOMPARE(reply(101), QByteArray::fromHex("00002580")); // 9600
    QCOMPARE(reply(102), QByteArray(1, char(7)));
    QCOMPARE(reply(104), QByteArray(1, char(2)));
    // The cuts include 0 and the full size, where one of the two pieces is empty: an empty Feed()
    // must neither add an event nor disturb the state.
    for (qsizetype cut = 0; cut <= said.size(); ++cut) {
        Telnet::Reader split;
        std::vector<Telnet::Event> pieces = split.Feed(said.left(cut));
        for (Telnet::Event &event : split.Feed(said.mid(cut)))
            pieces.push_back(event);
        // The sizes are compared first because the loop below indexes both lists with one counter.
        QCOMPARE(pieces.size(), events.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            QCOMPARE(pieces[i].value, events[i].value);
    }
}

void NetLinkTest::frameArrivesByteExact_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("socket://") << "socket";
    QTest::newRow("rfc2217://") << "rfc2217";
}

void NetLinkTest::frameArrivesByteExact()
{
    QFETCH(QString, scheme);
    Ser2Net server;
    if (!server.Start())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    const bool telnet = scheme == QLatin1String("rfc2217");
    // The scheme decides which far end to watch: only the telnet port's line receives what goes
    // through the rfc2217 link.
    PtyPair &far = telnet ? server.telnetLine : server.rawLine;
    SerialLink link(QStringLiteral("%1://127.0.0.1:%2")
                        .arg(scheme)
                        .arg(telnet ? server.telnetPort : server.rawPort));
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY2(OpenWhenListening(link, DefaultSettingsText()),
             qPrintable(Messages::Link(link.LastProblem()) + server.Log()));
    const QByteArray bytes = EveryByte();
    // 10360 bytes go out in 43 writes, 42 of 241 bytes and a last one of 238, as mid() stops at
    // the end. The borders fall at changing places in the pattern, so some runs of 255 may be
    // split between writes.
    for (qsizetype at = 0; at < bytes.size(); at += 241)
        QVERIFY(link.PortWrite(bytes.mid(at, 241)));
    // The wait accepts more bytes than were sent, so that surplus ones, such as a 255 left
    // doubled, fail at the exact comparison below with both contents shown instead of running into
    // the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(far.Received().size() >= bytes.size(), kWaitMs);
    // The link must also come to know that its bytes have gone: a count that stayed above 0 would
    // look like a send without an end.
    QTRY_COMPARE_WITH_TIMEOUT(link.QueuedBytes(), qint64(0), kWaitMs);
    QCOMPARE(far.Received(), bytes);
    QCOMPARE(lost.count(), 0);
}

void NetLinkTest::rfc2217SetsTheFarLine_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("twoStopBits");
    // Both rows differ from the 115200 baud that the server's configuration already sets, so they
    // pass only if the request really changes the far line.
    QTest::newRow("9600") << "9600,n,8,1" << int(B9600) << false;
    QTest::newRow("57600, two stop bits") << "57600,n,8,2" << int(B57600) << true;
}

void NetLinkTest::rfc2217SetsTheFarLine()
{
    QFETCH(QString, settings);
    QFETCH(int, speed);
    QFETCH(bool, twoStopBits);
    Ser2Net server;
    if (!server.Start())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    SerialLink link(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.telnetPort));
    // Opened with the stored settings, then set anew on the open port.
    QVERIFY2(OpenWhenListening(link, DefaultSettingsText()),
             qPrintable(Messages::Link(link.LastProblem())));
    QCOMPARE(FarSpeed(server.telnetLine), speed_t(B115200));
    QVERIFY2(link.ApplySettings(settings), qPrintable(Messages::Link(link.LastProblem())));
    QCOMPARE(FarSpeed(server.telnetLine), speed_t(speed));
    // The mask leaves the flag's own bit value, not 1, hence the conversion before comparing with
    // a bool.
    QCOMPARE(bool(server.telnetLine.FarEndTermios().c_cflag & CSTOPB), twoStopBits);
    // Read back from the server's answers.
    QVERIFY(link.ShowSettings());
    QCOMPARE(FormatPortSettings(*link.ShowSettings()), settings);
    QVERIFY(link.CarriesSettings());
}

void NetLinkTest::socketLeavesTheLineToTheServer()
{
    Ser2Net server;
    if (!server.Start())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    SerialLink link(QStringLiteral("socket://127.0.0.1:%1").arg(server.rawPort));
    QVERIFY(OpenWhenListening(link, QStringLiteral("9600,n,8,1")));
    // The settings asked for do not reach the far line: its server sets it.
    QVERIFY(FarSpeed(server.rawLine) != speed_t(B9600));
    QVERIFY(!link.CarriesSettings());
    QVERIFY(!link.ShowSettings());
    QVERIFY(!link.ApplySettings(QStringLiteral("9600,n,8,1")));
    QCOMPARE(link.LastProblem().kind, LinkProblem::Kind::NoLineSettings);
    QVERIFY(Messages::Link(link.LastProblem()).contains(QLatin1String("rfc2217://")));
    QVERIFY(link.IsOpen());
}

void NetLinkTest::absentServerIsExplained()
{
    // FreePort() has already closed its server, so nobody listens on this port and the connection
    // is refused.
    SerialLink link(QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreePort()));
    QVERIFY(!link.OpenPort(DefaultSettingsText()));
    QCOMPARE(link.LastProblem().kind, LinkProblem::Kind::CannotOpen);
    const QString said = Messages::Link(link.LastProblem(), Messages::Reader::CommandLine);
    QVERIFY2(said.contains(QLatin1String("cannot be reached")) && said.contains(link.Device()),
             qPrintable(said));
    QVERIFY(!link.IsOpen());
}

// What the service does: told of the loss while nothing is sent, it opens the port again once
// the server is back.
void NetLinkTest::lostConnectionIsToldOnceAndOpensAgain()
{
    Ser2Net server;
    if (!server.Start())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    SerialLink link(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.telnetPort));
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY(OpenWhenListening(link, DefaultSettingsText()));
    // Kill() does not run the event loop, so the link meets the loss inside lost.wait(), which
    // counts only signals that arrive during its own call.
    server.Kill();
    QVERIFY(lost.wait(kWaitMs));
    QVERIFY(!link.IsOpen());
    QCOMPARE(link.LastProblem().kind, LinkProblem::Kind::Gone);
    QVERIFY2(Messages::Link(link.LastProblem()).contains(QLatin1String("was lost")),
             qPrintable(Messages::Link(link.LastProblem())));
    // A write on the closed link must fail and also be forgotten: the check further down makes
    // sure that "lost" is not delivered after the reconnection.
    QVERIFY(!link.PortWrite("lost\r"));

    QVERIFY(server.Start());
    // The link object is the same, but its settings are new: 9600 on the far line shows that
    // reopening negotiates again.
    QVERIFY2(OpenWhenListening(link, QStringLiteral("9600,n,8,1")),
             qPrintable(Messages::Link(link.LastProblem())));
    QVERIFY(link.PortWrite("back\r"));
    QTRY_VERIFY_WITH_TIMEOUT(server.telnetLine.Received().endsWith("back\r"), kWaitMs);
    QVERIFY(!server.telnetLine.Received().contains("lost"));
    QCOMPARE(FarSpeed(server.telnetLine), speed_t(B9600));
    // Still one: neither the refused write nor the tries to reopen may count as another loss.
    QCOMPARE(lost.count(), 1);
}

void NetLinkTest::droppedConnectionEndsTheSendWithExit4()
{
    const QString program = qEnvironmentVariable("MORVANE_PROGRAM");
    if (program.isEmpty())
        QSKIP("MORVANE_PROGRAM names no program");
    Ser2Net server;
    if (!server.Start())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    // Wait until ser2net listens, then leave the port to the program.
    {
        // The socket scheme opens on a bare TCP connection, without negotiating. The block ends
        // the probe's life before the program connects to the same port.
        SerialLink probe(QStringLiteral("socket://127.0.0.1:%1").arg(server.telnetPort));
        QVERIFY(OpenWhenListening(probe, DefaultSettingsText()));
    }
    const QString url = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.telnetPort);
    QProcess send;
    // A slow frame: a pause after each row keeps the send going while the server dies.
    send.start(program,
               { QStringLiteral("send"), QStringLiteral("--port"), url, QStringLiteral("--pattern"),
                 QStringLiteral("checker"), QStringLiteral("--row-delay"), QStringLiteral("40") });
    QVERIFY(send.waitForStarted());
    // More than 2000 bytes prove that the frame is under way. A program that ends early also ends
    // the wait, and the state check below then fails at once instead of after 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(server.telnetLine.Received().size() > 2000
                                 || send.state() == QProcess::NotRunning,
                             kWaitMs);
    QCOMPARE(send.state(), QProcess::Running);
    server.Kill();
    // The exit code and the complete error output are available only once the process has
    // finished.
    QVERIFY2(send.waitForFinished(kWaitMs), "the send hangs after its connection was dropped");
    const QString said = QString::fromUtf8(send.readAllStandardError());
    QCOMPARE(send.exitCode(), 4);
    QVERIFY2(said.contains(QLatin1String("connection to the port ") + url + " was lost"),
             qPrintable(said));
}

// BeginOpen() returns at once and the thread goes on running its timers while the far end
// keeps it waiting; it ends as OpenPort() would, with the same problem.
void NetLinkTest::openingInTheBackgroundEndsAsOpenPort_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<LinkProblem::Kind>("kind");
    QTest::newRow("nothing listens")
        << "rfc2217" << false << false << LinkProblem::Kind::CannotOpen;
    QTest::newRow("rfc2217 server says nothing")
        << "rfc2217" << true << false << LinkProblem::Kind::NoReply;
    // With the socket scheme no answer is expected, so the same silent server that fails an
    // rfc2217 link counts as opened here.
    QTest::newRow("socket server says nothing")
        << "socket" << true << true << LinkProblem::Kind::None;
}

void NetLinkTest::openingInTheBackgroundEndsAsOpenPort()
{
    QFETCH(QString, scheme);
    QFETCH(bool, listening);
    QFETCH(bool, opened);
    QFETCH(LinkProblem::Kind, kind);
    // Accepts connections but never sends a byte. For the row where nothing listens it is closed
    // again, which leaves a port number that was free a moment ago.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 port = silent.serverPort();
    if (!listening)
        silent.close();
    SerialLink link(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port));
    QSignalSpy ended(&link, &SerialLink::OpenEnded);
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    link.BeginOpen(DefaultSettingsText());
    // Even a refusal must not be signalled from within BeginOpen(): the caller gets control back
    // first, and the result comes through the event loop.
    QCOMPARE(ended.count(), 0);
    QVERIFY(!link.IsOpen());
    QVERIFY(ended.wait(kWaitMs));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toBool(), opened);
    QCOMPARE(link.IsOpen(), opened);
    QCOMPARE(link.IsOpening(), false);
    QCOMPARE(link.LastProblem().kind, kind);
    QCOMPARE(link.LastProblem().whileOpening, !opened);
    if (kind == LinkProblem::Kind::NoReply) {
        // Three seconds of waiting for answers, and the timer ran on all along.
        QVERIFY2(ticks >= 20, qPrintable(QString::number(ticks)));
        // Dropped the same way: the same words as OpenPort's.
        QVERIFY(!link.OpenPort(DefaultSettingsText()));
        QCOMPARE(link.LastProblem().kind, kind);
    }
}

void NetLinkTest::openedInTheBackgroundCarriesTheFrame()
{
    Ser2Net server;
    if (!server.Start())
        QSKIP("ser2net is not installed (scripts/setup.sh installs it)");
    SerialLink link(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.telnetPort));
    QSignalSpy ended(&link, &SerialLink::OpenEnded);
    // Tried again until ser2net listens.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // A new attempt starts only when none is running and no result waits to be read. A
            // failed result is taken off the list and gives false, so the next call of this
            // condition starts over; after a successful one IsOpen() ends the wait.
            if (ended.isEmpty() && !link.IsOpening())
                link.BeginOpen(QStringLiteral("57600,n,8,2"));
            if (!ended.isEmpty() && !ended.takeFirst().at(0).toBool())
                return false;
            return link.IsOpen();
        },
        kWaitMs));
    // ApplySettings() is not called here, so the far speed shows that the background opening
    // itself sent the settings.
    QCOMPARE(FarSpeed(server.telnetLine), speed_t(B57600));
    QVERIFY(link.ShowSettings());
    QCOMPARE(FormatPortSettings(*link.ShowSettings()), QStringLiteral("57600,n,8,2"));
    const QByteArray bytes = EveryByte();
    // All 10360 bytes in a single write, unlike the chunks used for the link opened by OpenPort().
    QVERIFY(link.PortWrite(bytes));
    QTRY_VERIFY_WITH_TIMEOUT(server.telnetLine.Received().size() >= bytes.size(), kWaitMs);
    QCOMPARE(server.telnetLine.Received(), bytes);
}

// The sockets, timers and processes need an event loop but no display. The .moc file is included
// after the class because a Q_OBJECT class defined in a .cpp file needs its generated code there.
QTEST_GUILESS_MAIN(NetLinkTest)
#include "tst_netlink.moc"
