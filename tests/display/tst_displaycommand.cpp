// `morvane display --headless` as a user runs it: a sender writes into its pseudo-terminal
// and the test reads what it prints and saves.
#include "headlessdisplay.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every name in the folder, links and hidden files too.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Png(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Dots no compression can shrink much: a PNG of it is far larger than one of a blank frame.
QImage NoisePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, random.bounded(2));
    return picture;
}

QImage BlankPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    picture.fill(0);
    return picture;
}

// Writes random bytes to the device without pause until stop is set or the device goes;
// sent counts what the device took.
void SendNoise(const QString &path, const std::atomic<bool> &stop, std::atomic<qint64> &sent)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    QRandomGenerator random(1);
    QByteArray noise(4096, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    QByteArray pending("r\r");
    while (!stop) {
        if (pending.isEmpty())
            pending = noise;
        const ssize_t n = ::write(fd, pending.constData(), size_t(pending.size()));
        if (n > 0) {
            pending.remove(0, n);
            sent += n;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd wait { fd, POLLOUT, 0 };
            ::poll(&wait, 1, 50);
        } else if (n < 0 && errno != EINTR) {
            break; // the display has gone
        }
    }
    ::close(fd);
}

} // namespace

class TestDisplayCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savedFramesEqualTheStream_data();
    void savedFramesEqualTheStream();
    void showsTheFramesInBraille_data();
    void showsTheFramesInBraille();
    void receivesWhatSendSends_data();
    void receivesWhatSendSends();
    void readsNoFasterThanTheLine();
    void senderThatReopensKeepsWorking();
    void findingsGoToStandardError();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void windowEndsOnSignalWhileNoiseArrives();
    void refusesALinkInUse_data();
    void refusesALinkInUse();
    void savesEachFrameAsANewFile_data();
    void savesEachFrameAsANewFile();
    void stopsSavingWhenItCannotWrite_data();
    void stopsSavingWhenItCannotWrite();
    void refusesBadInvocations_data();
    void refusesBadInvocations();
};

void TestDisplayCommand::initTestCase()
{
    QVERIFY2(QFileInfo(HeadlessDisplay::Program()).isExecutable(),
             "MORVANE_PROGRAM must name the built morvane");
}

void TestDisplayCommand::savedFramesEqualTheStream_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("normal 240x128") << QSize(240, 128) << false;
    QTest::newRow("inverted 240x128") << QSize(240, 128) << true;
    QTest::newRow("normal 17x5") << QSize(17, 5) << false;
    QTest::newRow("inverted 255x241") << QSize(255, 241) << true;
}

// The saved picture has the source's black dots whichever mode the sender used, as long as
// the display shows the same polarity; two frames in a row are both saved.
void TestDisplayCommand::savedFramesEqualTheStream()
{
    QFETCH(QSize, size);
    QFETCH(bool, inverted);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList options { QStringLiteral("--save"), folder.path(), QStringLiteral("--size"),
                          QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) };
    if (inverted)
        options << QStringLiteral("--invert");
    HeadlessDisplay display;
    QVERIFY2(display.Start(options), qPrintable(display.Log()));

    const QImage first = PatternPicture(size.width(), size.height());
    const QImage second = first.mirrored(true, false);
    QVERIFY(SendToDevice(display.DevicePath(),
                         FrameStream(first, inverted) + FrameStream(second, inverted)));
    const QString line = display.WaitForLine(QStringLiteral("frame 2:"), 10000);
    QVERIFY2(!line.isEmpty(), qPrintable(display.Log()));
    QVERIFY2(line.contains(QStringLiteral("complete"))
                 && line.contains(QStringLiteral("findings 0")),
             qPrintable(line));

    const QString one = BlackDotsDiffer(QImage(folder.filePath("frame-0001.png")), first);
    QVERIFY2(one.isEmpty(), qPrintable(one));
    const QString two = BlackDotsDiffer(QImage(folder.filePath("frame-0002.png")), second);
    QVERIFY2(two.isEmpty(), qPrintable(two));
}

void TestDisplayCommand::showsTheFramesInBraille_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("normal 240x128") << QSize(240, 128) << false;
    QTest::newRow("inverted 17x5") << QSize(17, 5) << true;
}

