// Pictures from standard input, several pictures, animations and texts in turn, and a picture
// or text file followed as it changes: the built program, as a script runs it.
#include "fixtures.h"
#include "headlessdisplay.h"
#include "heldatfirstsay.h"
#include "ptypair.h"
#include "signalprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Fixture;

namespace {

constexpr int kWaitMs = 60000;
constexpr qsizetype kFrameBytes = 2 + 128 * 241;

// A picture with a black square at a place of its own.
QImage Square(int at)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(at * 10 + x, y + at * 5, qRgb(0, 0, 0));
    return image;
}

bool Save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// What the program writes for these arguments to standard output, fed `input`.
QByteArray Output(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(HeadlessDisplay::Program(), arguments + QStringList { "-o", "-", "-q" });
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kWaitMs) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput();
}

} // namespace

class TestSendSequence : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void framesInTurn_data();
    void framesInTurn();
    void loopedAnimationsComeWholeEachRound();
    void intervalIsThePauseBetweenFrames();
    void watchSendsEachChange();
    void textsInTurnOverTheLine_data();
    void textsInTurnOverTheLine();
    void watchedTextFileIsDrawnAgain();
    void textOptionsRefused_data();
    void textOptionsRefused();
    void frameBeyondTheLastNamesThePathAsItIs();
    void watchWaitsForItsFile_data();
    void watchWaitsForItsFile();
    void interruptedAsItSaysItWaits();
    void watchSaysWhatTheFileBecame_data();
    void watchSaysWhatTheFileBecame();
    void eachFrameReachesThePipeWhenSent();

private:
    QTemporaryDir m_dir;
    QString m_first;
    QString m_second;
    QString m_animation;
    QString m_changing; // 9 frames on a screen of 997 x 601, a few dots changed at a time
    QList<QByteArray> m_frames; // each frame of the animation, as its own picture sends it
    QString m_textFile; // "Hello" and "World" on two lines
};

