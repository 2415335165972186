// `morvane serve` as a user runs it, with `morvane display --headless` as the device: producers
// handing frames over through the local socket, in order and whole; the statuses a handed-over
// send ends with; a device pulled and plugged back; the socket the user's alone.
#include "headlessdisplay.h"
#include "serveprocess.h"

#include "asnobody.h"
#include "engine/streamdecoder.h"
#include "heldatfirstsay.h"
#include "signalprocess.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <zlib.h>

namespace {

constexpr int kWaitMs = 60000;

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

mode_t Mode(const QString &path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777)
                                                                    : mode_t(-1);
}

} // namespace

class TestServe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void producersReachTheDisplayInOrder();
    void handedOverSendStatuses();
    void pulledDeviceGetsItsFrameWhenBack();
    void socketIsTheUsersAlone();
    void peerOfAnotherUserIsRefused();
    void oneServiceADevice();
    void withoutARuntimeFolderBothMeetInTheSamePlace();
    void signalEndsAfterTheFrameInProgress();
    void stoppedAsItSaysServing();
    void displayKeptUnderAName();
    void badDisplayFilesAreNamed_data();
    void badDisplayFilesAreNamed();
};

void TestServe::initTestCase()
{
    QVERIFY(QFileInfo(HeadlessDisplay::Program()).isExecutable());
}

// A watch hands its frames over while command lines hand theirs: each reaches the display in
// the order it was handed, every frame whole and clean, and each send ends 0 once its frame
// has gone out.
void TestServe::producersReachTheDisplayInOrder()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("display"));
    const QString status = dir.filePath(QStringLiteral("status.txt"));
    QVERIFY(WriteFile(status, "first"));
    HeadlessDisplay display;
    QVERIFY2(display.Start({ "--link", link }), qPrintable(display.Log()));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", link }), serve.Errors().constData());

    QProcess watch;
    watch.setProcessEnvironment(serve.Environment());
    watch.start(HeadlessDisplay::Program(),
                { "send", "--watch", "--text-file", status, "--port", link });
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 1:", kWaitMs)), CrcOf({ "--text", "first" }));

    const ServeProcess::Run second = serve.Command({ "send", "--text", "second", "--port", link });
    QVERIFY2(second.exitCode == 0, second.errors.constData());
    QVERIFY(second.errors.contains("Handed to the service"));
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 2:", kWaitMs)),
             CrcOf({ "--text", "second" }));

    QVERIFY(WriteFile(status, "third"));
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 3:", kWaitMs)), CrcOf({ "--text", "third" }));

    // A picture by the command line, in turn with the watch.
    const ServeProcess::Run fourth
        = serve.Command({ "send", "--pattern", "corners", "--port", link });
    QVERIFY2(fourth.exitCode == 0, fourth.errors.constData());
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 4:", kWaitMs)),
             CrcOf({ "--pattern", "corners" }));

    SignalProcess(watch, SIGINT);
    QVERIFY(watch.waitForFinished(kWaitMs));
    QCOMPARE(watch.exitCode(), 130);
    QCOMPARE(serve.Stop(SIGTERM), 0);
    QVERIFY(display.WaitForLine("frame 5:", 500).isEmpty());
}

// Display options other than the service's are refused (3), as is any frame while the device
// is gone (4: the service keeps it); the same dots again send nothing, status 0.
void TestServe::handedOverSendStatuses()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("display"));
    auto display = std::make_unique<HeadlessDisplay>();
    QVERIFY(display->Start({ "--link", link }));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", link, "--rotate", "180" }), serve.Errors().constData());

    const ServeProcess::Run other
        = serve.Command({ "send", "--pattern", "border", "--size", "100x50", "--port", link });
    QCOMPARE(other.exitCode, 3);
    QVERIFY2(other.errors.contains("--size 240x128") && other.errors.contains("leave out --size"),
             other.errors.constData());
    // The service's own options given again are no conflict; the frame is drawn turned as the
    // service's display is mounted.
    const ServeProcess::Run same
        = serve.Command({ "send", "--pattern", "corners", "--rotate", "180", "--port", link });
    QVERIFY2(same.exitCode == 0, same.errors.constData());
    QCOMPARE(CleanFrameCrc(display->WaitForLine("frame 1:", kWaitMs)),
             CrcOf({ "--pattern", "corners", "--rotate", "180" }));
    const ServeProcess::Run again
        = serve.Command({ "send", "--pattern", "corners", "--port", link });
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.errors.contains("shows these dots already"), again.errors.constData());

    QCOMPARE(display->Stop(SIGTERM), 0);
    QVERIFY(serve.WaitFor("stopped working", kWaitMs));
    const ServeProcess::Run gone = serve.Command({ "send", "--pattern", "grid", "--port", link });
    QCOMPARE(gone.exitCode, 4);
    QVERIFY2(gone.errors.contains("is gone"), gone.errors.constData());
    QCOMPARE(serve.Stop(SIGTERM), 0);
}