// --show: after each frame's line, the frame in braille and an empty line; a raised dot for
// each dot shown dark.
void TestDisplayCommand::showsTheFramesInBraille()
{
    QFETCH(QSize, size);
    QFETCH(bool, inverted);
    QStringList options { QStringLiteral("--show"), QStringLiteral("--size"),
                          QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) };
    if (inverted)
        options << QStringLiteral("--invert");
    HeadlessDisplay display;
    QVERIFY2(display.Start(options), qPrintable(display.Log()));
    const QImage first = PatternPicture(size.width(), size.height());
    const QImage second = first.mirrored(true, true);
    QVERIFY(SendToDevice(display.DevicePath(),
                         FrameStream(first, inverted) + FrameStream(second, inverted)));
    const int rows = (size.height() + 3) / 4;
    for (const auto &[prefix, picture] : { std::pair(QStringLiteral("frame 1:"), first),
                                           std::pair(QStringLiteral("frame 2:"), second) }) {
        const QStringList lines = display.WaitForLines(prefix, rows + 1, 10000);
        QVERIFY2(!lines.isEmpty(), qPrintable(display.Log()));
        QCOMPARE(lines.last(), QString());
        const QString differs = BlackDotsDiffer(BrailleFrame(lines.mid(1), size), picture);
        QVERIFY2(differs.isEmpty(), qPrintable(differs + QStringLiteral("\n") + display.Log()));
    }
}

void TestDisplayCommand::receivesWhatSendSends_data()
{
    QTest::addColumn<bool>("sendInverted");
    QTest::addColumn<bool>("showInverted");
    QTest::newRow("normal to normal") << false << false;
    QTest::newRow("inverted to inverted") << true << true;
    // The other polarity shows the picture's negative: the display does not guess.
    QTest::newRow("inverted to normal") << true << false;
}

// `morvane send` of a picture reaches the display; the saved frame has the picture's black
// dots when both sides agree on the polarity.
void TestDisplayCommand::receivesWhatSendSends()
{
    QFETCH(bool, sendInverted);
    QFETCH(bool, showInverted);
    QTemporaryDir folder;
    const QImage picture = PatternPicture(240, 128);
    const QString source = folder.filePath(QStringLiteral("source.png"));
    QVERIFY(picture.save(source));
    QStringList options { QStringLiteral("--save"), folder.path() };
    if (showInverted)
        options << QStringLiteral("--invert");
    HeadlessDisplay display;
    QVERIFY2(display.Start(options), qPrintable(display.Log()));

    QProcess send;
    QStringList arguments { QStringLiteral("send"), source, QStringLiteral("--port"),
                            display.DevicePath(), QStringLiteral("--quiet") };
    if (sendInverted)
        arguments << QStringLiteral("--invert");
    send.start(HeadlessDisplay::Program(), arguments);
    QVERIFY(send.waitForFinished(30000));
    QVERIFY2(send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0,
             send.readAllStandardError().constData());
    QVERIFY2(!display.WaitForLine(QStringLiteral("frame 1:"), 10000).isEmpty(),
             qPrintable(display.Log()));

    QImage expected = picture;
    if (sendInverted != showInverted)
        expected.invertPixels();
    const QString differs = BlackDotsDiffer(QImage(folder.filePath("frame-0001.png")), expected);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

// At 115200 baud a line carries 11,520 bytes a second: a full frame cannot arrive sooner
// than the line could carry it, however fast the sender writes.
void TestDisplayCommand::readsNoFasterThanTheLine()
{
    HeadlessDisplay display;
    QVERIFY2(display.Start({ QStringLiteral("--baud"), QStringLiteral("115200") }),
             qPrintable(display.Log()));
    const QByteArray frame = FrameStream(PatternPicture(240, 128), false);
    QCOMPARE(frame.size(), 30850);

    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    std::thread sender([&] { sent = SendToDevice(display.DevicePath(), frame); });
    const QString line = display.WaitForLine(QStringLiteral("frame 1:"), 30000);
    const qint64 elapsed = clock.elapsed();
    sender.join();
    QVERIFY(sent);
    QVERIFY2(!line.isEmpty(), qPrintable(display.Log()));
    const double lineSeconds = 30850.0 / 11520.0;
    QVERIFY2(elapsed >= 0.95 * lineSeconds * 1000,
             qPrintable(QStringLiteral("the frame took %1 ms; the line needs %2 ms")
                            .arg(elapsed)
                            .arg(lineSeconds * 1000, 0, 'f', 0)));
}

// The window's "ok" closes the port and opens it again; the display keeps its end open, so
// the second half of a frame still arrives.
void TestDisplayCommand::senderThatReopensKeepsWorking()
{
    HeadlessDisplay display;
    QVERIFY2(display.Start({ QStringLiteral("--size"), QStringLiteral("40x20") }),
             qPrintable(display.Log()));
    const QByteArray frame = FrameStream(PatternPicture(40, 20), false);
    QVERIFY(SendToDevice(display.DevicePath(), frame.left(300)));
    QVERIFY(SendToDevice(display.DevicePath(), frame.mid(300)));
    const QString line = display.WaitForLine(QStringLiteral("frame 1:"), 10000);
    QVERIFY2(line.contains(QStringLiteral("complete, "))
                 && line.contains(QStringLiteral("findings 0")),
             qPrintable(display.Log()));
}

void TestDisplayCommand::findingsGoToStandardError()
{
    HeadlessDisplay display;
    QVERIFY2(display.Start({ QStringLiteral("--size"), QStringLiteral("4x2") }),
             qPrintable(display.Log()));
    // An LF after the first row's CR, at offset 7; the second row is a dot short.
    QVERIFY(SendToDevice(display.DevicePath(), QByteArray("r\r0101\r\n101\r")));
    const QString line = display.WaitForLine(QStringLiteral("frame 1:"), 10000);
    QVERIFY2(line.contains(QStringLiteral("findings 2")), qPrintable(display.Log()));
    const QByteArray errors = display.Errors();
    QVERIFY2(errors.contains("offset 7, frame 1, row 2: an LF"), errors.constData());
    QVERIFY2(errors.contains("offset 11, frame 1, row 2: the row ends after 3 of 4 dots"),
             errors.constData());

    // An LF after the last row is outside the frame; it is told once the sender pauses.
    QVERIFY(SendToDevice(display.DevicePath(), QByteArray("\n")));
    QTRY_VERIFY_WITH_TIMEOUT(
        display.Errors().contains("offset 12, frame 2: a byte outside a frame"), 10000);
}

void TestDisplayCommand::endsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("staleLink");
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    // A display that was killed leaves its link behind; the next one takes the path over.
    QTest::newRow("SIGTERM, stale link before") << int(SIGTERM) << true;
}

