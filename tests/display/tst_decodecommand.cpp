// `morvane decode` as a script runs it: no window system, a stream in, pictures out.
#include "headlessdisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/resource.h>

namespace {

struct Run
{
    int status = -1;
    QString errors;
};

// The program with no display and no Qt platform in its environment, input on stdin.
// inChild runs in the child before the program starts (to set a limit, say).
Run Decode(const QStringList &arguments, const QByteArray &input = {},
           const std::function<void()> &inChild = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    if (inChild)
        process.setChildProcessModifier(inChild);
    process.start(HeadlessDisplay::Program(), QStringList { QStringLiteral("decode") } + arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardError()) };
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVANE_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(MORVANE_ASAN)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// A limit the child sets on itself before the program starts.
void Limit(int resource, rlim_t value)
{
    const rlimit limit { value, value };
    setrlimit(resource, &limit);
}

} // namespace

class TestDecodeCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void writesTheFramesBlackDots_data();
    void writesTheFramesBlackDots();
    void showsTheFramesInBraille_data();
    void showsTheFramesInBraille();
    void reportsFindingsWithOffsets_data();
    void reportsFindingsWithOffsets();
    void refusesBadInvocations_data();
    void refusesBadInvocations();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void memoryStaysFlatOverManyFrames();

private:
    QTemporaryDir m_folder;
};

void TestDecodeCommand::initTestCase()
{
    QVERIFY2(QFileInfo(HeadlessDisplay::Program()).isExecutable(),
             "MORVANE_PROGRAM must name the built morvane");
    QVERIFY(m_folder.isValid());
}

void TestDecodeCommand::writesTheFramesBlackDots_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("fromFile");
    QTest::newRow("normal, one frame, stdin") << QSize(240, 128) << false << 1 << false;
    QTest::newRow("inverted, one frame, file") << QSize(240, 128) << true << 1 << true;
    QTest::newRow("normal 31x9, three frames") << QSize(31, 9) << false << 3 << true;
    QTest::newRow("inverted 255x241, two frames") << QSize(255, 241) << true << 2 << false;
}

void TestDecodeCommand::writesTheFramesBlackDots()
{
    QFETCH(QSize, size);
    QFETCH(bool, inverted);
    QFETCH(int, frames);
    QFETCH(bool, fromFile);
    QTemporaryDir folder;
    QList<QImage> pictures;
    QByteArray stream;
    for (int i = 0; i < frames; ++i) {
        pictures << PatternPicture(size.width(), size.height()).mirrored(i % 2, i / 2);
        stream += FrameStream(pictures.last(), inverted);
    }
    const QString out = folder.filePath(QStringLiteral("out.png"));
    QStringList arguments { QStringLiteral("-o"), out, QStringLiteral("--size"),
                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) };
    if (inverted)
        arguments << QStringLiteral("--invert");
    if (fromFile) {
        QFile file(folder.filePath(QStringLiteral("stream.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(stream) == stream.size());
        file.close();
        arguments << file.fileName();
    }

    const Run run = Decode(arguments, fromFile ? QByteArray() : stream);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.errors));
    for (int i = 0; i < frames; ++i) {
        const QString name
            = frames == 1 ? out : folder.filePath(QStringLiteral("out-%1.png").arg(i + 1));
        const QString differs = BlackDotsDiffer(QImage(name), pictures[i]);
        QVERIFY2(differs.isEmpty(), qPrintable(name + QStringLiteral(": ") + differs));
    }
    QCOMPARE(QFileInfo::exists(out), frames == 1);
}

void TestDecodeCommand::showsTheFramesInBraille_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("picture"); // -o as well
    QTest::newRow("normal, two frames, shown only") << QSize(240, 128) << false << 2 << false;
    QTest::newRow("inverted 37x9, shown and written") << QSize(37, 9) << true << 1 << true;
}