void TestSendSequence::initTestCase()
{
    QVERIFY(QFileInfo(HeadlessDisplay::Program()).isExecutable());
    m_first = m_dir.filePath(QStringLiteral("first.png"));
    m_second = m_dir.filePath(QStringLiteral("second.png"));
    QVERIFY(Save(m_first, Encode(Square(0), "PNG")));
    QVERIFY(Save(m_second, Encode(Square(1), "PNG")));
    const QList<QStringList> masks = { { "#..", "..." }, { ".#.", "..." }, { "..#", "..#" } };
    QList<GifFrame> gif;
    for (const QStringList &mask : masks) {
        gif << GifFromMask(mask);
        QImage still(3, 2, QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                still.setPixel(x, y, mask[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        m_frames << Output({ "send", "-" }, Encode(still, "PNG"));
    }
    m_animation = m_dir.filePath(QStringLiteral("moving.gif"));
    QVERIFY(Save(m_animation, Gif(3, 2, kGifPalette, gif)));
    m_changing = m_dir.filePath(QStringLiteral("changing.gif"));
    QVERIFY(Save(m_changing, ChangingGif(QSize(997, 601))));
    m_textFile = m_dir.filePath(QStringLiteral("status.txt"));
    QVERIFY(Save(m_textFile, "Hello\nWorld\n"));
}

void TestSendSequence::framesInTurn_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray first = Output({ "send", m_first });
    const QByteArray second = Output({ "send", m_second });
    QCOMPARE(first.size(), kFrameBytes);
    QVERIFY(first != second);
    QTest::newRow("standard input")
        << QStringList { "send", "-" } << Encode(Square(0), "PNG") << first;
    QTest::newRow("two pictures") << QStringList { "send", m_first, m_second } << QByteArray()
                                  << first + second;
    QTest::newRow("a file and standard input")
        << QStringList { "send", m_second, "-" } << Encode(Square(0), "PNG") << second + first;
    QTest::newRow("an animation of three frames")
        << QStringList { "send", m_animation } << QByteArray()
        << m_frames[0] + m_frames[1] + m_frames[2];
    QTest::newRow("one frame of it")
        << QStringList { "send", "--frame", "2", m_animation } << QByteArray() << m_frames[1];
    // Later frames placed from the dots they change, as each frame placed alone.
    const QList<QStringList> conversions
        = { { "--fit", "fit", "--convert", "floyd", "--rotate", "90", "--mirror" },
            { "--fit", "fill", "--convert", "threshold" },
            { "--fit", "stretch", "--convert", "atkinson", "--rotate", "270" },
            { "--fit", "fit", "--rotate", "180" } };
    for (const QStringList &conversion : conversions) {
        QByteArray each;
        for (int frame = 1; frame <= 9; ++frame)
            each += Output(QStringList { "send", "--frame", QString::number(frame), m_changing }
                           + conversion);
        QCOMPARE(each.size(), 9 * kFrameBytes);
        QTest::addRow("a changing animation, %s", qPrintable(conversion.join(u' ')))
            << QStringList { "send", m_changing } + conversion << QByteArray() << each;
    }

    const QByteArray up = Output({ "send", "--text", "up" });
    const QByteArray down = Output({ "send", "--text", "down" });
    QCOMPARE(up.size(), kFrameBytes);
    QVERIFY(up != down);
    QTest::newRow("two texts") << QStringList { "send", "--text", "up", "--text", "down" }
                               << QByteArray() << up + down;
    QTest::newRow("three texts, one from standard input, with an interval")
        << QStringList { "send",   "--interval", "0",      "--text", "down",
                         "--text", "-",          "--text", "down" }
        << QByteArray("up\n") << down + up + down;
    QTest::newRow("a text file, as the same text given")
        << QStringList { "send", "--text-file", m_textFile } << QByteArray()
        << Output({ "send", "--text", "Hello\\nWorld" });
}

void TestSendSequence::framesInTurn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const QByteArray sent = Output(arguments, input);
    QCOMPARE(sent.size(), expected.size());
    QVERIFY(sent == expected);
}

// Looped, each round sends every frame of every picture from its first: the first animation's
// first round goes on from the reader that checked its first frame, the rest read theirs again.
void TestSendSequence::loopedAnimationsComeWholeEachRound()
{
    const QStringList options = { "send",  "--interval", "0",         m_changing, m_animation,
                                  "--fit", "fit",        "--convert", "floyd" };
    const QByteArray round = Output(options);
    QCOMPARE(round.size(), 12 * kFrameBytes);
    QProcess process;
    process.start(HeadlessDisplay::Program(), options + QStringList { "--loop", "-o", "-", "-q" });
    QByteArray sent;
    QTRY_VERIFY_WITH_TIMEOUT((sent += process.readAllStandardOutput()).size() >= 2 * round.size(),
                             kWaitMs);
    SignalProcess(process, SIGINT);
    QVERIFY(process.waitForFinished(kWaitMs));
    QVERIFY(sent.left(2 * round.size()) == round + round);
}

// From the last byte of one frame to the start command of the next.
void TestSendSequence::intervalIsThePauseBetweenFrames()
{
    PtyPair pty;
    QElapsedTimer clock;
    qint64 firstEnded = -1;
    qint64 secondBegan = -1;
    pty.StartReading();
    QProcess process;
    process.start(
        HeadlessDisplay::Program(),
        { "send", "--interval", "0.6", m_first, m_second, "--port", pty.SlavePath(), "-q" });
    clock.start();
    // Each look at the line notes when the first frame was whole and the second began.
    const bool ended = QTest::qWaitFor(
        [&] {
            const qsizetype size = pty.Received().size();
            if (firstEnded < 0 && size >= kFrameBytes)
                firstEnded = clock.elapsed();
            if (secondBegan < 0 && size > kFrameBytes)
                secondBegan = clock.elapsed();
            return process.state() == QProcess::NotRunning;
        },
        kWaitMs);
    QVERIFY(ended);
    QCOMPARE(process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 2 * kFrameBytes, kWaitMs);
    QVERIFY(firstEnded >= 0 && secondBegan >= 0);
    // Only the lower bound: a busy machine makes the pause longer, never shorter.
    QVERIFY2(secondBegan - firstEnded >= 550,
             qPrintable(QStringLiteral("%1 ms").arg(secondBegan - firstEnded)));
}

// The watch through a replace by rename, the same dots again, a writer in pieces, a removal
// and a new file, and Ctrl-C.
void TestSendSequence::watchSendsEachChange()
{
    PtyPair pty;
    pty.StartReading();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(Save(path, Encode(Square(0), "PNG")));
    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  { "send", "--watch", path, "--port", pty.SlavePath() });
    const auto framesArrived = [&] { return pty.Received().size() / kFrameBytes; };
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), kFrameBytes, kWaitMs);

    // Written beside it and renamed over it, as scripts do.
    const QString beside = dir.filePath(QStringLiteral(".status.png.new"));
    QVERIFY(Save(beside, Encode(Square(1), "PNG")));
    QVERIFY(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData())
            == 0);
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 2 * kFrameBytes, kWaitMs);
    QVERIFY(pty.Received().mid(kFrameBytes) == Output({ "send", m_second }));

    // Other bytes, the same dots: nothing goes out.
    QImage same = Square(1);
    same.setPixel(59, 39, qRgb(250, 250, 250));
    QVERIFY(Save(path, Encode(same, "PNG")));
    // Nothing to wait for: a frame would have come by now, the watch's quiet time (200 ms) and
    // a send long past.
    QTest::qWait(1000);
    QCOMPARE(framesArrived(), 2);

    // In pieces, with pauses shorter than the watch waits for: one frame, the whole picture.
    const QByteArray third = Encode(Square(2), "PNG");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    for (qsizetype at = 0; at < third.size(); at += third.size() / 4 + 1) {
        QVERIFY(file.write(third.mid(at, third.size() / 4 + 1)) > 0);
        QTest::qWait(100); // the writer's pause, shorter than the watch's quiet time
    }
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 3 * kFrameBytes, kWaitMs);
    QTest::qWait(500); // nothing to wait for: a frame of a piece would come by now
    QCOMPARE(framesArrived(), 3);
    QVERIFY(pty.Received().mid(2 * kFrameBytes) == Output({ "send", "-" }, third));

    // Removed, then made again.
    QVERIFY(QFile::remove(path));
    // Away for longer than the watch's quiet time, so that the program sees it gone; it says
    // nothing then, so there is nothing to wait for.
    QTest::qWait(300);
    QVERIFY(Save(path, Encode(Square(0), "PNG")));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 4 * kFrameBytes, kWaitMs);
    QVERIFY(pty.Received().mid(3 * kFrameBytes) == Output({ "send", m_first }));

    SignalProcess(process, SIGINT);
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 130);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(said.count(QStringLiteral("Sent 128 rows")), 4);
    QVERIFY2(said.contains(QStringLiteral("Interrupted")), qPrintable(said));
}