// The link is made to the device and removed again when the display ends, by whichever signal.
void TestDisplayCommand::endsCleanlyOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, staleLink);
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("morvane-display"));
    if (staleLink)
        QVERIFY(QFile::link(QStringLiteral("/dev/pts/9999"), link));
    HeadlessDisplay display;
    QVERIFY2(display.Start({ QStringLiteral("--link"), link }), qPrintable(display.Log()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), display.DevicePath());
    QVERIFY(SendToDevice(link, FrameStream(PatternPicture(240, 128), false)));
    QVERIFY(!display.WaitForLine(QStringLiteral("frame 1:"), 10000).isEmpty());

    QCOMPARE(display.Stop(signalNumber), 0);
    QVERIFY2(!QFileInfo(link).isSymLink(), "the link outlived the display");
}

// However fast garbage comes, the window's event loop keeps up: a signal ends it at once.
void TestDisplayCommand::windowEndsOnSignalWhileNoiseArrives()
{
    HeadlessDisplay display;
    display.ShowWindow();
    QVERIFY2(display.Start({}), qPrintable(display.Log()));
    std::atomic<bool> stop = false;
    std::atomic<qint64> sent = 0;
    std::thread sender([&] { SendNoise(display.DevicePath(), stop, sent); });
    // Several times what the pseudo-terminal holds: the display has read most of it.
    const bool taken = QTest::qWaitFor([&] { return sent > 128 * 1024; }, 20000);
    QElapsedTimer clock;
    clock.start();
    const int status = display.Stop(SIGTERM, 5000);
    const qint64 ended = clock.elapsed();
    stop = true;
    sender.join();
    QVERIFY2(taken, qPrintable(QStringLiteral("the display took only %1 bytes").arg(sent)));
    QVERIFY2(status == 0, qPrintable(QStringLiteral("SIGTERM did not end it (%1 ms)").arg(ended)));
}

void TestDisplayCommand::refusesALinkInUse_data()
{
    QTest::addColumn<bool>("heldByDisplay");
    QTest::newRow("another display's link") << true;
    QTest::newRow("a pseudo-terminal someone holds") << false;
}