// --show: each frame on standard error in braille, an empty line after it, its raised dots
// the frame's black ones; with -o the pictures are written as well.
void TestDecodeCommand::showsTheFramesInBraille()
{
    QFETCH(QSize, size);
    QFETCH(bool, inverted);
    QFETCH(int, frames);
    QFETCH(bool, picture);
    QTemporaryDir folder;
    QList<QImage> pictures;
    QByteArray stream;
    for (int i = 0; i < frames; ++i) {
        pictures << PatternPicture(size.width(), size.height()).mirrored(i % 2, false);
        stream += FrameStream(pictures.last(), inverted);
    }
    QStringList arguments { QStringLiteral("--show"), QStringLiteral("--size"),
                            QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) };
    if (inverted)
        arguments << QStringLiteral("--invert");
    const QString out = folder.filePath(QStringLiteral("out.png"));
    if (picture)
        arguments << QStringLiteral("-o") << out;

    const Run run = Decode(arguments, stream);
    QCOMPARE(run.status, 0);
    QStringList lines = run.errors.split(u'\n');
    const int rows = (size.height() + 3) / 4;
    QCOMPARE(lines.size(), frames * (rows + 1) + 1);
    for (int i = 0; i < frames; ++i) {
        const QStringList block = lines.mid(i * (rows + 1), rows + 1);
        QCOMPARE(block.last(), QString());
        const QImage shown = BrailleFrame(block, size);
        QVERIFY2(!shown.isNull(), qPrintable(block.join(u'\n')));
        const QString differs = BlackDotsDiffer(shown, pictures[i]);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }
    QCOMPARE(QFileInfo::exists(out), picture);
    if (picture)
        QVERIFY(BlackDotsDiffer(QImage(out), pictures[0]).isEmpty());
}

void TestDecodeCommand::reportsFindingsWithOffsets_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("garbage first")
        << QByteArray("AT\r\nr\r0101\r1010\r")
        << QStringList { "offset 0, frame 1: 4 bytes outside a frame, before a start command" }
        << QStringList { "out.png" };
    QTest::newRow("long and short rows")
        << QByteArray("r\r010101\r10\r")
        << QStringList { "offset 6, frame 1, row 1: the row is longer than the width of 4 dots",
                         "offset 11, frame 1, row 2: the row ends after 2 of 4 dots" }
        << QStringList { "out.png" };
    QTest::newRow("foreign byte and LF")
        << QByteArray("r\r01 01\r\n1010\r")
        << QStringList { "offset 4, frame 1, row 1: ' ' (0x20) is not a dot",
                         "offset 8, frame 1, row 2: an LF" }
        << QStringList { "out.png" };
    QTest::newRow("new start cuts a frame")
        << QByteArray("r\r0101\r10r\r0101\r1010\r")
        << QStringList { "offset 9, frame 1, row 2: a start command before the frame's last row" }
        << QStringList { "out-1.png", "out-2.png" };
    QTest::newRow("stream ends early")
        << QByteArray("r\r0101\r")
        << QStringList { "offset 7, frame 1, row 2: the stream ends before the frame's last row" }
        << QStringList { "out.png" };
    QTest::newRow("no start command")
        << QByteArray("0101\r1010\r")
        << QStringList { "offset 0, frame 1: 10 bytes outside a frame",
                         "holds no start command, so no frame; no picture written" }
        << QStringList {};
}

// Exit 5, each finding on its own line with its offset, and the pictures still written.
void TestDecodeCommand::reportsFindingsWithOffsets()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, pictures);
    QTemporaryDir folder;
    const Run run = Decode({ QStringLiteral("--size"), QStringLiteral("4x2"), QStringLiteral("-o"),
                             folder.filePath(QStringLiteral("out.png")) },
                           stream);
    QCOMPARE(run.status, 5);
    for (const QString &line : lines)
        QVERIFY2(run.errors.contains(line), qPrintable(run.errors));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), pictures);
}