void TestSendSequence::textsInTurnOverTheLine_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("in a loop") << QStringList { "--loop" };
    QTest::newRow("in a loop, with an interval") << QStringList { "--loop", "--interval", "0.2" };
}

// The texts in their order, then again from the first, until interrupted.
void TestSendSequence::textsInTurnOverTheLine()
{
    QFETCH(QStringList, options);
    PtyPair pty;
    pty.StartReading();
    QProcess process;
    process.start(
        HeadlessDisplay::Program(),
        QStringList { "send", "--text", "up", "--text", "down", "--port", pty.SlavePath(), "-q" }
            + options);
    QTRY_VERIFY_WITH_TIMEOUT(pty.Received().size() >= 3 * kFrameBytes, kWaitMs);
    SignalProcess(process, SIGINT);
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 130);
    const QByteArray up = Output({ "send", "--text", "up" });
    const QByteArray down = Output({ "send", "--text", "down" });
    QVERIFY(pty.Received().left(3 * kFrameBytes) == up + down + up);
}

// The text file drawn again when it is renamed over, not when it is rewritten with the same
// text; a file with no text in it is said once, and the watch goes on.
void TestSendSequence::watchedTextFileIsDrawnAgain()
{
    PtyPair pty;
    pty.StartReading();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.txt"));
    QVERIFY(Save(path, "21:00  12 °C\n"));
    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  { "send", "--watch", "--text-file", path, "--port", pty.SlavePath() });
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), kFrameBytes, kWaitMs);
    QVERIFY(pty.Received() == Output({ "send", "--text", "21:00  12 °C" }));

    const QString beside = dir.filePath(QStringLiteral(".status.txt.new"));
    QVERIFY(Save(beside, "21:01\\n13 °C"));
    QVERIFY(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData())
            == 0);
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 2 * kFrameBytes, kWaitMs);
    QVERIFY(pty.Received().mid(kFrameBytes) == Output({ "send", "--text", "21:01\\n13 °C" }));

    // The same text again, with a line break at its end: nothing goes out.
    QVERIFY(Save(path, "21:01\\n13 °C\n"));
    QTest::qWait(1000);
    QCOMPARE(pty.Received().size(), 2 * kFrameBytes);

    // Emptied while its writer is busy for longer than the watch waits: said once.
    QByteArray said;
    QVERIFY(Save(path, ""));
    QTRY_VERIFY2_WITH_TIMEOUT(
        (said += process.readAllStandardError()).contains("The watch goes on"), said.constData(),
        kWaitMs);
    QVERIFY(Save(path, "22:00"));
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), 3 * kFrameBytes, kWaitMs);
    QVERIFY(pty.Received().mid(2 * kFrameBytes) == Output({ "send", "--text", "22:00" }));

    SignalProcess(process, SIGINT);
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 130);
    said += process.readAllStandardError();
    QCOMPARE(said.count("The watch goes on"), 1);
}