// A link to a pseudo-terminal still in use stays as it is; the display it belongs to keeps
// it and removes it when it ends.
void TestDisplayCommand::refusesALinkInUse()
{
    QFETCH(bool, heldByDisplay);
    QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("morvane-display"));
    HeadlessDisplay first;
    int master = -1;
    QString target;
    if (heldByDisplay) {
        QVERIFY2(first.Start({ QStringLiteral("--link"), link }), qPrintable(first.Log()));
        target = first.DevicePath();
    } else {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        target = QString::fromLocal8Bit(::ptsname(master));
        QVERIFY(QFile::link(target, link));
    }

    QProcess second;
    second.start(HeadlessDisplay::Program(),
                 { QStringLiteral("display"), QStringLiteral("--headless"),
                   QStringLiteral("--link"), link });
    const bool ended = second.waitForFinished(10000);
    const QString errors = QString::fromUtf8(second.readAllStandardError());
    if (master >= 0)
        ::close(master);
    QVERIFY2(ended, "the second display took the link over");
    QCOMPARE(second.exitCode(), 2);
    QVERIFY2(errors.contains(link) && errors.contains(QStringLiteral("still in use")),
             qPrintable(errors));
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);

    if (heldByDisplay) {
        QVERIFY(SendToDevice(link, FrameStream(PatternPicture(240, 128), false)));
        QVERIFY2(!first.WaitForLine(QStringLiteral("frame 1:"), 10000).isEmpty(),
                 qPrintable(first.Log()));
        QCOMPARE(first.Stop(SIGTERM), 0);
        QVERIFY2(!QFileInfo(link).isSymLink(), "the link outlived its display");
    }
}

void TestDisplayCommand::savesEachFrameAsANewFile_data()
{
    // In the save folder before the display starts: "name" a file of an earlier run,
    // "name>target" a link (%victim% a file elsewhere, %folder% the save folder).
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("lateLink"); // a link to the victim made once the display runs
    QTest::addColumn<QStringList>("expected"); // where the two frames go
    QTest::newRow("a link where the first frame goes")
        << QStringList { "frame-0001.png>%victim%" } << QString()
        << QStringList { "frame-0002.png", "frame-0003.png" };
    QTest::newRow("a link to nothing")
        << QStringList { "frame-0001.png>%folder%/made-through-the-link" } << QString()
        << QStringList { "frame-0002.png", "frame-0003.png" };
    QTest::newRow("frames of an earlier run")
        << QStringList { "frame-0001.png", "frame-0007.png", "notes.txt" } << QString()
        << QStringList { "frame-0008.png", "frame-0009.png" };
    QTest::newRow("a link made while it runs")
        << QStringList {} << QStringLiteral("frame-0001.png")
        << QStringList { "frame-0002.png", "frame-0003.png" };
}

// Each frame is a file of its own: nothing is written through a link or over a file.
void TestDisplayCommand::savesEachFrameAsANewFile()
{
    QFETCH(QStringList, before);
    QFETCH(QString, lateLink);
    QFETCH(QStringList, expected);
    QTemporaryDir outside;
    QTemporaryDir folder;
    const QString victim = outside.filePath(QStringLiteral("victim"));
    const QByteArray victimText = "someone's file\n";
    const QByteArray earlierText = "an earlier run's frame\n";
    QVERIFY(WriteFile(victim, victimText));
    const auto make = [&](const QString &entry) {
        const QString path = folder.filePath(entry.section(QLatin1Char('>'), 0, 0));
        QString target = entry.section(QLatin1Char('>'), 1);
        if (target.isEmpty())
            return WriteFile(path, earlierText);
        target.replace(QStringLiteral("%victim%"), victim)
            .replace(QStringLiteral("%folder%"), folder.path());
        return QFile::link(target, path);
    };
    for (const QString &entry : before)
        QVERIFY(make(entry));

    HeadlessDisplay display;
    QVERIFY2(display.Start({ QStringLiteral("--save"), folder.path(), QStringLiteral("--size"),
                             QStringLiteral("40x20") }),
             qPrintable(display.Log()));
    if (!lateLink.isEmpty())
        QVERIFY(make(lateLink + QStringLiteral(">%victim%")));
    const QImage first = PatternPicture(40, 20);
    const QImage second = first.mirrored(true, false);
    QVERIFY(
        SendToDevice(display.DevicePath(), FrameStream(first, false) + FrameStream(second, false)));
    QVERIFY2(!display.WaitForLine(QStringLiteral("frame 2:"), 10000).isEmpty(),
             qPrintable(display.Log()));

    QCOMPARE(ReadFile(victim), victimText);
    QStringList names = expected;
    for (const QString &entry : before + QStringList { lateLink }) {
        const QString name = entry.section(QLatin1Char('>'), 0, 0);
        if (name.isEmpty())
            continue;
        names << name;
        const QFileInfo info(folder.filePath(name));
        if (entry.contains(QLatin1Char('>')) || name == lateLink)
            QVERIFY2(info.isSymLink(), qPrintable(name));
        else
            QCOMPARE(ReadFile(info.filePath()), earlierText);
    }
    names.sort();
    QCOMPARE(Entries(folder.path()), names);
    const QString one = BlackDotsDiffer(QImage(folder.filePath(expected[0])), first);
    QVERIFY2(one.isEmpty(), qPrintable(one));
    const QString two = BlackDotsDiffer(QImage(folder.filePath(expected[1])), second);
    QVERIFY2(two.isEmpty(), qPrintable(two));
}

