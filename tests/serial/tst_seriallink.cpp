#include "asnobody.h"
#include "engine/sendengine.h"
#include "memoryhost.h"
#include "messages/messages.h"
#include "ptypair.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Generous caps for waiting on the event loop; a healthy run needs a fraction of this.
constexpr int kWaitMs = 30000;

constexpr int kFrameWidth = 240;
constexpr int kFrameHeight = 128;

// The test picture: stripes of black and white dots, different on every row.
bool IsBlack(int x, int y)
{
    return (x / 8 + y) % 3 == 0;
}

// "r", CR, then one line of '0' (black) and '1' (any other dot) per row, each ended by a
// CR alone: what the device must receive for the test picture in normal mode.
QByteArray ExpectedFrame()
{
    QByteArray frame("r\r");
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x)
            frame += IsBlack(x, y) ? '0' : '1';
        frame += '\r';
    }
    return frame;
}

speed_t FarEndSpeed(const PtyPair &pty)
{
    const termios tio = pty.FarEndTermios();
    return ::cfgetospeed(&tio);
}

// What the user is told of the link's last problem.
QString Said(const SerialLink &link)
{
    return Messages::Link(link.LastProblem());
}

// What the "当前" box shows: the port's own settings, or "closed".
QString Shown(const SerialLink &link)
{
    const auto settings = link.ShowSettings();
    return settings ? FormatPortSettings(*settings) : QStringLiteral("closed");
}

bool FarEndTwoStopBits(const PtyPair &pty)
{
    return pty.FarEndTermios().c_cflag & CSTOPB;
}

// The main window's part for the send engine: the memory host with the link under test as
// its line, and each problem in the words the window would show.
struct LinkHost : MemoryHost
{
    explicit LinkHost(SerialLink &link)
    {
        source = [](int x, int y) { return IsBlack(x, y) ? kBlack : Rgb(255, 255, 255); };
        width = std::to_string(kFrameWidth);
        height = std::to_string(kFrameHeight);
        write = [&link](std::string_view text) {
            return link.PortWrite(QByteArray(text.data(), qsizetype(text.size())));
        };
        queuedBytes = [&link] { return std::size_t(link.QueuedBytes()); };
        onProblem = [this, &link](const SendProblem &problem) {
            said.push_back(Messages::Send(problem, link.LastProblem()));
        };
    }

    std::vector<QString> said;
};

// Runs the pacing of a send as the timers would, one step per turn of the event loop.
// onStep is called before every step.
template<typename OnStep> bool RunSend(SendEngine &engine, OnStep onStep)
{
    QDeadlineTimer deadline(kWaitMs);
    engine.StartSend();
    while (engine.State().SendActive) {
        if (deadline.hasExpired())
            return false;
        onStep();
        engine.SendStep();
        QCoreApplication::processEvents();
    }
    return true;
}

} // namespace

// Each row makes its own situation and names the device to open; empty when it cannot.
using OpenSituation = QString (*)(const QTemporaryDir &dir, PtyPair &pty, SerialLink &holder);

// Each row hangs the line up in its own moment; false when its own steps did not go as
// planned.
using HangUp = bool (*)(PtyPair &pty, SerialLink &link);

Q_DECLARE_METATYPE(OpenSituation)
Q_DECLARE_METATYPE(HangUp)
Q_DECLARE_METATYPE(LinkProblem::Kind)

class SerialLinkTest : public QObject
{
    Q_OBJECT

private slots:
    // The problems are read in English, with its plural forms ("1 row", "3 fields") loaded
    // as the program loads them.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Messages::InstallTranslations();
    }
    void opensWithTheStoredSettings();
    void bytesArriveUnchanged_data();
    void bytesArriveUnchanged();
    void engineFrameArrivesByteForByte();
    void appliedSettingsReachTheLine_data();
    void appliedSettingsReachTheLine();
    void refusedSettingsLeaveThePortAsItWas_data();
    void refusedSettingsLeaveThePortAsItWas();
    void openFailuresAreExplained_data();
    void openFailuresAreExplained();
    void deviceAbsentAtStartUpIsOpenedLater();
    void lossIsReportedOnce_data();
    void lossIsReportedOnce();
    void engineStopsOnceWhenTheDeviceHangsUp();
};