// The display's process ends and a new one makes the link again: the service says so once,
// and the frame handed over meanwhile goes out whole to the new device at once.
void TestServe::pulledDeviceGetsItsFrameWhenBack()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("display"));
    auto display = std::make_unique<HeadlessDisplay>();
    QVERIFY(display->Start({ "--link", link }));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", link, "--pattern", "border" }), serve.Errors().constData());
    QVERIFY(!display->WaitForLine("frame 1:", kWaitMs).isEmpty());
    QCOMPARE(display->Stop(SIGTERM), 0);
    QVERIFY(serve.WaitFor("stopped working", kWaitMs));
    QCOMPARE(serve.Command({ "send", "--pattern", "grid", "--port", link }).exitCode, 4);

    HeadlessDisplay back;
    QVERIFY(back.Start({ "--link", link }));
    QCOMPARE(CleanFrameCrc(back.WaitForLine("frame 1:", kWaitMs)), CrcOf({ "--pattern", "grid" }));
    QVERIFY(serve.WaitFor("is back", kWaitMs));
    const QByteArray log = serve.Errors();
    QCOMPARE(log.count("stopped working"), 1);
    QCOMPARE(log.count("is back"), 1);
    QCOMPARE(serve.Stop(SIGTERM), 0);
}

// The socket lies in a folder only the user may enter, and is the user's alone to read and
// write; a folder open to others is not used.
void TestServe::socketIsTheUsersAlone()
{
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", display.DevicePath() }), serve.Errors().constData());
    const QString folder = serve.RuntimeFolder() + QStringLiteral("/morvane");
    QCOMPARE(Mode(folder), mode_t(0700));
    const QStringList sockets = QDir(folder).entryList({ "*.socket" }, QDir::System);
    QVERIFY(!sockets.isEmpty());
    for (const QString &socket : sockets)
        QCOMPARE(Mode(folder + u'/' + socket), mode_t(0600));
    QCOMPARE(serve.Stop(SIGTERM), 0);
    QVERIFY(QDir(folder).entryList({ "*.socket" }, QDir::System).isEmpty());

    QVERIFY(QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ExeOther));
    ServeProcess open;
    open.Process().setProcessEnvironment(serve.Environment());
    QVERIFY(!open.Start({ "--port", display.DevicePath() }));
    QCOMPARE(open.Stop(SIGTERM), 3);
    QVERIFY2(open.Errors().contains("chmod 700"), open.Errors().constData());
}

