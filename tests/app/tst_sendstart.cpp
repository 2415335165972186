// What `morvane send` does between its start and the line: a picture checked before the port
// opens is the one sent, never decoded again; a port named by its path is opened without
// listing the system's serial ports nor loading the window's or the network's libraries (a
// port named by URL still reached, standard input still read); and --pace line sends the very
// bytes the nominal pace sends. The built program, as a script runs it.
#include "headlessdisplay.h"
#include "ptypair.h"
#include "runtoend.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 60000;

QString Program()
{
    return HeadlessDisplay::Program();
}

// Nothing remembered: the window's settings folder is an empty one.
QProcessEnvironment Environment(const QString &configFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    return env;
}

// A photo-like picture: a JPEG that only a real decode turns into its dots.
QByteArray Photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 255) / width, (y * 255) / height, (x ^ y) & 0xff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

bool Save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// The arguments with "PTY" as the pseudo-terminal's path and "DIR/" as the test's folder.
QStringList Resolved(QStringList arguments, const QString &pty, const QString &folder)
{
    for (QString &argument : arguments) {
        if (argument == QLatin1String("PTY"))
            argument = pty;
        argument.replace(QLatin1String("DIR/"), folder + QLatin1Char('/'));
    }
    return arguments;
}

// Runs the program to its end while the far end of a pseudo-terminal is read (from this
// event loop).
struct LineRun
{
    int status = -1;
    QByteArray err;
};
LineRun SendOverPty(const QStringList &arguments, const QProcessEnvironment &env,
                    const QString &wrapper = {}, const QStringList &wrapperArguments = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (wrapper.isEmpty())
        process.start(Program(), arguments);
    else
        process.start(wrapper, wrapperArguments + QStringList { Program() } + arguments);
    // The pseudo-terminal is read from this event loop: waiting here must keep it turning.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kWaitMs)) {
        process.kill();
        process.waitForFinished();
        return { -1, process.readAllStandardError() };
    }
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
             process.readAllStandardError() };
}

} // namespace

class TestSendStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checkedPictureIsDecodedOnce_data();
    void checkedPictureIsDecodedOnce();
    void portByPathIsOpenedWithoutListing_data();
    void portByPathIsOpenedWithoutListing();
    void sendLoadsWhatItNeeds_data();
    void sendLoadsWhatItNeeds();
    void linePaceSendsTheSameBytes_data();
    void linePaceSendsTheSameBytes();
    void paceRefused_data();
    void paceRefused();

private:
    QTemporaryDir m_dir;
    QString m_config;
};

void TestSendStart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Save(m_dir.filePath(QStringLiteral("photo.jpg")), Photo(1200, 900)));
    QVERIFY(Save(m_dir.filePath(QStringLiteral("other.jpg")), Photo(300, 200)));
    QImage drawing(240, 128, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 240; ++x)
            if ((x / 8 + y / 8) % 2 == 0)
                drawing.setPixel(x, y, qRgb(0, 0, 0));
    QVERIFY(drawing.save(m_dir.filePath(QStringLiteral("drawing.png"))));
    m_config = m_dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(m_config));
}

void TestSendStart::checkedPictureIsDecodedOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("decodes");
    // Each picture is decoded to check it before the port opens; that frame is the one sent.
    QTest::newRow("a photo") << QStringList { "DIR/photo.jpg" } << 1;
    QTest::newRow("converted and fitted")
        << QStringList { "DIR/photo.jpg", "--convert", "floyd", "--fit", "fit" } << 1;
    QTest::newRow("its first frame named") << QStringList { "DIR/photo.jpg", "--frame", "1" } << 1;
    QTest::newRow("two photos in turn") << QStringList { "DIR/photo.jpg", "DIR/other.jpg" } << 2;
    QTest::newRow("to the line") << QStringList { "DIR/photo.jpg", "--port", "PTY" } << 1;
}

void TestSendStart::checkedPictureIsDecodedOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, decodes);
    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    const QString counted
        = m_dir.filePath(QStringLiteral("decodes-%1").arg(QTest::currentDataTag()));
    QProcessEnvironment env = Environment(m_config);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORVANE_DECODE_COUNT_LIB));
    env.insert(QStringLiteral("MORVANE_DECODE_COUNT"), counted);
    // A sanitised build wants its runtime first; the counter does without.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS"))
                   + QStringLiteral(":verify_asan_link_order=0"));
    QStringList all = Resolved(arguments, pty.SlavePath(), m_dir.path());
    if (!all.contains(QLatin1String("--port")))
        all << QStringLiteral("-o") << m_dir.filePath(QStringLiteral("out.txt"));
    const LineRun run = SendOverPty(QStringList { "send", "-q" } + all, env);
    QVERIFY2(run.status == 0, run.err.constData());
    QFile file(counted);
    QVERIFY2(file.open(QIODevice::ReadOnly), "the counter saw no decode: was it preloaded?");
    QCOMPARE(file.readAll().count('\n'), decodes);
}

void TestSendStart::portByPathIsOpenedWithoutListing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("listed");
    QTest::newRow("a path") << QStringList { "--port", "PTY" } << false;
    QTest::newRow("a path with its settings")
        << QStringList { "--port", "PTY", "--settings", "9600,n,8,1" } << false;
    // The window's rule looks for the one USB adapter: the listing shows in the trace, so a
    // trace that misses it cannot pass the rows above.
    QTest::newRow("none named, none remembered") << QStringList {} << true;
}

void TestSendStart::portByPathIsOpenedWithoutListing()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, listed);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace is missing: scripts/setup.sh installs it");
    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    const QString trace = m_dir.filePath(QStringLiteral("trace-%1").arg(QTest::currentDataTag()));
    QProcessEnvironment env = Environment(m_config);
    // A sanitised build's leak check cannot run under a tracer; it fails the run at exit.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    const LineRun run
        = SendOverPty(QStringList { "send", "-q", m_dir.filePath(QStringLiteral("drawing.png")) }
                          + Resolved(arguments, pty.SlavePath(), m_dir.path()),
                      env, strace, { "-f", "-qq", "-e", "trace=openat,open", "-o", trace });
    if (!listed) {
        QVERIFY2(run.status == 0, run.err.constData());
        QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 2 + 128 * 241, kWaitMs);
    }
    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray opened = file.readAll();
    QVERIFY2(opened.contains(".so"), "the trace holds no file the program opened");
    // Listing the ports walks the ttys the kernel knows, through udev's data or sysfs.
    const bool sawListing = opened.contains("\"/sys/class/tty") || opened.contains("\"/run/udev/");
    QCOMPARE(sawListing, listed);
}

void TestSendStart::sendLoadsWhatItNeeds_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("byUrl");
    const QStringList picture { "DIR/drawing.png" };
    const QStringList text { "--text", "-" };
    const QByteArray words("Hello, line\n");
    QTest::newRow("a picture, a port by path") << picture << QByteArray() << false;
    QTest::newRow("standard input, a port by path") << text << words << false;
    // The network is the whole program's: the send starts over there, and what was already
    // read from standard input must reach it all the same.
    QTest::newRow("a picture, a port by URL") << picture << QByteArray() << true;
    QTest::newRow("standard input, a port by URL") << text << words << true;
}