void SerialLinkTest::opensWithTheStoredSettings()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    SerialLink link(pty.SlavePath());
    QSignalSpy lost(&link, &SerialLink::Lost);

    // A pseudo-terminal refuses DTR: that must not fail the open nor show up later.
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));
    QVERIFY(link.IsOpen());
    QCOMPARE(link.LastProblem().kind, LinkProblem::Kind::None);
    QCOMPARE(Shown(link), QStringLiteral("115200,n,8,1"));
    QCOMPARE(FarEndSpeed(pty), speed_t(B115200));
    const termios tio = pty.FarEndTermios();
    QCOMPARE(tio.c_cflag & CRTSCTS, tcflag_t(0));
    QCOMPARE(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
    QCOMPARE(link.QueuedBytes(), qint64(0));

    QTest::qWait(50); // nothing to wait for: a refused DTR would be reported by now
    QCOMPARE(lost.count(), 0);
    QVERIFY(link.IsOpen());
}

void SerialLinkTest::bytesArriveUnchanged_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");

    QList<QByteArray> frame { "r\r" };
    const QByteArray expected = ExpectedFrame();
    for (int y = 0; y < kFrameHeight; ++y)
        frame << expected.mid(2 + y * (kFrameWidth + 1), kFrameWidth + 1);
    QTest::newRow("240x128 frame, row by row") << frame;

    // More than a pseudo-terminal holds, so most of it goes out from the event loop; CR, LF,
    // NUL, XON and XOFF among the bytes.
    QByteArray everyByte;
    for (int round = 0; round < 1024; ++round) {
        for (int value = 0; value < 256; ++value)
            everyByte += char(value);
    }
    QTest::newRow("every byte value, 256 KiB in one write") << QList<QByteArray> { everyByte };
}

void SerialLinkTest::bytesArriveUnchanged()
{
    QFETCH(QList<QByteArray>, writes);

    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    SerialLink link(pty.SlavePath());
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));

    QByteArray expected;
    for (const QByteArray &bytes : writes) {
        QVERIFY2(link.PortWrite(bytes), qPrintable(Said(link)));
        expected += bytes;
    }
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), expected.size(), kWaitMs);
    QVERIFY(pty.Received() == expected);
    QCOMPARE(link.QueuedBytes(), qint64(0));
    QCOMPARE(lost.count(), 0);
}

void SerialLinkTest::engineFrameArrivesByteForByte()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    SerialLink link(pty.SlavePath());
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));
    LinkHost host(link);
    SendEngine engine(host);

    QVERIFY(RunSend(engine, [] {}));
    QVERIFY(host.said.empty());

    const QByteArray expected = ExpectedFrame();
    QCOMPARE(expected.size(), 30850);
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), expected.size(), kWaitMs);
    QVERIFY(pty.Received() == expected);
}

void SerialLinkTest::appliedSettingsReachTheLine_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("shown");
    // 0: a rate without a B-constant, which cfgetospeed cannot tell; only the read-back shows it.
    QTest::addColumn<uint>("farEndSpeed");
    QTest::addColumn<bool>("twoStopBits");

    QTest::newRow("9600") << "9600,n,8,1"
                          << "9600,n,8,1" << uint(B9600) << false;
    QTest::newRow("19200, two stop bits, upper case") << "19200,N,8,2"
                                                      << "19200,n,8,2" << uint(B19200) << true;
    QTest::newRow("rate without a B-constant") << "250000,n,8,1"
                                               << "250000,n,8,1" << 0u << false;
}