// Should the folder be opened to others after all, a process of another user still hears
// nothing: the service asks the peer's own credentials.
void TestServe::peerOfAnotherUserIsRefused()
{
    const QString path = qEnvironmentVariable("MORVANE_TEST_SOCKET");
    if (!RunningAsRoot()) {
        if (path.isEmpty())
            QSKIP("needs root, to run a peer as another user");
        QLocalSocket socket;
        socket.connectToServer(path);
        QVERIFY2(socket.waitForConnected(5000), qPrintable(socket.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(socket.state() == QLocalSocket::UnconnectedState, 10000);
        QCOMPARE(socket.readAll(), QByteArray());
        return;
    }
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", display.DevicePath() }), serve.Errors().constData());
    const QString folder = serve.RuntimeFolder() + QStringLiteral("/morvane");
    const QString socket
        = folder + u'/' + QDir(folder).entryList({ "*.socket" }, QDir::System).value(0);
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ExeOther | QFileDevice::ExeGroup;
    QVERIFY(QFile::setPermissions(serve.RuntimeFolder(), all)
            && QFile::setPermissions(folder, all));
    QVERIFY(::chmod(QFile::encodeName(socket).constData(), 0666) == 0);
    qputenv("MORVANE_TEST_SOCKET", QFile::encodeName(socket));
    const ChildRun nobody = RunAsNobody("peerOfAnotherUserIsRefused", nullptr);
    qunsetenv("MORVANE_TEST_SOCKET");
    QVERIFY2(nobody.started && nobody.exitCode == 0, nobody.output.constData());
    // The user's own process is greeted as ever.
    QLocalSocket mine;
    mine.connectToServer(socket);
    QVERIFY(mine.waitForConnected(5000));
    QVERIFY(mine.waitForReadyRead(5000));
    QVERIFY(mine.readAll().contains("\"hello\""));
    QCOMPARE(serve.Stop(SIGTERM), 0);
}

// A second service on the same device is refused; one killed outright leaves its socket, which
// neither a new service nor a send stumbles on.
void TestServe::oneServiceADevice()
{
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess first;
    QVERIFY2(first.Start({ "--port", display.DevicePath() }), first.Errors().constData());
    ServeProcess second;
    second.Process().setProcessEnvironment(first.Environment());
    QVERIFY(!second.Start({ "--port", display.DevicePath() }));
    QCOMPARE(second.Stop(SIGTERM), 3);
    QVERIFY2(second.Errors().contains("Another morvane serve")
                 || second.Errors().contains("in use by another program"),
             second.Errors().constData());

    QCOMPARE(first.Stop(SIGKILL), -1);
    const ServeProcess::Run direct
        = first.Command({ "send", "--pattern", "border", "--port", display.DevicePath() });
    QVERIFY2(direct.exitCode == 0, direct.errors.constData());
    QVERIFY(!direct.errors.contains("Handed"));
    ServeProcess third;
    third.Process().setProcessEnvironment(first.Environment());
    QVERIFY2(third.Start({ "--port", display.DevicePath() }), third.Errors().constData());
    QCOMPARE(third.Stop(SIGTERM), 0);
}

// A cron job has no XDG_RUNTIME_DIR: it still finds a service started without one.
void TestServe::withoutARuntimeFolderBothMeetInTheSamePlace()
{
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QProcessEnvironment bare = serve.Environment();
    bare.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    serve.Process().setProcessEnvironment(bare);
    QVERIFY2(serve.Start({ "--port", display.DevicePath() }), serve.Errors().constData());
    QProcess send;
    send.setProcessEnvironment(bare);
    send.start(HeadlessDisplay::Program(),
               { "send", "--pattern", "grid", "--port", display.DevicePath() });
    QVERIFY(send.waitForFinished(kWaitMs));
    QVERIFY2(send.exitCode() == 0 && send.readAllStandardError().contains("Handed"),
             "the send did not find the service");
    QCOMPARE(serve.Stop(SIGTERM), 0);
}

// SIGTERM during a frame: the frame goes out whole, then the service ends with status 0.
void TestServe::signalEndsAfterTheFrameInProgress()
{
    HeadlessDisplay display;
    QVERIFY(display.Start({ "--baud", "115200" }));
    ServeProcess serve;
    QVERIFY2(serve.Start({ "--port", display.DevicePath(), "--pattern", "checker" }),
             serve.Errors().constData());
    QVERIFY(serve.WaitFor("Serving"));
    QTest::qWait(300);
    QCOMPARE(serve.Stop(SIGTERM), 0);
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 1:", kWaitMs)),
             CrcOf({ "--pattern", "checker" }));
}

// Whoever waits for "Serving" may stop the service the moment it reads the line, and must get
// the clean end: status 0 and the socket gone. The service is held inside writing that line
// when the signal comes.
void TestServe::stoppedAsItSaysServing()
{
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    HeldAtFirstSay held;
    QVERIFY(held.Start(HeadlessDisplay::Program(), { "serve", "--port", display.DevicePath() },
                       serve.Environment().toStringList()));
    const QString folder = serve.RuntimeFolder() + QStringLiteral("/morvane");
    QVERIFY(!QDir(folder).entryList({ "*.socket" }, QDir::System).isEmpty());
    QVERIFY(held.SignalAndWait(SIGTERM));
    QCOMPARE(held.Signal(), 0);
    QCOMPARE(held.ExitCode(), 0);
    QVERIFY(held.Said().startsWith("Serving"));
    QVERIFY(QDir(folder).entryList({ "*.socket" }, QDir::System).isEmpty());
}

namespace {

bool WriteProfile(const QString &folder, const QString &name, const QByteArray &lines)
{
    return QDir().mkpath(folder + QStringLiteral("/morvane/displays"))
        && WriteFile(folder + QStringLiteral("/morvane/displays/") + name + QStringLiteral(".conf"),
                     lines);
}

} // namespace

// A display kept under a name: serve and send find its port and options by the name, options
// given beside it win, and `morvane displays` lists it as served. The user's file hides a
// system one of the same name.
void TestServe::displayKeptUnderAName()
{
    HeadlessDisplay display;
    QVERIFY(display.Start({}));
    ServeProcess serve;
    QVERIFY(WriteProfile(serve.ConfigFolder(), "hall",
                         "port=" + display.DevicePath().toUtf8() + "\nrotate=180\nsize=240x128\n"));
    QVERIFY(WriteProfile(serve.SystemConfigFolder(), "hall", "port=/dev/null\n"));
    QVERIFY(WriteProfile(serve.SystemConfigFolder(), "lobby",
                         "port=/dev/ttyUSB7\nsettings=9600,e,7,1\n"));
    QVERIFY2(serve.Start({ "--display", "hall", "--pattern", "corners" }),
             serve.Errors().constData());
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 1:", kWaitMs)),
             CrcOf({ "--pattern", "corners", "--rotate", "180" }));

    const ServeProcess::Run send
        = serve.Command({ "send", "--display", "hall", "--pattern", "grid" });
    QVERIFY2(send.exitCode == 0 && send.errors.contains("Handed"), send.errors.constData());
    QCOMPARE(CleanFrameCrc(display.WaitForLine("frame 2:", kWaitMs)),
             CrcOf({ "--pattern", "grid", "--rotate", "180" }));
    // An option given beside the name wins over the file: here one the service does not use.
    const ServeProcess::Run other
        = serve.Command({ "send", "--display", "hall", "--rotate", "0", "--pattern", "grid" });
    QCOMPARE(other.exitCode, 3);

    QProcess list;
    list.setProcessEnvironment(serve.Environment());
    list.start(HeadlessDisplay::Program(), { "displays" });
    QVERIFY(list.waitForFinished(kWaitMs));
    QCOMPARE(list.exitCode(), 0);
    const QStringList lines
        = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines[1].startsWith("hall") && lines[1].contains(display.DevicePath())
                 && lines[1].contains("180") && lines[1].endsWith("yes"),
             qPrintable(lines[1]));
    QVERIFY2(lines[2].startsWith("lobby") && lines[2].contains("9600,e,7,1")
                 && lines[2].endsWith("no"),
             qPrintable(lines[2]));
    QCOMPARE(serve.Stop(SIGTERM), 0);
}