void TestSendSequence::textOptionsRefused_data()
{
    QTest::addColumn<QStringList>("arguments"); // TEXTFILE, PICTURE: files of the fixture
    QTest::addColumn<QString>("mention");
    QTest::newRow("a text file and a text")
        << QStringList { "--text-file", "TEXTFILE", "--text", "up" } << "--text-file or --text";
    QTest::newRow("a text file and a pattern")
        << QStringList { "--text-file", "TEXTFILE", "--pattern", "grid" }
        << "--text-file or --pattern";
    QTest::newRow("a text file and a picture")
        << QStringList { "--text-file", "TEXTFILE", "PICTURE" } << "--text-file sends no picture";
    QTest::newRow("an empty text file")
        << QStringList { "--text-file", "EMPTY" } << "holds no text";
    QTest::newRow("a text file that is not there")
        << QStringList { "--text-file", "/nonexistent/status.txt" }
        << "/nonexistent/status.txt cannot be read";
    QTest::newRow("a text file of NULs")
        << QStringList { "--text-file", "NULS" } << "holds no text";
    QTest::newRow("a text of controls and spaces")
        << QStringList { "--text", "\x01 \x1b\t\u200e" } << "--text is empty";
    QTest::newRow("a FIFO for a text file, not waited on")
        << QStringList { "--text-file", "FIFO" } << "is a folder or a special file";
    QTest::newRow("one frame of texts")
        << QStringList { "--text", "up", "--text", "down", "--frame", "1" }
        << "--frame applies to pictures, not to --text.";
    QTest::newRow("one frame of a text file")
        << QStringList { "--text-file", "TEXTFILE", "--frame", "1" }
        << "--frame applies to pictures, not to --text-file.";
    QTest::newRow("a watched text file in a loop")
        << QStringList { "--text-file", "TEXTFILE", "--watch", "--loop" } << "leave out --loop";
    QTest::newRow("a watched text") << QStringList { "--text", "up", "--watch" }
                                    << "--watch applies to pictures, not to --text.";
    QTest::newRow("a looped pattern") << QStringList { "--pattern", "grid", "--loop" }
                                      << "--loop applies to pictures, not to --pattern.";
}