void SerialLinkTest::appliedSettingsReachTheLine()
{
    QFETCH(QString, settings);
    QFETCH(QString, shown);
    QFETCH(uint, farEndSpeed);
    QFETCH(bool, twoStopBits);

    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    SerialLink link(pty.SlavePath());
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));

    QVERIFY2(link.ApplySettings(settings), qPrintable(Said(link)));
    QVERIFY(link.IsOpen());
    QCOMPARE(Shown(link), shown);
    if (farEndSpeed != 0)
        QCOMPARE(uint(FarEndSpeed(pty)), farEndSpeed);
    QCOMPARE(FarEndTwoStopBits(pty), twoStopBits);

    // Applying settings puts nothing on the line: a fixed wait, as nothing is to come.
    QTest::qWait(50);
    QCOMPARE(pty.Received(), QByteArray());
}

void SerialLinkTest::refusedSettingsLeaveThePortAsItWas_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("mention");

    QTest::newRow("empty") << ""
                           << "baud rate, parity, data bits and stop bits";
    QTest::newRow("three fields") << "9600,n,8"
                                  << "3 fields";
    QTest::newRow("baud rate zero") << "0,n,8,1"
                                    << "baud rate";
    QTest::newRow("parity unknown") << "9600,x,8,1"
                                    << "parity";
    QTest::newRow("data bits 9") << "9600,n,9,1"
                                 << "data bits";
    QTest::newRow("1.5 stop bits") << "9600,n,8,1.5"
                                   << "1.5 stop bits cannot be set";
    // The device itself refuses these, or drops them, depending on the kernel (a
    // pseudo-terminal keeps 8 data bits and no parity), after the new speed was already
    // set: the speed must come back.
    QTest::newRow("parity the device drops") << "9600,e,8,1"
                                             << "parity \"e\"";
    QTest::newRow("data bits the device drops") << "9600,n,7,2"
                                                << "data bits \"7\"";
}

void SerialLinkTest::refusedSettingsLeaveThePortAsItWas()
{
    QFETCH(QString, settings);
    QFETCH(QString, mention);

    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    SerialLink link(pty.SlavePath());
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));
    // Away from the stored settings, so that "as it was" is not just "as at the start".
    QVERIFY2(link.ApplySettings("19200,n,8,2"), qPrintable(Said(link)));

    QVERIFY(!link.ApplySettings(settings));
    QVERIFY2(Said(link).contains(mention), qPrintable(Said(link)));
    QVERIFY2(Said(link).contains(pty.SlavePath()), qPrintable(Said(link)));

    QVERIFY(link.IsOpen());
    QCOMPARE(Shown(link), QStringLiteral("19200,n,8,2"));
    QCOMPARE(FarEndSpeed(pty), speed_t(B19200));
    QVERIFY(FarEndTwoStopBits(pty));
    QTest::qWait(50); // nothing to wait for: nothing goes on the line, nothing is lost
    QCOMPARE(pty.Received(), QByteArray());
    QCOMPARE(lost.count(), 0);
}

void SerialLinkTest::openFailuresAreExplained_data()
{
    QTest::addColumn<OpenSituation>("situation");
    QTest::addColumn<LinkProblem::Kind>("kind");
    QTest::addColumn<QString>("mention");

    QTest::newRow("absent") << OpenSituation([](const QTemporaryDir &dir, PtyPair &, SerialLink &) {
        return dir.filePath("ttyDisplay");
    }) << LinkProblem::Kind::NotFound
                            << "does not exist";
    QTest::newRow("held by another program")
        << OpenSituation([](const QTemporaryDir &, PtyPair &pty, SerialLink &holder) {
               return holder.OpenPort() ? pty.SlavePath() : QString();
           })
        << LinkProblem::Kind::Busy << "in use by another program";
    // The same device by another name: a lock on the name alone would let both write.
    QTest::newRow("held by another program, reached through a link")
        << OpenSituation([](const QTemporaryDir &dir, PtyPair &pty, SerialLink &holder) {
               const QString link = dir.filePath("ttyDisplay");
               return holder.OpenPort() && QFile::link(pty.SlavePath(), link) ? link : QString();
           })
        << LinkProblem::Kind::Busy << "in use by another program";
    QTest::newRow("not a serial port")
        << OpenSituation([](const QTemporaryDir &dir, PtyPair &, SerialLink &) {
               QFile file(dir.filePath("picture.txt"));
               return file.open(QIODevice::WriteOnly) ? file.fileName() : QString();
           })
        << LinkProblem::Kind::NotSerialPort << "is not a serial port";
    QTest::newRow("no permission")
        << OpenSituation([](const QTemporaryDir &, PtyPair &pty, SerialLink &) {
               return ::chmod(QFile::encodeName(pty.SlavePath()).constData(), 0) == 0
                   ? pty.SlavePath()
                   : QString();
           })
        << LinkProblem::Kind::NoPermission << "\"dialout\" group";
}