void TestSendStart::sendLoadsWhatItNeeds()
{
    QFETCH(QStringList, source);
    QFETCH(QByteArray, input);
    QFETCH(bool, byUrl);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace is missing: scripts/setup.sh installs it");
    const QStringList resolved = Resolved(source, {}, m_dir.path());
    const ProgramRun written
        = RunToEnd(Program(), QStringList { "send", "-q", "-o", "-" } + resolved, input,
                   Environment(m_config), kWaitMs);
    QVERIFY2(written.status == 0 && !written.out.isEmpty(), written.err.constData());

    // The far end: a pseudo-terminal, or a TCP server as ser2net would be.
    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray overTcp;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket,
                [&, socket] { overTcp += socket->readAll(); });
    });
    const QString port = byUrl ? QStringLiteral("socket://127.0.0.1:%1").arg(server.serverPort())
                               : pty.SlavePath();

    const QString trace = m_dir.filePath(QStringLiteral("loads-%1").arg(QTest::currentDataTag()));
    QProcessEnvironment env = Environment(m_config);
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strace,
                  QStringList { "-f", "-qq", "-e", "trace=openat,open", "-o", trace, Program(),
                                "send", "-q", "--port", port }
                      + resolved);
    QVERIFY(process.waitForStarted());
    process.write(input);
    process.closeWriteChannel();
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kWaitMs));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());
    const QByteArray &received = byUrl ? overTcp : pty.Received();
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), written.out.size(), kWaitMs);
    QVERIFY(received == written.out);

    QFile file(trace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray opened = file.readAll();
    QVERIFY2(opened.contains("libQt6Gui"), "the trace holds no library the program opened");
    for (const char *library : { "libQt6Widgets", "libQt6Network", "libmosquitto" })
        QVERIFY2(opened.contains(library) == byUrl, library);
}

void TestSendStart::linePaceSendsTheSameBytes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("a picture") << QStringList { "DIR/drawing.png" };
    QTest::newRow("inverted, a pause after each row")
        << QStringList { "DIR/drawing.png", "--invert", "--row-delay", "1" };
    QTest::newRow("a narrow frame") << QStringList { "--pattern", "checker", "--size", "17x9" };
    QTest::newRow("two frames in turn")
        << QStringList { "DIR/drawing.png", "DIR/other.jpg", "--convert", "floyd", "--fit", "fit" };
}

void TestSendStart::linePaceSendsTheSameBytes()
{
    QFETCH(QStringList, arguments);
    const QStringList resolved = Resolved(arguments, {}, m_dir.path());
    const ProgramRun written
        = RunToEnd(Program(), QStringList { "send", "-q", "-o", "-" } + resolved, {},
                   Environment(m_config), kWaitMs);
    QVERIFY2(written.status == 0, written.err.constData());
    for (const char *pace : { "nominal", "line" }) {
        PtyPair pty;
        QVERIFY(pty.IsValid());
        pty.StartReading();
        const LineRun run = SendOverPty(QStringList { "send", "-q", "--port", pty.SlavePath(),
                                                      "--pace", QString::fromLatin1(pace) }
                                            + resolved,
                                        Environment(m_config));
        QVERIFY2(run.status == 0, run.err.constData());
        QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), written.out.size(), kWaitMs);
        QVERIFY2(pty.Received() == written.out, pace);
    }
}

void TestSendStart::paceRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown") << QStringList { "--pace", "fast" }
                             << "--pace \"fast\" is not valid: give nominal or line.";
    QTest::newRow("empty") << QStringList { "--pace=" }
                           << "--pace \"\" is not valid: give nominal or line.";
    QTest::newRow("in capitals") << QStringList { "--pace", "LINE" }
                                 << "--pace \"LINE\" is not valid: give nominal or line.";
    QTest::newRow("with an output file") << QStringList { "--pace", "line", "-o", "DIR/out.txt" }
                                         << "--output writes without pacing: leave out --pace.";
}

void TestSendStart::paceRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const ProgramRun run = RunToEnd(
        Program(),
        QStringList { "send", m_dir.filePath(QStringLiteral("drawing.png")), "--port", "/dev/null" }
            + Resolved(arguments, {}, m_dir.path()),
        {}, Environment(m_config), kWaitMs);
    QCOMPARE(run.status, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(said), run.err.constData());
    QVERIFY2(run.err.contains("Try 'morvane send --help'."), run.err.constData());
}

QTEST_GUILESS_MAIN(TestSendStart)
#include "tst_sendstart.moc"