void TestDisplayCommand::stopsSavingWhenItCannotWrite_data()
{
    QTest::addColumn<bool>("roomForBlank"); // else no room for a byte
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("failed");
    QTest::newRow("no room at all") << false << QStringList {} << "frame-0001.png";
    QTest::newRow("room for a blank frame only")
        << true << QStringList { "frame-0001.png" } << "frame-0002.png";
}

// A file size limit stands in for a full disk: the frame that does not fit is not left
// behind cut short, it is told once, no frame is saved after it, and the display ends with 2.
void TestDisplayCommand::stopsSavingWhenItCannotWrite()
{
    QFETCH(bool, roomForBlank);
    QFETCH(QStringList, saved);
    QFETCH(QString, failed);
    const QImage blank = BlankPicture(240, 128);
    const QImage noise = NoisePicture(240, 128);
    const qsizetype blankSize = Png(blank).size();
    const qsizetype noiseSize = Png(noise).size();
    QVERIFY2(noiseSize > 2 * blankSize,
             "the frames must differ in size for the limit to fall between");
    const rlim_t limit = roomForBlank ? rlim_t(blankSize + noiseSize) / 2 : 0;

    QTemporaryDir folder;
    HeadlessDisplay display;
    display.Process().setChildProcessModifier([limit] {
        // Over the limit a write fails with EFBIG, as on a full disk with ENOSPC, instead of
        // the signal ending the program.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize { limit, limit };
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
    });
    QVERIFY2(display.Start({ QStringLiteral("--save"), folder.path() }), qPrintable(display.Log()));
    QVERIFY(SendToDevice(display.DevicePath(),
                         FrameStream(blank, false) + FrameStream(noise, false)
                             + FrameStream(blank, false)));
    QVERIFY2(!display.WaitForLine(QStringLiteral("frame 3:"), 10000).isEmpty(),
             qPrintable(display.Log()));
    QCOMPARE(display.Stop(SIGTERM), 2);

    const QString errors = QString::fromUtf8(display.Errors());
    QCOMPARE(errors.count(QStringLiteral("Could not save")), 1);
    QVERIFY2(errors.contains(folder.filePath(failed) + QStringLiteral(": File too large")),
             qPrintable(errors));
    QCOMPARE(Entries(folder.path()), saved);
    for (const QString &name : saved) {
        const QString differs = BlackDotsDiffer(QImage(folder.filePath(name)), blank);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
}

void TestDisplayCommand::refusesBadInvocations_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("size out of range")
        << QStringList { "--size", "256x128" } << 1 << "--size takes WxH";
    QTest::newRow("size not WxH") << QStringList { "--size", "240" } << 1 << "--size takes WxH";
    QTest::newRow("baud not a number") << QStringList { "--baud", "fast" } << 1 << "--baud takes";
    QTest::newRow("baud zero") << QStringList { "--baud", "0" } << 1 << "--baud takes";
    QTest::newRow("unknown option") << QStringList { "--colour" } << 1 << "Unknown option 'colour'";
    QTest::newRow("stray argument") << QStringList { "picture.png" } << 1 << "Unexpected argument";
    QTest::newRow("link onto a file")
        << QStringList { "--link", "%file%" } << 2 << "something else is there";
    QTest::newRow("link onto someone's link")
        << QStringList { "--link", "%link%" } << 2 << "something else is there";
}

void TestDisplayCommand::refusesBadInvocations()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("taken")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString link = folder.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(file.fileName(), link));
    options.replaceInStrings(QStringLiteral("%file%"), file.fileName());
    options.replaceInStrings(QStringLiteral("%link%"), link);

    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  QStringList { QStringLiteral("display"), QStringLiteral("--headless") }
                      + options);
    QVERIFY(process.waitForFinished(10000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    // A wrong invocation points to the help rather than burying the problem in it.
    if (status == 1)
        QVERIFY2(errors.endsWith(QStringLiteral("\nTry 'morvane display --help'.\n")),
                 qPrintable(errors));
    QVERIFY2(process.readAllStandardOutput().isEmpty(), "nothing on standard output");
    QVERIFY(file.exists() && !QFileInfo(file.fileName()).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), file.fileName());
}

QTEST_GUILESS_MAIN(TestDisplayCommand)
#include "tst_displaycommand.moc"