void SerialLinkTest::openFailuresAreExplained()
{
    QFETCH(OpenSituation, situation);
    QFETCH(LinkProblem::Kind, kind);
    QFETCH(QString, mention);

    // Root may open any device: the permission case runs again as an ordinary user.
    if (kind == LinkProblem::Kind::NoPermission)
        RUN_AS_NOBODY_WHEN_ROOT();

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    PtyPair pty;
    QVERIFY(pty.IsValid());
    SerialLink holder(pty.SlavePath());
    const QString device = situation(dir, pty, holder);
    QVERIFY(!device.isEmpty());

    SerialLink link(device);
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY(!link.OpenPort());
    QCOMPARE(link.LastProblem().kind, kind);
    QCOMPARE(link.LastProblem().device, device);
    QVERIFY2(Said(link).contains(mention), qPrintable(Said(link)));
    QVERIFY2(Said(link).contains(device), qPrintable(Said(link)));
    QVERIFY(!link.IsOpen());
    QCOMPARE(Shown(link), QStringLiteral("closed"));
    QCOMPARE(link.QueuedBytes(), qint64(0));
    QCOMPARE(lost.count(), 0);
}

void SerialLinkTest::deviceAbsentAtStartUpIsOpenedLater()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString device = dir.filePath("ttyDisplay");
    SerialLink link(device);
    QSignalSpy lost(&link, &SerialLink::Lost);

    QVERIFY(!link.OpenPort());
    QVERIFY2(Said(link).contains("does not exist"), qPrintable(Said(link)));

    // The program runs on with the port closed: ">>" writes nothing and says why.
    QVERIFY(!link.PortWrite("r\r"));
    QVERIFY2(Said(link).contains(device), qPrintable(Said(link)));
    QVERIFY2(Said(link).contains("is not open"), qPrintable(Said(link)));
    QVERIFY2(Said(link).contains("press \"ok\""), qPrintable(Said(link)));
    QCOMPARE(Shown(link), QStringLiteral("closed"));

    // "ok" while the device is still missing.
    QVERIFY(!link.ApplySettings("9600,n,8,1"));
    QVERIFY2(Said(link).contains("does not exist"), qPrintable(Said(link)));

    // The device is plugged in.
    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    QVERIFY(QFile::link(pty.SlavePath(), device));

    // A refused string still opens nothing.
    QVERIFY(!link.ApplySettings("9600,q,8,1"));
    QVERIFY2(Said(link).contains("parity"), qPrintable(Said(link)));
    QVERIFY(!link.IsOpen());

    QVERIFY2(link.ApplySettings("9600,n,8,1"), qPrintable(Said(link)));
    QVERIFY(link.IsOpen());
    QCOMPARE(Shown(link), QStringLiteral("9600,n,8,1"));
    QCOMPARE(FarEndSpeed(pty), speed_t(B9600));

    QVERIFY2(link.PortWrite("r\r"), qPrintable(Said(link)));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received(), QByteArray("r\r"), kWaitMs);
    QCOMPARE(lost.count(), 0);
}

