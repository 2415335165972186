// `morvane display --headless` as a user runs it: a sender writes into its pseudo-terminal
// and the test reads what it prints and saves.
#include "headlessdisplay.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

class TestDisplayCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void savedFramesEqualTheStream_data();
    void savedFramesEqualTheStream();
    void receivesWhatSendSends_data();
    void receivesWhatSendSends();
    void readsNoFasterThanTheLine();
    void senderThatReopensKeepsWorking();
    void findingsGoToStandardError();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void refusesBadInvocations_data();
    void refusesBadInvocations();
};

void TestDisplayCommand::initTestCase()
{
    QVERIFY2(QFileInfo(HeadlessDisplay::program()).isExecutable(),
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
    QVERIFY2(display.start(options), qPrintable(display.log()));

    const QImage first = PatternPicture(size.width(), size.height());
    const QImage second = first.mirrored(true, false);
    QVERIFY(SendToDevice(display.devicePath(),
                         FrameStream(first, inverted) + FrameStream(second, inverted)));
    const QString line = display.waitForLine(QStringLiteral("frame 2:"), 10000);
    QVERIFY2(!line.isEmpty(), qPrintable(display.log()));
    QVERIFY2(line.contains(QStringLiteral("complete"))
                 && line.contains(QStringLiteral("findings 0")),
             qPrintable(line));

    const QString one = BlackDotsDiffer(QImage(folder.filePath("frame-0001.png")), first);
    QVERIFY2(one.isEmpty(), qPrintable(one));
    const QString two = BlackDotsDiffer(QImage(folder.filePath("frame-0002.png")), second);
    QVERIFY2(two.isEmpty(), qPrintable(two));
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
    QVERIFY2(display.start(options), qPrintable(display.log()));

    QProcess send;
    QStringList arguments { QStringLiteral("send"), source, QStringLiteral("--port"),
                            display.devicePath(), QStringLiteral("--quiet") };
    if (sendInverted)
        arguments << QStringLiteral("--invert");
    send.start(HeadlessDisplay::program(), arguments);
    QVERIFY(send.waitForFinished(30000));
    QVERIFY2(send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0,
             send.readAllStandardError().constData());
    QVERIFY2(!display.waitForLine(QStringLiteral("frame 1:"), 10000).isEmpty(),
             qPrintable(display.log()));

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
    QVERIFY2(display.start({ QStringLiteral("--baud"), QStringLiteral("115200") }),
             qPrintable(display.log()));
    const QByteArray frame = FrameStream(PatternPicture(240, 128), false);
    QCOMPARE(frame.size(), 30850);

    QElapsedTimer clock;
    clock.start();
    bool sent = false;
    std::thread sender([&] { sent = SendToDevice(display.devicePath(), frame); });
    const QString line = display.waitForLine(QStringLiteral("frame 1:"), 30000);
    const qint64 elapsed = clock.elapsed();
    sender.join();
    QVERIFY(sent);
    QVERIFY2(!line.isEmpty(), qPrintable(display.log()));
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
    QVERIFY2(display.start({ QStringLiteral("--size"), QStringLiteral("40x20") }),
             qPrintable(display.log()));
    const QByteArray frame = FrameStream(PatternPicture(40, 20), false);
    QVERIFY(SendToDevice(display.devicePath(), frame.left(300)));
    QVERIFY(SendToDevice(display.devicePath(), frame.mid(300)));
    const QString line = display.waitForLine(QStringLiteral("frame 1:"), 10000);
    QVERIFY2(line.contains(QStringLiteral("complete, "))
                 && line.contains(QStringLiteral("findings 0")),
             qPrintable(display.log()));
}

void TestDisplayCommand::findingsGoToStandardError()
{
    HeadlessDisplay display;
    QVERIFY2(display.start({ QStringLiteral("--size"), QStringLiteral("4x2") }),
             qPrintable(display.log()));
    // An LF after the first row's CR, at offset 7; the second row is a dot short.
    QVERIFY(SendToDevice(display.devicePath(), QByteArray("r\r0101\r\n101\r")));
    const QString line = display.waitForLine(QStringLiteral("frame 1:"), 10000);
    QVERIFY2(line.contains(QStringLiteral("findings 2")), qPrintable(display.log()));
    const QByteArray errors = display.errors();
    QVERIFY2(errors.contains("offset 7, frame 1, row 2: an LF"), errors.constData());
    QVERIFY2(errors.contains("offset 11, frame 1, row 2: the row ends after 3 of 4 dots"),
             errors.constData());

    // An LF after the last row is outside the frame; it is told once the sender pauses.
    QVERIFY(SendToDevice(display.devicePath(), QByteArray("\n")));
    QTRY_VERIFY_WITH_TIMEOUT(
        display.errors().contains("offset 12, frame 2: a byte outside a frame"), 10000);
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
    QVERIFY2(display.start({ QStringLiteral("--link"), link }), qPrintable(display.log()));
    QCOMPARE(QFileInfo(link).symLinkTarget(), display.devicePath());
    QVERIFY(SendToDevice(link, FrameStream(PatternPicture(240, 128), false)));
    QVERIFY(!display.waitForLine(QStringLiteral("frame 1:"), 10000).isEmpty());

    QCOMPARE(display.stop(signalNumber), 0);
    QVERIFY2(!QFileInfo(link).isSymLink(), "the link outlived the display");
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
    process.start(HeadlessDisplay::program(),
                  QStringList { QStringLiteral("display"), QStringLiteral("--headless") }
                      + options);
    QVERIFY(process.waitForFinished(10000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(errors.contains(message), qPrintable(errors));
    if (status == 1)
        QVERIFY2(errors.contains(QStringLiteral("Usage:")), qPrintable(errors));
    QVERIFY2(process.readAllStandardOutput().isEmpty(), "nothing on standard output");
    QVERIFY(file.exists() && !QFileInfo(file.fileName()).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), file.fileName());
}

QTEST_GUILESS_MAIN(TestDisplayCommand)
#include "tst_displaycommand.moc"