// A usage error (exit status 1) that names the option; nothing reaches the line.
void TestSendSequence::textOptionsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, mention);
    const QString empty = m_dir.filePath(QStringLiteral("empty.txt"));
    QVERIFY(Save(empty, "\n"));
    arguments.replaceInStrings(QStringLiteral("TEXTFILE"), m_textFile);
    arguments.replaceInStrings(QStringLiteral("EMPTY"), empty);
    arguments.replaceInStrings(QStringLiteral("PICTURE"), m_first);
    const QString nuls = m_dir.filePath(QStringLiteral("nuls.txt"));
    QVERIFY(Save(nuls, QByteArray(5000, '\0')));
    arguments.replaceInStrings(QStringLiteral("NULS"), nuls);
    const QString fifo = m_dir.filePath(QStringLiteral("fifo.txt"));
    QVERIFY(QFileInfo::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    arguments.replaceInStrings(QStringLiteral("FIFO"), fifo);
    PtyPair pty;
    pty.StartReading();
    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  QStringList { "send" } + arguments + QStringList { "--port", pty.SlavePath() });
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 1);
    const QByteArray said = process.readAllStandardError();
    QVERIFY2(QString::fromUtf8(said).contains(mention), said.constData());
    QTest::qWait(50);
    QCOMPARE(pty.Received(), QByteArray());
}

// A path with what looks like a placeholder in it is said as it is, beside the count.
void TestSendSequence::frameBeyondTheLastNamesThePathAsItIs()
{
    const QString path = m_dir.filePath(QStringLiteral("frames %2 of %1.gif"));
    QVERIFY(QFile::exists(path) || QFile::copy(m_animation, path));
    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  QStringList { "send", "--frame", "4", path, "-o", "-" });
    QVERIFY(process.waitForFinished(kWaitMs));
    QVERIFY(process.exitCode() != 0);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    const QString said = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(said.contains(path + QStringLiteral(" has 3 frames: there is no frame 4.")),
             qPrintable(said));
}

void TestSendSequence::watchWaitsForItsFile_data()
{
    QTest::addColumn<QStringList>("watch"); // FILE: a file in a folder not made yet
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("same"); // what sends the same frame
    QTest::newRow("a picture") << QStringList { "FILE" } << Encode(Square(1), "PNG")
                               << QStringList { m_second };
    QTest::newRow("a text file") << QStringList { "--text-file", "FILE" } << QByteArray("21:00\n")
                                 << QStringList { "--text", "21:00" };
}

// --watch on a file not there yet (nor its folder) says once that it waits, then sends the
// file once it is made; without --watch such a file is refused (textOptionsRefused,
// TestCommandLine::wordsForTheCommandLine).
void TestSendSequence::watchWaitsForItsFile()
{
    QFETCH(QStringList, watch);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, same);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run/status"));
    watch.replaceInStrings(QStringLiteral("FILE"), path);
    QProcess process;
    process.start(HeadlessDisplay::Program(), QStringList { "send", "--watch", "-o", "-" } + watch);
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += process.readAllStandardError()).contains("Waiting for"),
                              said.constData(), kWaitMs);
    QCOMPARE(process.state(), QProcess::Running);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("run")));
    QVERIFY(Save(path, content));
    QByteArray sent;
    QTRY_COMPARE_WITH_TIMEOUT((sent += process.readAllStandardOutput()).size(), kFrameBytes,
                              kWaitMs);
    QVERIFY(sent == Output(QStringList { "send" } + same));
    SignalProcess(process, SIGINT);
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 130);
    said += process.readAllStandardError();
    QCOMPARE(said.count("Waiting for"), 1);
}