void SerialLinkTest::lossIsReportedOnce_data()
{
    QTest::addColumn<HangUp>("hangUp");
    QTest::addColumn<int>("lostSignals");

    QTest::newRow("during a send") << HangUp([](PtyPair &pty, SerialLink &link) {
        // Far more than the pseudo-terminal holds, and nobody reads the far end: the hang-up
        // comes while the link still has bytes to write.
        const QByteArray chunk(16 * 1024, '1');
        const qint64 total = 64 * chunk.size();
        for (int i = 0; i < 64; ++i)
            if (!link.PortWrite(chunk))
                return false;
        const bool drained = QTest::qWaitFor([&] { return link.QueuedBytes() < total; }, kWaitMs);
        pty.CloseMaster();
        return drained;
    }) << 1;
    QTest::newRow("while idle, found by the settings read-back")
        << HangUp([](PtyPair &pty, SerialLink &link) {
               pty.CloseMaster();
               link.CheckDevice();
               return !link.ShowSettings();
           })
        << 1;
    // The next write reports it itself, so lost() must not report it again.
    QTest::newRow("met by the next write") << HangUp([](PtyPair &pty, SerialLink &link) {
        pty.CloseMaster();
        link.CheckDevice();
        return !link.PortWrite("0101\r");
    }) << 0;
}

void SerialLinkTest::lossIsReportedOnce()
{
    QFETCH(HangUp, hangUp);
    QFETCH(int, lostSignals);

    PtyPair pty;
    QVERIFY(pty.IsValid());
    SerialLink link(pty.SlavePath());
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));

    QVERIFY(hangUp(pty, link));
    if (lostSignals > 0)
        QTRY_COMPARE_WITH_TIMEOUT(lost.count(), 1, kWaitMs);
    QCOMPARE(link.LastProblem().kind, LinkProblem::Kind::Gone);
    const QString message = Said(link);
    QVERIFY2(message.contains(pty.SlavePath()), qPrintable(message));
    QVERIFY2(message.contains("stopped working"), qPrintable(message));
    QVERIFY2(message.contains("press \"ok\""), qPrintable(message));
    QCOMPARE(Said(link), message);

    // An unplugged adapter fails every further attempt: none of that may reach the user. A
    // fixed wait, as nothing is to come.
    QTest::qWait(100);
    QCOMPARE(lost.count(), lostSignals);
    QVERIFY(!link.IsOpen());
    QCOMPARE(Shown(link), QStringLiteral("closed"));
    QCOMPARE(link.QueuedBytes(), qint64(0));

    QVERIFY(!link.PortWrite("r\r"));
    QVERIFY2(Said(link).contains("is not open"), qPrintable(Said(link)));
    QTest::qWait(50); // nothing to wait for: no second report
    QCOMPARE(lost.count(), lostSignals);
}

void SerialLinkTest::engineStopsOnceWhenTheDeviceHangsUp()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    pty.StartReading();
    SerialLink link(pty.SlavePath());
    QVERIFY2(link.OpenPort(), qPrintable(Said(link)));
    LinkHost host(link);
    SendEngine engine(host);
    // As the main window wires it.
    connect(&link, &SerialLink::Lost, &link, [&] { engine.ReportLineFailure(); });

    constexpr int kHangUpRow = 40;
    QVERIFY(RunSend(engine, [&] {
        if (engine.State().ScanY == kHangUpRow && pty.IsValid())
            pty.CloseMaster();
    }));
    QVERIFY(!pty.IsValid());

    QTRY_VERIFY_WITH_TIMEOUT(!host.said.empty(), kWaitMs);
    QTest::qWait(100); // nothing to wait for: a second report would come by now
    QCOMPARE(host.said.size(), std::size_t(1));
    const QString problem = host.said.front();
    QVERIFY2(problem.contains(pty.SlavePath()), qPrintable(problem));
    QVERIFY2(problem.contains("stopped working"), qPrintable(problem));
    // Rows handed to the system may have been thrown away by the hang-up: the message
    // must not claim they arrived.
    const QRegularExpression handedOver(
        QStringLiteral("after (\\d+) rows had been handed to the serial port; the device may have "
                       "received fewer"));
    const QRegularExpressionMatch match = handedOver.match(problem);
    QVERIFY2(match.hasMatch(), qPrintable(problem));
    QVERIFY(match.captured(1).toInt() >= kHangUpRow);
    QVERIFY(!link.IsOpen());
}

QTEST_GUILESS_MAIN(SerialLinkTest)
#include "tst_seriallink.moc"