void TestDecodeCommand::refusesBadInvocations_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no output") << QStringList { "stream.bin" } << 1 << "-o OUT.png";
    QTest::newRow("size too tall")
        << QStringList { "-o", "x.png", "--size", "240x242" } << 1 << "--size takes";
    QTest::newRow("size with a fraction")
        << QStringList { "-o", "x.png", "--size", "24.5x10" } << 1 << "--size takes";
    QTest::newRow("unknown option")
        << QStringList { "-o", "x.png", "--port", "/dev/ttyS0" } << 1 << "Unknown option 'port'";
    QTest::newRow("two streams") << QStringList { "-o", "x.png", "a.bin", "b.bin" } << 1
                                 << "Only one stream";
    QTest::newRow("missing stream")
        << QStringList { "-o", "x.png", "%dir%/none.bin" } << 2 << "Could not read";
    QTest::newRow("stream is a folder")
        << QStringList { "-o", "x.png", "%dir%" } << 2 << "Could not read";
    QTest::newRow("output folder missing")
        << QStringList { "-o", "%dir%/no/x.png", "-" } << 2 << "Could not write";
}

void TestDecodeCommand::refusesBadInvocations()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    arguments.replaceInStrings(QStringLiteral("%dir%"), m_folder.path());
    const Run run = Decode(arguments, QByteArray("r\r") + QByteArray(241 * 128, '1'));
    QCOMPARE(run.status, status);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // A wrong invocation points to the help rather than burying the problem in it.
    QCOMPARE(run.errors.endsWith(QStringLiteral("\nTry 'morvane decode --help'.\n")), status == 1);
}

void TestDecodeCommand::failedWritesAreReported_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<rlim_t>("fileSizeLimit"); // RLIM_INFINITY: none
    QTest::addColumn<QString>("reason");
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        QTest::newRow("device that is always full")
            << "/dev/full" << rlim_t(RLIM_INFINITY) << "No space left on device";
    // A disk that fills up during the write: a picture is some hundred bytes.
    QTest::newRow("file that cannot grow past 64 bytes")
        << "%dir%/out.png" << rlim_t(64) << "File too large";
}

// Exit 2, the file and the reason named, and no file left that looks like a picture.
void TestDecodeCommand::failedWritesAreReported()
{
    QFETCH(QString, output);
    QFETCH(rlim_t, fileSizeLimit);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    output.replace(QStringLiteral("%dir%"), folder.path());
    const Run run = Decode({ QStringLiteral("-o"), output },
                           FrameStream(PatternPicture(240, 128), false), [fileSizeLimit] {
                               // A write past the limit fails with EFBIG instead of a signal.
                               std::signal(SIGXFSZ, SIG_IGN);
                               Limit(RLIMIT_FSIZE, fileSizeLimit);
                           });
    QCOMPARE(run.status, 2);
    QVERIFY2(run.errors.contains(QStringLiteral("Could not write ") + output),
             qPrintable(run.errors));
    QVERIFY2(run.errors.contains(reason), qPrintable(run.errors));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Every start command begins a frame of the largest size, cut short by the next one. The
// program writes each as it ends and keeps none, so a limit below what the frames alone add
// up to (4,000 x 61,455 dots: 246 MB) is no trouble.
void TestDecodeCommand::memoryStaysFlatOverManyFrames()
{
    if (kAddressSanitizer)
        QSKIP("AddressSanitizer reserves far more address space than the limit");
    constexpr int kFrames = 4000;
    // What the program needs with no stream at all, with room to spare: its libraries
    // mapped, its heap, its stack.
    constexpr rlim_t kAddressSpace = rlim_t(192) << 20;
    // Many small files: a folder in memory where there is one, so the disk does not set the pace.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
        ? QStringLiteral("/dev/shm/tst_decodecommand-XXXXXX")
        : QString();
    QTemporaryDir folder(base);
    QVERIFY(folder.isValid());
    const Run run
        = Decode({ QStringLiteral("--size"), QStringLiteral("255x241"), QStringLiteral("-o"),
                   folder.filePath(QStringLiteral("f.png")) },
                 QByteArray("r\r").repeated(kFrames), [] { Limit(RLIMIT_AS, kAddressSpace); });
    QCOMPARE(run.status, 5); // each frame cut short by the next start command
    QVERIFY2(run.errors.contains(QStringLiteral("%1 frames").arg(kFrames)),
             qPrintable(run.errors.right(2000)));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), kFrames);
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("f-%1.png").arg(kFrames))));
}

QTEST_GUILESS_MAIN(TestDecodeCommand)
#include "tst_decodecommand.moc"