void TestServe::badDisplayFilesAreNamed_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("words");
    QTest::newRow("a size too wide")
        << QByteArray("port=/dev/ttyUSB0\nsize=300x10\n") << "size=300x10 is not valid";
    QTest::newRow("settings of no parity")
        << QByteArray("port=/dev/ttyUSB0\nsettings=115200,x,8,1\n")
        << "settings=115200,x,8,1 is not valid";
    QTest::newRow("a turn of 45") << QByteArray("port=/dev/ttyUSB0\nrotate=45\n")
                                  << "rotate=45 is not valid";
    QTest::newRow("a flag of maybe")
        << QByteArray("port=/dev/ttyUSB0\ninvert=maybe\n") << "invert=maybe is not valid";
    QTest::newRow("a row delay too long")
        << QByteArray("port=/dev/ttyUSB0\nrow-delay=5000\n") << "row-delay=5000 is not valid";
    QTest::newRow("a key misspelt")
        << QByteArray("port=/dev/ttyUSB0\nrotation=90\n") << "the key \"rotation\" is not known";
    QTest::newRow("no port") << QByteArray("size=240x128\n") << "names no port";
}

// A display file that cannot be used is said by its file, key and value, by `displays` and by
// a command that names it.
void TestServe::badDisplayFilesAreNamed()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, words);
    ServeProcess serve;
    QVERIFY(WriteProfile(serve.ConfigFolder(), "hall", lines));
    const QString file = serve.ConfigFolder() + "/morvane/displays/hall.conf";
    const ServeProcess::Run listed = serve.Command({ "displays" });
    QCOMPARE(listed.exitCode, 2);
    QVERIFY2(listed.errors.contains(file.toUtf8()) && listed.errors.contains(words.toUtf8()),
             listed.errors.constData());
    const ServeProcess::Run sent
        = serve.Command({ "send", "--display", "hall", "--pattern", "grid" });
    QCOMPARE(sent.exitCode, 1);
    QVERIFY2(sent.errors.contains(words.toUtf8()), sent.errors.constData());
    QCOMPARE(serve.Command({ "serve", "--display", "hall" }).exitCode, 1);
}

QTEST_MAIN(TestServe)
#include "tst_serve.moc"