// Stopped the moment it says it waits (held inside writing that line): it says nothing was
// sent and ends 130, not killed by the signal.
void TestSendSequence::interruptedAsItSaysItWaits()
{
    QTemporaryDir dir;
    HeldAtFirstSay held;
    QVERIFY(held.Start(HeadlessDisplay::Program(),
                       { "send", "--watch", "--text-file", dir.filePath("status"), "-o", "-" },
                       QProcessEnvironment::systemEnvironment().toStringList()));
    QVERIFY(held.SignalAndWait(SIGINT));
    QCOMPARE(held.Signal(), 0);
    QCOMPARE(held.ExitCode(), 130);
    QVERIFY2(held.Said().startsWith("Waiting for")
                 && held.Said().contains("Interrupted while waiting"),
             held.Said().constData());
}

void TestSendSequence::watchSaysWhatTheFileBecame_data()
{
    QTest::addColumn<bool>("text");
    QTest::addColumn<QString>("becomes");
    for (const bool text : { false, true }) {
        const char *what = text ? "text file" : "picture";
        for (const char *becomes : { "FIFO", "folder", "device" })
            QTest::addRow("%s replaced by a %s", what, becomes)
                << text << QString::fromLatin1(becomes);
    }
}

// A watched file replaced by a FIFO, a folder or a device: never opened in a way that waits,
// said in words that name what it is (not "empty"), and Ctrl-C or SIGTERM still ends the
// watch at once.
void TestSendSequence::watchSaysWhatTheFileBecame()
{
    QFETCH(bool, text);
    QFETCH(QString, becomes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status"));
    QVERIFY(Save(path, text ? QByteArray("21:00") : Encode(Square(0), "PNG")));
    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  QStringList { "send", "--watch", "-o", "-" }
                      + (text ? QStringList { "--text-file", path } : QStringList { path }));
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += process.readAllStandardError()).contains("Sent 128 rows"),
                              said.constData(), kWaitMs);

    QVERIFY(QFile::remove(path));
    const QByteArray name = QFile::encodeName(path);
    if (becomes == QLatin1String("FIFO"))
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    else if (becomes == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(path));
    else
        QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
    QTRY_VERIFY2_WITH_TIMEOUT((said += process.readAllStandardError()).contains("watch goes on"),
                              said.constData(), kWaitMs);
    QVERIFY2(said.contains("a folder or a special file") && !said.contains("empty"),
             said.constData());

    SignalProcess(process, SIGTERM);
    // Well within the second a user waits; the margin is for a busy machine.
    QVERIFY2(process.waitForFinished(5000), "the watch did not end on SIGTERM");
    QCOMPARE(process.exitCode(), 130);
}

// Each frame of a watch reaches a pipe whole when it is said to be sent, not with the next.
void TestSendSequence::eachFrameReachesThePipeWhenSent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.txt"));
    QVERIFY(Save(path, "21:00"));
    QProcess process;
    process.start(HeadlessDisplay::Program(),
                  { "send", "--watch", "--text-file", path, "-o", "-" });
    QByteArray sent;
    QByteArray said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += process.readAllStandardError()).contains("Sent 128 rows"),
                              said.constData(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT((sent += process.readAllStandardOutput()).size(), kFrameBytes,
                              kWaitMs);
    QVERIFY(sent == Output({ "send", "--text", "21:00" }));
    QCOMPARE(process.state(), QProcess::Running);
    SignalProcess(process, SIGINT);
    QVERIFY(process.waitForFinished(kWaitMs));
}

QTEST_GUILESS_MAIN(TestSendSequence)
#include "tst_sendsequence.moc"
