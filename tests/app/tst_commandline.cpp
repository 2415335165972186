// The command line as a script runs it: the built program, no display, no platform plugin.
#include "content/pattern.h"
#include "content/textframe.h"
#include "headlessdisplay.h"
#include "ptypair.h"
#include "runtoend.h"
#include "signalprocess.h"
#include "ui/form1.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/mount.h>

// A test table can only hold types the meta-object system knows. Without this, addColumn() and
// QFETCH of the std::function column in contentEqualsTheWindow would not compile.
Q_DECLARE_METATYPE(std::function<void(Form1 &)>)

namespace {

// An upper bound, not a delay: the polling waits return as soon as their condition holds, so the
// minute is spent only by a test that is about to fail.
constexpr int kWaitMs = 60000;

QString Program()
{
    return HeadlessDisplay::Program();
}

// No X server, no Wayland, and a platform that does not exist: a command that started the
// window system would fail here.
QProcessEnvironment Headless()
{
    // Starts from the test's own environment, so that whatever else the program needs from it,
    // such as PATH, is passed on unchanged.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    return env;
}

using Run = ProgramRun;

// Runs the program to its end under Headless() and gives its exit status, standard output and
// standard error apart. The input is what the program reads on standard input, empty unless a test
// gives some.
Run RunProgram(const QStringList &arguments, const QByteArray &input = {})
{
    return RunToEnd(Program(), arguments, input, Headless(), kWaitMs);
}

// Black squares, near-black squares that are not black, white elsewhere; 200 x 100, so a
// 240 x 128 frame also reads the panel's background.
QImage Fixture()
{
    QImage picture(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Cells of 8 x 5 pixels in diagonal bands: the cell at x = 0, y = 0 gives 0 (black), x
            // = 8 gives 1 (near-black), x = 16 gives 2 (white), and y = 5 shifts the row by one.
            // Of the 25 x 20 = 500 cells 167 are black, 167 near-black and 166 white;
            // nothingDarkIsSaid() relies on the first two being equal.
            const int square = (x / 8 + y / 5) % 3;
            picture.setPixelColor(x, y,
                                  square == 0       ? Qt::black
                                      : square == 1 ? QColor(1, 1, 1)
                                                    : Qt::white);
        }
    return picture;
}

// The fixture's black dots in a frame of the given size, white elsewhere: what a display shows.
QImage BlackDots(QSize frame)
{
    // Only pure black counts, so the near-black cells, QColor(1, 1, 1), come out white, as the
    // program sends them when it converts nothing. A frame smaller than the fixture crops it; in a
    // larger one the columns from 200 and the rows from 100 stay white.
    const QImage fixture = Fixture();
    QImage dots(frame, QImage::Format_RGB32);
    dots.fill(Qt::white);
    for (int y = 0; y < std::min(frame.height(), fixture.height()); ++y)
        for (int x = 0; x < std::min(frame.width(), fixture.width()); ++x)
            if (fixture.pixelColor(x, y) == QColor(Qt::black))
                dots.setPixelColor(x, y, Qt::black);
    return dots;
}

// Greys and colours, nothing pure black: what a photo or an anti-aliased drawing is as drawn.
QImage GreysWithoutBlack()
{
    QImage picture(240, 128, QImage::Format_RGB32);
    // Red runs from 1 to 240, green from 20 to 147 and blue stays 90, so no channel reaches 0 or
    // passes 255. A frame sent without conversion therefore has no black dot at all.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(1 + x, 20 + y, 90));
    return picture;
}

// A frame of `frame` dots as the display shows it: `dots` at the top left, white elsewhere.
QImage InFrame(const QImage &dots, QSize frame)
{
    QImage shown(frame, QImage::Format_RGB32);
    shown.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is returned. Dots beyond the frame are clipped.
    QPainter(&shown).drawImage(0, 0, dots);
    return shown;
}

// The window's send of a picture, byte for byte as its port receives it. `source`, when
// given, puts something in the source panel instead of loading the picture.
QByteArray WindowSends(const QString &picturePath, int width, int height, bool inverted,
                       const std::function<void(Form1 &)> &source = {})
{
    PtyPair pty;
    pty.StartReading();
    // The picture is copied under one fixed name, whatever it was called, because the form is
    // given this folder and the `source` functions load "fixture.png" from it.
    QTemporaryDir folder;
    QFile::copy(picturePath, folder.filePath(QStringLiteral("fixture.png")));
    Form1 form(pty.SlavePath(), folder.path());
    // Messages of the form go to the test's log, where they help to explain a frame that did not
    // come.
    form.SetMessageHook([](const QString &message) { qWarning() << message; });
    form.Initialise();
    // Text2 takes the frame's width and Text3 its height; a click on Option2 selects the inverted
    // mode. The widgets are found by object name, so a renamed one gives a null pointer here.
    form.findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QString::number(width));
    form.findChild<QLineEdit *>(QStringLiteral("Text3"))->setText(QString::number(height));
    if (inverted)
        QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("Option2")), Qt::LeftButton);
    if (source)
        source(form);
    else
        form.LoadSourcePicture(QStringLiteral("fixture.png"));
    // A wait that runs out leaves the bytes short, which the caller's comparison shows.
    if (!QTest::qWaitFor([&] { return !form.Loading(); }, kWaitMs))
        return pty.Received();
    // The click on Label3 starts the send. It comes after Loading() has turned false, so that the
    // frame is taken from the loaded picture and not from what the panel held before.
    QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("Label3")), Qt::LeftButton);
    // Each row is its dots and a CR, and two more bytes belong to the frame: 240 x 128 gives 2 +
    // 128 * 241 = 30850 bytes, 37 x 11 gives 2 + 11 * 38 = 420.
    const qsizetype expected = 2 + qsizetype(height) * (width + 1);
    if (!QTest::qWaitFor([&] { return pty.Received().size() >= expected; }, kWaitMs))
        return pty.Received();
    QTest::qWait(20); // nothing to wait for: bytes after the frame would come by now and show
    return pty.Received();
}

// A tmpfs of the given size over a folder, for as long as this lives; only root may mount.
struct SmallDisk
{
    SmallDisk(const QString &folder, int bytes)
        : path(QFile::encodeName(folder))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        // A mount that fails is only recorded: the caller reads `mounted` and skips its test,
        // since without root this is no fault of the program.
        mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        // Detached rather than plainly unmounted, so that a file still open there does not keep
        // the mount on the folder. Nothing is unmounted when the mount had failed.
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    // Not copyable: a copy's destructor would unmount the folder while the first object still
    // counts on it.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    QByteArray path;
    bool mounted = false;
};

} // namespace

// Runs the built program as a child process and judges it by its exit status, its two output
// streams and the bytes that reach a pseudo-terminal. Where the window does the same job, the
// window's bytes are the reference. Qt Test calls each `_data` slot first and then the slot of the
// same name once for each row; initTestCase() comes before them all. The tests share one folder
// and one fixture picture, and may overwrite each other's output files because they run one after
// another.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sendEqualsTheWindow_data();
    void sendEqualsTheWindow();
    void contentEqualsTheWindow_data();
    void contentEqualsTheWindow();
    void badInvocations_data();
    void badInvocations();
    void sendReachesTheVirtualDisplay_data();
    void sendReachesTheVirtualDisplay();
    void portNamedAsTyped_data();
    void portNamedAsTyped();
    void decodeGivesBackTheDots();
    void nothingDarkIsSaid_data();
    void nothingDarkIsSaid();
    void patternsGoOutAsDrawn_data();
    void patternsGoOutAsDrawn();
    void textGoesOutAsDrawn();
    void convertedPicturesGiveCleanFrames_data();
    void convertedPicturesGiveCleanFrames();
    void outputNotWrittenIsAFailure_data();
    void outputNotWrittenIsAFailure();
    void closedPipeEndsQuietly();
    void interruptStopsAtOnce_data();
    void interruptStopsAtOnce();
    void deviceGoneMidSend();
    void versionAndPorts();
    void helpAllNeedsNoDisplay_data();
    void helpAllNeedsNoDisplay();
    void usageErrorIsTheProblemAndAPointer_data();
    void usageErrorIsTheProblemAndAPointer();
    void wordsForTheCommandLine_data();
    void wordsForTheCommandLine();
    void controlsInNamesAndTextsAreEscaped_data();
    void controlsInNamesAndTextsAreEscaped();
    void sendTakesTheWindowsDevice();

private:
    // Lives as long as the test object, so files written by a `_data` slot, such as status.json,
    // are still there when the rows run. The folder goes with its contents at the end.
    QTemporaryDir m_dir;
    QString m_picture;
};

void TestCommandLine::initTestCase()
{
    // A program that was not built is told here once: when initTestCase() fails, Qt Test runs none
    // of the test functions.
    QVERIFY(QFileInfo(Program()).isExecutable());
    QVERIFY(m_dir.isValid());
    m_picture = m_dir.filePath(QStringLiteral("fixture.png"));
    QVERIFY(Fixture().save(m_picture));
}

void TestCommandLine::sendEqualsTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("normal, 240 x 128") << 240 << 128 << false;
    QTest::newRow("inverted, 240 x 128") << 240 << 128 << true;
    // The source panel has 240 x 128 dots, so the last 15 columns and 2 rows of this frame lie
    // beyond it and must go out white on both paths, in inverted characters.
    QTest::newRow("inverted, 255 x 130: beyond the panel") << 255 << 130 << true;
    QTest::newRow("normal, 37 x 11") << 37 << 11 << false;
}

void TestCommandLine::sendEqualsTheWindow()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, inverted);
    // The window's bytes are the reference for all three routes below. Their length is checked
    // first because WindowSends() returns what it has when a wait runs out, and a short reference
    // would make the later comparisons misleading.
    const QByteArray window = WindowSends(m_picture, width, height, inverted);
    QCOMPARE(window.size(), 2 + qsizetype(height) * (width + 1));

    QStringList options { QStringLiteral("--size"),
                          QStringLiteral("%1x%2").arg(width).arg(height) };
    if (inverted)
        options << QStringLiteral("--invert");

    const QString out = m_dir.filePath(QStringLiteral("stream.bin"));
    // The first route, to a file. Without -q the program may report on standard error, but
    // standard output has to stay empty, as it is kept for a frame sent to "-".
    const Run toFile = RunProgram(QStringList { "send", m_picture, "--output", out } + options);
    QCOMPARE(toFile.status, 0);
    QVERIFY(toFile.out.isEmpty());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == window);

    // The second route: the frame itself is standard output, so a single byte of report mixed into
    // it would show in the comparison. With -q standard error is silent too.
    const Run toStdout = RunProgram(QStringList { "send", m_picture, "-o", "-", "-q" } + options);
    QCOMPARE(toStdout.status, 0);
    QVERIFY(toStdout.out == window);
    QVERIFY(toStdout.err.isEmpty());

    PtyPair pty;
    pty.StartReading();
    QProcess process;
    process.setProcessEnvironment(Headless());
    process.start(Program(),
                  QStringList { "send", m_picture, "--port", pty.SlavePath() } + options);
    // The third route, to a port. This wait keeps the test's event loop running while the program
    // writes, which a blocking waitForFinished() would not do.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, kWaitMs);
    QCOMPARE(process.exitCode(), 0);
    // The program's end and the arrival of its last bytes are two events, so the size is waited
    // for before the content is compared.
    QTRY_COMPARE_WITH_TIMEOUT(pty.Received().size(), window.size(), kWaitMs);
    QVERIFY(pty.Received() == window);
    const QByteArray said = process.readAllStandardError();
    QVERIFY2(said.contains(QStringLiteral("Sent %1 rows").arg(height).toUtf8()), said.constData());
}

void TestCommandLine::contentEqualsTheWindow_data()
{
    QTest::addColumn<QStringList>("options"); // PICTURE stands for a photo-like picture
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("inverted");
    // What the window is given for the same frame.
    QTest::addColumn<std::function<void(Form1 &)>>("source");
    // A function that makes functions: it is given a pattern and returns the step that shows it in
    // a form. The pattern is captured by value, as the step runs long after this slot has
    // returned.
    const auto pattern = [](Content::Pattern p) { return [p](Form1 &f) { f.ShowPattern(p); }; };
    QTest::newRow("corners") << QStringList { "--pattern", "corners" } << QSize(240, 128) << false
                             << std::function<void(Form1 &)>(pattern(Content::Pattern::Corners));
    QTest::newRow("grid, 37 x 11, inverted")
        << QStringList { "--pattern", "grid" } << QSize(37, 11) << true
        << std::function<void(Form1 &)>(pattern(Content::Pattern::Grid));
    QTest::newRow("ramp, turned 180")
        << QStringList { "--pattern", "ramp", "--rotate", "180" } << QSize(240, 128) << false
        << std::function<void(Form1 &)>([](Form1 &f) {
               // The window's counterpart of --rotate 180: the turn is part of the conversion
               // choice, for a pattern as for a picture.
               Convert::Choice turned;
               turned.rotation = 180;
               f.SetConversion(turned);
               f.ShowPattern(Content::Pattern::Ramp);
           });
    // The program receives a backslash and an "n", the window a real line break. The frames are
    // equal only if the program turns the two characters into a break.
    QTest::newRow("text in Chinese and English")
        << QStringList { "--text", "温度 21.5\\nOK" } << QSize(240, 128) << false
        << std::function<void(Form1 &)>(
               [](Form1 &f) { f.ShowText(QStringLiteral("温度 21.5\nOK")); });
    // Each option has its counterpart in the Choice or the Tone set below, so an option that is
    // parsed but not applied makes the frames differ. The photo is 480 x 256, exactly twice the
    // frame each way, so filling the frame cuts nothing off.
    QTest::newRow("a photo, Floyd-Steinberg, toned")
        << QStringList { "PICTURE", "--convert",  "floyd", "--fit",   "fill", "--brightness",
                         "20",      "--contrast", "-30",   "--gamma", "1.5",  "--auto-levels" }
        << QSize(240, 128) << false << std::function<void(Form1 &)>([](Form1 &f) {
               Convert::Choice floyd;
               floyd.mode = Convert::Mode::FloydSteinberg;
               floyd.fit = Convert::Fit::Fill;
               f.SetConversion(floyd);
               Convert::Tone tone;
               tone.brightness = 20;
               tone.contrast = -30;
               tone.gamma = 1.5;
               tone.autoLevels = true;
               f.SetTone(tone);
               f.LoadSourcePicture(QStringLiteral("fixture.png"));
           });
    // The semicolons and colons reach the program as one argument, with no shell between, so both
    // sides encode the same characters.
    QTest::newRow("a QR code, turned 90")
        << QStringList { "--qr", "WIFI:S:home;T:WPA;P:secret;;", "--rotate", "90" }
        << QSize(240, 128) << false << std::function<void(Form1 &)>([](Form1 &f) {
               Convert::Choice turned;
               turned.rotation = 90;
               f.SetConversion(turned);
               f.ShowContent(Source::Qr(QStringLiteral("WIFI:S:home;T:WPA;P:secret;;")));
           });
    // Opened as a file is, named on the command line or dropped.
    const QString layout = m_dir.filePath(QStringLiteral("status.json"));
    // Written here and not in the test function because the row below carries the path, and the
    // window's step captures it. A failed QVERIFY leaves this slot, and the rows after it are then
    // missing.
    QFile file(layout);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One element of each of five types: text, bar, line, rect and qr. The raw string carries the
    // degree sign as UTF-8, and the text is sized by "fit", so the font's measuring is compared as
    // well.
    file.write(R"({"elements": [
        {"type": "text", "x": 0, "y": 0, "w": 160, "h": 40, "text": "21.5 °C", "size": "fit"},
        {"type": "bar", "x": 0, "y": 50, "w": 160, "h": 12, "value": 40},
        {"type": "line", "x1": 0, "y1": 70, "x2": 159, "y2": 127},
        {"type": "rect", "x": 0, "y": 100, "w": 50, "h": 20, "fill": true},
        {"type": "qr", "x": 170, "y": 0, "text": "morvane"}]})");
    // Closing writes out what is buffered; the program and the window each open the file by its
    // path and must find all of it.
    file.close();
    QTest::newRow("a layout, inverted")
        << QStringList { "--layout", layout } << QSize(240, 128) << true
        << std::function<void(Form1 &)>([layout](Form1 &f) { f.OpenFile(layout); });
    // 480 x 256 fitted into 100 x 60 is limited by the width: a factor of 100 / 480 gives about
    // 100 x 53 dots, so some rows stay empty. The tone is set before the conversion here and after
    // it in the Floyd-Steinberg row, so the order of the two calls must not matter.
    QTest::newRow("a photo, threshold, toned, 100 x 60")
        << QStringList { "PICTURE", "--convert", "threshold=120", "--fit", "fit", "--gamma", "0.7" }
        << QSize(100, 60) << true << std::function<void(Form1 &)>([](Form1 &f) {
               Convert::Choice threshold;
               threshold.mode = Convert::Mode::Threshold;
               threshold.threshold = 120;
               threshold.fit = Convert::Fit::Fit;
               Convert::Tone tone;
               tone.gamma = 0.7;
               f.SetTone(tone);
               f.SetConversion(threshold);
               f.LoadSourcePicture(QStringLiteral("fixture.png"));
           });
}

// A pattern, a text and a toned picture go out from the command line byte for byte as the
// window sends them.
void TestCommandLine::contentEqualsTheWindow()
{
    QFETCH(QStringList, options);
    QFETCH(QSize, frame);
    QFETCH(bool, inverted);
    QFETCH(std::function<void(Form1 &)>, source);
    const QString photo = m_dir.filePath(QStringLiteral("photo.png"));
    // Twice the frame's size and without a pure black pixel, so dark dots can come only from the
    // scaling, tone and conversion that the rows ask for.
    QVERIFY(GreysWithoutBlack().scaled(480, 256).save(photo));
    const QByteArray window = WindowSends(photo, frame.width(), frame.height(), inverted, source);
    QCOMPARE(window.size(), 2 + qsizetype(frame.height()) * (frame.width() + 1));
    // Both dot characters must occur: two blank frames would be equal as well and prove nothing.
    QVERIFY(window.contains('0') && window.contains('1'));

    // Puts the photo's path where a row names the placeholder; rows without one are left as they
    // are.
    options.replaceInStrings(QStringLiteral("PICTURE"), photo);
    options << QStringLiteral("--size")
            << QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height());
    if (inverted)
        options << QStringLiteral("--invert");
    // With -q and the frame on standard output, run.err is left for a failure, which the next
    // check prints.
    const Run run = RunProgram(QStringList { "send", "-o", "-", "-q" } + options);
    QVERIFY2(run.status == 0, run.err.constData());
    QVERIFY(run.out == window);
}

void TestCommandLine::badInvocations_data()
{
    QTest::addColumn<QStringList>("arguments"); // "PTY" stands for the port under watch
    // In these rows 1 stands for a wrong invocation, 2 for a picture that cannot be loaded and 3
    // for a port that cannot be used.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("mention");
    const QString picture = QStringLiteral("PICTURE");
    QTest::newRow("unknown option") << QStringList { "send", picture, "--bogus", "--port", "PTY" }
                                    << 1 << "Unknown option '--bogus'";
    QTest::newRow("no picture") << QStringList { "send", "--port", "PTY" } << 1
                                << "Name the picture";
    // Each "-" means standard input, which is at its end after the first picture has been read.
    QTest::newRow("standard input twice")
        << QStringList { "send", "-", "-", "--port", "PTY" } << 1 << "read once only";
    QTest::newRow("watch of two pictures")
        << QStringList { "send", "--watch", picture, picture, "--port", "PTY" } << 1
        << "name one only";
    // One past the largest width: the display's own message gives widths of 1 to 255.
    QTest::newRow("width too large")
        << QStringList { "send", picture, "--size", "256x128", "--port", "PTY" } << 1
        << "frame size \"256x128\"";
    // The refused value is expected back exactly as typed, angle brackets included, so it is not
    // taken for markup on its way into the message.
    QTest::newRow("size not a size")
        << QStringList { "send", picture, "--size", "<h1>big", "--port", "PTY" } << 1
        << "frame size \"<h1>big\"";
    QTest::newRow("settings refused by the parser")
        << QStringList { "send", picture, "--settings", "9600,x,8,1", "--port", "PTY" } << 1
        << "parity \"x\"";
    QTest::newRow("unknown conversion")
        << QStringList { "send", picture, "--convert", "magic", "--port", "PTY" } << 1
        << "conversion \"magic\"";
    QTest::newRow("row delay not a number")
        << QStringList { "send", picture, "--row-delay", "soon", "--port", "PTY" } << 1
        << "row delay \"soon\"";
    QTest::newRow("brightness past 100")
        << QStringList { "send",         picture, "--convert", "floyd",
                         "--brightness", "101",   "--port",    "PTY" }
        << 1 << "--brightness \"101\"";
    QTest::newRow("contrast not a number")
        << QStringList { "send",       picture, "--convert", "floyd",
                         "--contrast", "high",  "--port",    "PTY" }
        << 1 << "--contrast \"high\"";
    QTest::newRow("gamma below 0.2")
        << QStringList { "send", picture, "--convert", "bayer", "--gamma", "0.1", "--port", "PTY" }
        << 1 << "--gamma \"0.1\"";
    // Without --convert the picture goes out as drawn, where a tone would have no effect; the
    // option is refused, not ignored.
    QTest::newRow("tone as drawn")
        << QStringList { "send", picture, "--auto-levels", "--port", "PTY" } << 1
        << "--auto-levels changes the converted modes only";
    QTest::newRow("unknown pattern")
        << QStringList { "send", "--pattern", "zebra", "--port", "PTY" } << 1
        << "--pattern \"zebra\"";
    QTest::newRow("empty text") << QStringList { "send", "--text", "", "--port", "PTY" } << 1
                                << "--text is empty";
    // The backslash and "n" become a line break, which leaves only white space: this counts as
    // empty, like the text of no characters above.
    QTest::newRow("text of spaces and line breaks")
        << QStringList { "send", "--text", " \\n ", "--port", "PTY" } << 1 << "--text is empty";
    QTest::newRow("a picture and a text")
        << QStringList { "send", picture, "--text", "hello", "--port", "PTY" } << 1
        << "--text sends no picture";
    QTest::newRow("a picture and a pattern")
        << QStringList { "send", picture, "--pattern", "grid", "--port", "PTY" } << 1
        << "--pattern sends no picture";
    QTest::newRow("a text and a pattern")
        << QStringList { "send", "--text", "hello", "--pattern", "grid", "--port", "PTY" } << 1
        << "--text or --pattern";
    QTest::newRow("unknown font") << QStringList { "send",         "--text", "hello", "--font",
                                                   "No Such Font", "--port", "PTY" }
                                  << 1 << "--font \"No Such Font\"";
    QTest::newRow("a style the font has not")
        << QStringList { "send", "--text", "hello", "--font", "DejaVu Sans Heavy", "--port", "PTY" }
        << 1 << "--font \"DejaVu Sans Heavy\" is not installed";
    // The expected words stop before the size at which the text would fit, as that number depends
    // on the font's measures.
    QTest::newRow("a text too large to show at all")
        << QStringList { "send", "--text", "W", "--font-size", "230", "--port", "PTY" } << 1
        << "does not fit the frame at --font-size 230: nothing of it would show. It fits at ";
    // A margin is taken on both sides: 128 - 2 * 64 = 0 rows are left for the text, while 63
    // leaves 2. The height decides, being the smaller side.
    QTest::newRow("a margin that leaves no room")
        << QStringList { "send", "--text", "hello", "--margin", "64", "--port", "PTY" } << 1
        << "--margin 64 leaves no room for the text in a frame of 240 x 128 dots: give 63 or less";
    // Past the range of the option itself, so the value is refused as such, with other words than
    // for 64, which is a valid margin that this frame has no room for.
    QTest::newRow("a margin past the largest")
        << QStringList { "send", "--text", "hello", "--margin", "121", "--port", "PTY" } << 1
        << "--margin \"121\" is not valid";
    QTest::newRow("bold without a text")
        << QStringList { "send", picture, "--bold", "--port", "PTY" } << 1
        << "--bold applies to --text only";
    QTest::newRow("font size too small")
        << QStringList { "send", "--text", "hello", "--font-size", "3", "--port", "PTY" } << 1
        << "--font-size \"3\"";
    QTest::newRow("unknown alignment")
        << QStringList { "send", "--text", "hello", "--align", "middle", "--port", "PTY" } << 1
        << "--align \"middle\"";
    QTest::newRow("text option without a text")
        << QStringList { "send", picture, "--font-size", "20", "--port", "PTY" } << 1
        << "--font-size applies to --text only";
    QTest::newRow("conversion of a pattern")
        << QStringList { "send", "--pattern", "ramp", "--convert", "floyd", "--port", "PTY" } << 1
        << "--convert applies to pictures";
    QTest::newRow("picture missing")
        << QStringList { "send", "/nonexistent/none.png", "--port", "PTY" } << 2
        << "/nonexistent/none.png";
    // NOTES becomes the path of a file of plain text that exists and can be read, so the failure
    // lies in decoding it and not in opening it.
    QTest::newRow("not a picture")
        << QStringList { "send", "NOTES", "--port", "PTY" } << 2 << "notes.txt";
    QTest::newRow("port absent") << QStringList { "send", picture, "--port",
                                                  "/dev/morvane-no-such-port" }
                                 << 3 << "/dev/morvane-no-such-port does not exist";
    // The same text file named as a port: it exists, unlike the port in the row above, and must be
    // refused for what it is.
    QTest::newRow("port is a file")
        << QStringList { "send", picture, "--port", "NOTES" } << 3 << "is not a serial port";
    // No command word here: the arguments go to the window's own parser, which has to refuse them
    // without starting a window, as Headless() has no display.
    QTest::newRow("window option unknown")
        << QStringList { "--bogus" } << 1 << "Unknown option '--bogus'";
    QTest::newRow("unknown command")
        << QStringList { "sned", picture } << 1 << "Unknown command: sned";
}

void TestCommandLine::badInvocations()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, mention);
    // One file for two rows: as a picture it cannot be decoded, and as a port it is not a serial
    // device.
    const QString notes = m_dir.filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a shopping list");
    file.close();

    PtyPair pty;
    pty.StartReading();
    // The words are replaced wherever they occur in an argument, with case respected, so a new row
    // must not use PICTURE, NOTES or PTY inside a text of its own.
    arguments.replaceInStrings(QStringLiteral("PICTURE"), m_picture);
    arguments.replaceInStrings(QStringLiteral("NOTES"), notes);
    arguments.replaceInStrings(QStringLiteral("PTY"), pty.SlavePath());
    const Run run = RunProgram(arguments);
    QCOMPARE(run.status, status);
    // Only a part of the message is asked for; wordsForTheCommandLine() and
    // usageErrorIsTheProblemAndAPointer() compare whole messages.
    QVERIFY2(QString::fromUtf8(run.err).contains(mention), run.err.constData());
    QVERIFY(run.out.isEmpty());
    QTest::qWait(50); // nothing to wait for: what the program wrote would have come by now
    QCOMPARE(pty.Received(), QByteArray()); // a bad argument never touches the line
}

void TestCommandLine::sendReachesTheVirtualDisplay_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::newRow("normal") << false;
    // Both ends are inverted, so the two inversions cancel and the saved picture must equal that
    // of the normal row.
    QTest::newRow("inverted, shown inverted") << true;
}

void TestCommandLine::sendReachesTheVirtualDisplay()
{
    QFETCH(bool, inverted);
    QTemporaryDir saved;
    HeadlessDisplay display;
    // The display saves each frame as a picture in this folder; frame-0001.png, read below, is the
    // first.
    QStringList options { QStringLiteral("--save"), saved.path() };
    if (inverted)
        options << QStringLiteral("--invert");
    QVERIFY2(display.Start(options), qPrintable(display.Log()));
    QStringList arguments { "send", m_picture, "--port", display.DevicePath(), "-q" };
    if (inverted)
        arguments << QStringLiteral("--invert");
    const Run run = RunProgram(arguments);
    QCOMPARE(run.status, 0);
    // The program may have ended before the display has taken in the last row, so the saved
    // picture is opened only after the display has reported the frame.
    QVERIFY2(!display.WaitForLine(QStringLiteral("frame 1:"), kWaitMs).isEmpty(),
             qPrintable(display.Log()));
    // The expected picture is the same for both rows. BlackDotsDiffer() gives an empty text when
    // the pictures agree and otherwise the words that the failure prints.
    const QString differ
        = BlackDotsDiffer(QImage(saved.filePath("frame-0001.png")), BlackDots(QSize(240, 128)));
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
    // Ended by SIGTERM, the display must still leave with status 0 and not be killed by the
    // signal.
    QCOMPARE(display.Stop(SIGTERM), 0);
}

void TestCommandLine::portNamedAsTyped_data()
{
    QTest::addColumn<QString>("port"); // vd: the display's link in the current folder
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    QTest::newRow("a file of the current folder, bare") << "vd" << 0 << QString();
    QTest::newRow("a path with a slash") << "./vd" << 0 << QString();
    // The message names the full path, which shows that /dev/ was put in front of the bare name.
    QTest::newRow("a bare name that is no file: a device")
        << "morvane-no-such-port" << 3
        << "The serial port /dev/morvane-no-such-port does not exist";
}

// --port takes a path as a path (a bare name that is a file of the current folder too) and any
// other bare name as a device under /dev.
void TestCommandLine::portNamedAsTyped()
{
    QFETCH(QString, port);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir folder;
    HeadlessDisplay display;
    // The display puts a link to its device in this folder, so "vd" exists there as a file while
    // the program runs.
    QVERIFY2(display.Start({ QStringLiteral("--link"), folder.filePath(QStringLiteral("vd")) }),
             qPrintable(display.Log()));
    QProcess process;
    process.setProcessEnvironment(Headless());
    // "vd" and "./vd" are relative, so they lead to the link only from this folder. RunProgram()
    // takes no folder, which is why the process is set up by hand.
    process.setWorkingDirectory(folder.path());
    process.start(Program(), { "send", "--pattern", "grid", "--port", port, "-q" });
    QVERIFY(process.waitForFinished(kWaitMs));
    const QByteArray errors = process.readAllStandardError();
    QVERIFY2(process.exitCode() == status, errors.constData());
    if (status == 0)
        QVERIFY2(!display.WaitForLine(QStringLiteral("frame 1:"), kWaitMs).isEmpty(),
                 qPrintable(display.Log()));
    else
        QVERIFY2(QString::fromUtf8(errors).contains(said), errors.constData());
    QCOMPARE(display.Stop(SIGTERM), 0);
}

void TestCommandLine::decodeGivesBackTheDots()
{
    const QString stream = m_dir.filePath(QStringLiteral("decode.bin"));
    // The frame has the fixture's own 200 x 100 pixels, so no dot of the panel's background is in
    // it.
    QCOMPARE(
        RunProgram({ "send", m_picture, "--size", "200x100", "--invert", "-o", stream }).status, 0);
    const QString out = m_dir.filePath(QStringLiteral("decoded.png"));
    // The stream is dots and CRs, so decode has to be told the same size and mode as send; without
    // --invert here, dark and light would come back exchanged.
    const Run run = RunProgram({ "decode", stream, "--size", "200x100", "--invert", "-o", out });
    QVERIFY2(run.status == 0, run.err.constData());
    const QString differ = BlackDotsDiffer(QImage(out), BlackDots(QSize(200, 100)));
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

void TestCommandLine::nothingDarkIsSaid_data()
{
    QTest::addColumn<QString>("picture"); // a file in the test's folder
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("said"); // what standard error holds; empty: no warning
    const QStringList blank { "nothing will show dark", "--convert floyd", "--convert threshold" };
    // The smoothed line has 240 black dots on row 60 and 240 dark grey ones on each of rows 59 and
    // 61: 3 * 240 = 720 dark pixels, of which only a third go out dark.
    const QStringList thin { "only 240 dots will show dark, of 720 dark pixels",
                             "--convert threshold" };
    // The frame holds 240 * 128 = 30720 of the picture's 480 * 256 = 122880 pixels, which is 25 %.
    const QStringList cut { "(480x256) is larger than the frame (240x128)",
                            "only its top-left 25 %", "--fit fit" };
    QTest::newRow("greys and colours, as drawn") << "greys.png" << QStringList {} << blank;
    // The frame is as blank as in the row above; -q only leaves the warning out.
    QTest::newRow("the same, quiet") << "greys.png" << QStringList { "-q" } << QStringList {};
    QTest::newRow("the same, converted")
        << "greys.png" << QStringList { "--convert", "floyd" } << QStringList {};
    // The frame goes out blank here too, but the picture has no dark pixel to lose, so there is
    // nothing to warn of.
    QTest::newRow("plain white") << "white.png" << QStringList {} << QStringList {};
    // As many black dots as near-black ones: not most.
    QTest::newRow("black dots among near-black ones")
        << "fixture.png" << QStringList {} << QStringList {};
    QTest::newRow("a smoothed line, as drawn") << "smooth.png" << QStringList {} << thin;
    QTest::newRow("the same, thresholded")
        << "smooth.png" << QStringList { "--convert", "threshold" } << QStringList {};
    // Wholly black, so none of its dark pixels is lost and only the cut is told.
    QTest::newRow("larger than the frame") << "large.png" << QStringList {} << cut;
    // Thresholding changes the dots but not the size: the picture is still cut until --fit scales
    // it.
    QTest::newRow("the same, converted too")
        << "large.png" << QStringList { "--convert", "threshold" } << cut;
    QTest::newRow("the same, fitted")
        << "large.png" << QStringList { "--fit", "fit" } << QStringList {};
}

// A picture that would go out blank, mostly white or cut is sent all the same, but not in
// silence.
void TestCommandLine::nothingDarkIsSaid()
{
    QFETCH(QString, picture);
    QFETCH(QStringList, options);
    QFETCH(QStringList, said);
    // All pictures are made anew for each row, although a row sends one of them; the fixture
    // itself comes from initTestCase().
    QVERIFY(GreysWithoutBlack().save(m_dir.filePath(QStringLiteral("greys.png"))));
    QImage white(240, 128, QImage::Format_RGB32);
    white.fill(Qt::white);
    QVERIFY(white.save(m_dir.filePath(QStringLiteral("white.png"))));
    // A line one dot black along its middle, dark grey above and below, as a JPEG keeps it.
    QImage smooth = white;
    for (int x = 0; x < 240; ++x) {
        smooth.setPixel(x, 60, qRgb(0, 0, 0));
        smooth.setPixel(x, 59, qRgb(60, 60, 60));
        smooth.setPixel(x, 61, qRgb(60, 60, 60));
    }
    QVERIFY(smooth.save(m_dir.filePath(QStringLiteral("smooth.png"))));
    QImage large(480, 256, QImage::Format_RGB32);
    large.fill(Qt::black);
    QVERIFY(large.save(m_dir.filePath(QStringLiteral("large.png"))));

    const QString stream = m_dir.filePath(QStringLiteral("nothing-dark.bin"));
    const Run run
        = RunProgram(QStringList { "send", m_dir.filePath(picture), "-o", stream } + options);
    QCOMPARE(run.status, 0);
    // 2 + 128 * 241 = 30850 bytes: the whole frame is written whether or not there was a warning.
    QCOMPARE(QFileInfo(stream).size(), 2 + 128 * 241);
    const QString err = QString::fromUtf8(run.err);
    // Holds in both directions: the word must be there when a row expects something and must be
    // missing when it expects nothing.
    QVERIFY2(err.contains(QStringLiteral("Warning")) == !said.isEmpty(), qPrintable(err));
    for (const QString &words : said)
        QVERIFY2(err.contains(words), qPrintable(err));
}

void TestCommandLine::patternsGoOutAsDrawn_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("rotation");
    QTest::newRow("checker") << "checker" << QSize(240, 128) << false << 0;
    // A frame smaller than the panel: the corner marks have to follow the frame's corners, not
    // those of the 240 x 128 panel.
    QTest::newRow("corners, 37 x 11, inverted") << "corners" << QSize(37, 11) << true << 0;
    // A quarter turn exchanges width and height, and corners that look different show whether it
    // went the right way.
    QTest::newRow("corners, turned 90") << "corners" << QSize(240, 128) << false << 90;
    QTest::newRow("border, 255 x 130: the panel's part")
        << "border" << QSize(255, 130) << true << 0;
    QTest::newRow("ramp") << "ramp" << QSize(240, 128) << false << 0;
}

// A pattern follows the frame size, the mode and the turn, and needs no picture and no display.
void TestCommandLine::patternsGoOutAsDrawn()
{
    QFETCH(QString, pattern);
    QFETCH(QSize, frame);
    QFETCH(bool, inverted);
    QFETCH(int, rotation);
    const QString size = QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height());
    QStringList mode;
    if (inverted)
        mode << QStringLiteral("--invert");
    const QString stream = m_dir.filePath(QStringLiteral("pattern.bin"));
    const Run sent
        = RunProgram(QStringList { "send", "--pattern", pattern, "--size", size, "--rotate",
                                   QString::number(rotation), "-o", stream, "-q" }
                     + mode);
    QVERIFY2(sent.status == 0, sent.err.constData());
    // A pattern has neither a picture to be cut nor near-black pixels, and -q is given, so nothing
    // at all may be said.
    QVERIFY2(sent.err.isEmpty(), sent.err.constData());
    const QString out = m_dir.filePath(QStringLiteral("pattern.png"));
    // Decoded without the rotation: the stream holds the frame as the turned display receives it,
    // so the expected picture is turned instead.
    const Run decoded
        = RunProgram(QStringList { "decode", stream, "--size", size, "-o", out } + mode);
    QVERIFY2(decoded.status == 0, decoded.err.constData());

    // The part of the frame that the panel can fill: 255 x 130 becomes 240 x 128, while 37 x 11
    // stays as it is. InFrame() adds the white rest.
    const QSize area = frame.boundedTo(QSize(240, 128));
    // Drawn upright first and turned afterwards, at the size that fills the area once turned.
    // ParsePattern() is dereferenced unchecked, so a row must name a pattern it knows; the
    // program's own status, checked above, fails first for any other.
    const QImage upright = Content::DrawPattern(*Content::ParsePattern(pattern),
                                                Content::UprightSize(area, rotation));
    const QString differ
        = BlackDotsDiffer(QImage(out), InFrame(Content::Mounted(upright, rotation, false), frame));
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// The same text from an argument (with "\n" or a real line break) or from standard input
// goes out alike, drawn as the window's library draws it, with no display.
void TestCommandLine::textGoesOutAsDrawn()
{
    // No --size is given in this test, so the frame has the default 240 x 128 dots and 30850
    // bytes.
    const QByteArray frameBytes = QByteArray::number(2 + 128 * 241);
    const Run escaped = RunProgram({ "send", "--text", "Line one\\nline 2", "-o", "-", "-q" });
    QVERIFY2(escaped.status == 0, escaped.err.constData());
    QVERIFY2(escaped.err.isEmpty(), escaped.err.constData());
    QCOMPARE(QByteArray::number(escaped.out.size()), frameBytes);
    // Here the argument holds a real line break, where the run above gave a backslash and an "n".
    const Run broken = RunProgram({ "send", "--text", "Line one\nline 2", "-o", "-", "-q" });
    QVERIFY(broken.out == escaped.out);
    // The input ends with a line break, as text from a pipe usually does. It must be dropped, or
    // it would count as a third, empty line and move the text.
    const Run input
        = RunProgram({ "send", "--text", "-", "-o", "-", "-q" }, QByteArray("Line one\nline 2\n"));
    QVERIFY(input.out == escaped.out);

    const QString stream = m_dir.filePath(QStringLiteral("text.bin"));
    QFile file(stream);
    // The bytes already received are stored for decode, so that what is judged is the very frame
    // that was compared above.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(escaped.out) == escaped.out.size());
    file.close();
    const QString out = m_dir.filePath(QStringLiteral("text.png"));
    QCOMPARE(RunProgram({ "decode", stream, "-o", out }).status, 0);
    // The empty style stands for the defaults, which the program must use as well when no text
    // option is given.
    const Content::TextFrame drawn
        = Content::DrawText(QStringLiteral("Line one\nline 2"), QSize(240, 128), {});
    const QString differ = BlackDotsDiffer(QImage(out), drawn.image);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));

    // A font with its style, bold and a margin: the frame the library draws with that style.
    const Run styled
        = RunProgram({ "send", "--text", "Door A\\n21.5 °C", "--font", "dejavu sans bold", "--bold",
                       "--margin", "6", "--align", "left", "-o", stream, "-q" });
    QVERIFY2(styled.status == 0, styled.err.constData());
    QCOMPARE(RunProgram({ "decode", stream, "-o", out }).status, 0);
    // "dejavu sans bold" is one argument in lower case; the program has to split it into the
    // family and the style set here. --bold is a setting of its own, and \\n in the argument is
    // again the line break of the drawn text.
    Content::TextStyle style;
    style.align = Content::Align::Left;
    style.family = QStringLiteral("DejaVu Sans");
    style.fontStyle = QStringLiteral("Bold");
    style.bold = true;
    style.margin = 6;
    const Content::TextFrame styledDrawn
        = Content::DrawText(QStringLiteral("Door A\n21.5 °C"), QSize(240, 128), style);
    const QString styledDiffer = BlackDotsDiffer(QImage(out), styledDrawn.image);
    QVERIFY2(styledDiffer.isEmpty(), qPrintable(styledDiffer));

    // A word too wide for the frame is cut, and said so; the frame goes out.
    const Run cut = RunProgram({ "send", "--text", "Incomprehensibilities", "--font-size", "60",
                                 "--align", "right", "-o", stream });
    // Not a failure: the frame is sent with the part of the word that fits, and the warning goes
    // to standard error because -q is not given.
    QCOMPARE(cut.status, 0);
    QVERIFY2(cut.err.contains("\"Incomprehensibilities\" does not fit"), cut.err.constData());
}

// A large picture with a transparent ground and an anti-aliased black disc, fitted into the
// frame: the disc comes out black and round, the transparent ground white, never a black box.
void TestCommandLine::convertedPicturesGiveCleanFrames_data()
{
    QTest::addColumn<QString>("convert");
    QTest::newRow("threshold") << "threshold";
    QTest::newRow("floyd") << "floyd";
    QTest::newRow("atkinson") << "atkinson";
    QTest::newRow("bayer") << "bayer";
}

void TestCommandLine::convertedPicturesGiveCleanFrames()
{
    QFETCH(QString, convert);
    QImage logo(1200, 1200, QImage::Format_ARGB32);
    // Every pixel outside the disc has alpha 0. A conversion that ignored alpha would see its
    // colour channels, which are 0 as well, and make the ground black.
    logo.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved below; until then the image
        // is still being painted on.
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(600, 600), 500, 500);
    }
    const QString path = m_dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(logo.save(path));
    const QString stream = m_dir.filePath(QStringLiteral("logo.bin"));
    // 1200 x 1200 fitted into 240 x 128 is limited by the height: the factor is 128 / 1200, so the
    // disc's radius of 500 becomes about 53.3 dots and the picture fills 128 of the 240 columns.
    QCOMPARE(
        RunProgram({ "send", path, "--convert", convert, "--fit", "fit", "-o", stream }).status, 0);
    const QString out = m_dir.filePath(QStringLiteral("logo-out.png"));
    QCOMPARE(RunProgram({ "decode", stream, "-o", out }).status, 0);
    const QImage frame(out);
    QCOMPARE(frame.size(), QSize(240, 128));
    // Fitted: a disc of about 107 dots across, centred; the rest white.
    int black = 0, blackOutside = 0, whiteInside = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 240; ++x) {
            const bool isBlack = frame.pixelColor(x, y) == QColor(Qt::black);
            // The distance from the dot's middle, hence the 0.5, to the frame's centre at (120,
            // 64). With a radius of 53.3, the limits 50 and 56 leave a band of some three dots on
            // either side where smoothing and dithering may decide as they like.
            const double r = std::hypot(x + 0.5 - 120, y + 0.5 - 64);
            black += isBlack;
            blackOutside += isBlack && r > 56;
            whiteInside += !isBlack && r < 50;
        }
    QCOMPARE(blackOutside, 0);
    QCOMPARE(whiteInside, 0);
    // A disc of radius 53.3 covers about 8940 dots, so the range allows roughly a tenth either
    // way. It catches an edge that is lost or swollen inside the band the two counts above leave
    // out.
    QVERIFY2(black > 8000 && black < 10000, qPrintable(QString::number(black)));
}

void TestCommandLine::outputNotWrittenIsAFailure_data()
{
    QTest::addColumn<bool>("smallDisk");
    // /dev/full can be opened, but each write to it fails with ENOSPC, so this row needs no root.
    QTest::newRow("a device that is always full") << false;
    QTest::newRow("a disk with 20 KiB free") << true;
}

// A frame that did not reach its file is a failure, and leaves no piece of itself behind: a
// file that was there keeps what it had.
void TestCommandLine::outputNotWrittenIsAFailure()
{
    QFETCH(bool, smallDisk);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = QStringLiteral("/dev/full");
    // Declared after `dir` and so destroyed before it: the small disk is off the folder when
    // QTemporaryDir removes it.
    std::optional<SmallDisk> disk;
    if (smallDisk) {
        // 20 * 1024 = 20480 bytes are less than the frame's 30850, so the write fails partway and
        // not at its start.
        disk.emplace(dir.path(), 20 * 1024);
        if (!disk->mounted)
            QSKIP("cannot mount a small tmpfs here (not root?)");
        path = dir.filePath(QStringLiteral("frame.txt"));
        // The file that must survive, 9 bytes long. It is closed at the end of this block, before
        // the program runs, so its content is on the disk by then.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old frame") == 9);
    }

    const Run run = RunProgram({ "send", m_picture, "--output", path });
    // The same status as for a port that cannot be used: the frame did not get to where it was to
    // go.
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(path.toUtf8()), run.err.constData());
    QVERIFY2(!run.err.contains("Sent"), run.err.constData());
    if (smallDisk) {
        // Hidden and system files are listed too, so a temporary file left behind under any name
        // makes the list longer than one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList { QStringLiteral("frame.txt") });
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old frame"));
    }
}

// A reader that has seen enough (`| head -c 10`) ends the writer as it ends any: SIGPIPE,
// 141 in the shell, no error said. Endless frames, so the pipe's buffer cannot take them all
// before the reader goes; quiet, as the frames written before are reported otherwise.
void TestCommandLine::closedPipeEndsQuietly()
{
    QProcess shell;
    shell.setProcessEnvironment(Headless());
    // bash and not sh, because PIPESTATUS is needed: the status of a pipeline is that of `head`,
    // while the test asks for the first command's. The two arguments after the script become $0
    // and $1, so paths with spaces need no further quoting.
    shell.start(
        QStringLiteral("bash"),
        { "-c",
          "\"$0\" send --loop --quiet \"$1\" -o - | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}",
          Program(), m_picture });
    QVERIFY(shell.waitForFinished(kWaitMs));
    // 128 + 13 = 141 is how a shell reports a command ended by SIGPIPE.
    QCOMPARE(shell.exitCode(), 128 + SIGPIPE);
    QCOMPARE(shell.readAllStandardError(), QByteArray());
}

void TestCommandLine::interruptStopsAtOnce_data()
{
    QTest::addColumn<bool>("deviceStopsReading");
    // The test reads all the time, so rows leave as they are made and the count is easy to keep
    // right.
    QTest::newRow("the line keeps up") << false;
    // Rows wait in the program's queue: they are lost at the signal and must not be counted.
    QTest::newRow("the line is slower than the program") << true;
}

void TestCommandLine::interruptStopsAtOnce()
{
    QFETCH(bool, deviceStopsReading);
    PtyPair pty;
    pty.StartReading();
    QProcess process;
    process.setProcessEnvironment(Headless());
    process.start(Program(), { "send", m_picture, "--port", pty.SlavePath(), "--row-delay", "20" });
    // More than five rows have come, so the frame is well under way. With 20 ms a row, 128 rows
    // take about 2.5 s, which leaves time for the signal to come before the end.
    QTRY_VERIFY_WITH_TIMEOUT(pty.Received().size() > 5 * 241, kWaitMs);
    qint64 filler = 0;
    if (deviceStopsReading) {
        // Reading stops first, then the buffer is filled with bytes of the test's own, so that the
        // program's next rows find no room. Their number is kept, as they are received later along
        // with the rows.
        pty.SetReading(false);
        filler = pty.FillBuffer();
        // A row or two more into the program's queue, which the test cannot see: a fixed
        // wait of several row delays.
        QTest::qWait(300);
    }
    SignalProcess(process, SIGINT);
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, kWaitMs);
    // 128 + 2, the status a shell gives for SIGINT.
    QCOMPARE(process.exitCode(), 130);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    const QRegularExpressionMatch stopped
        = QRegularExpression(QStringLiteral("stopped after (\\d+) of 128 rows")).match(said);
    QVERIFY2(stopped.hasMatch(), qPrintable(said));

    // Reading resumes only after the program has ended, so what arrives now had left the program
    // before it stopped. Where reading never stopped this changes nothing.
    pty.SetReading(true);
    // The frame's two extra bytes and the filler are taken off, and the division drops a row that
    // came in part: 2 + 5 * 241 = 1207 bytes are 5 rows, and so are 1300.
    const auto rowsArrived = [&] { return (pty.Received().size() - filler - 2) / 241; };
    QTRY_COMPARE_WITH_TIMEOUT(rowsArrived(), stopped.captured(1).toLongLong(), kWaitMs);
    QTest::qWait(200); // nothing to wait for: no row arrives beyond those counted
    QCOMPARE(rowsArrived(), stopped.captured(1).toLongLong());
    // Less than a whole frame: otherwise the signal came too late and the test would have shown
    // nothing.
    QVERIFY(pty.Received().size() - filler < 2 + 128 * 241);
}

void TestCommandLine::deviceGoneMidSend()
{
    PtyPair pty;
    pty.StartReading();
    QProcess process;
    process.setProcessEnvironment(Headless());
    process.start(Program(), { "send", m_picture, "--port", pty.SlavePath(), "--row-delay", "20" });
    QTRY_VERIFY_WITH_TIMEOUT(pty.Received().size() > 5 * 241, kWaitMs);
    // Closing the master end is how a pseudo-terminal's device goes away: the program's end hangs
    // up while its rows are still being sent.
    pty.CloseMaster();
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, kWaitMs);
    // Another status than 3: the port was opened and in use, and was lost on the way, so a script
    // can tell the two apart.
    QCOMPARE(process.exitCode(), 4);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("stopped working")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("had been handed to the serial port")), qPrintable(said));
}

void TestCommandLine::versionAndPorts()
{
    for (const char *option : { "--version", "-v" }) {
        const Run run = RunProgram({ QString::fromLatin1(option) });
        QCOMPARE(run.status, 0);
        // The expression spans the whole output: one line and nothing else, with any number in the
        // last place, so that a new build does not break the test.
        QVERIFY2(QRegularExpression(QStringLiteral("^morvane 1\\.0\\.\\d+\\n$"))
                     .match(QString::fromUtf8(run.out))
                     .hasMatch(),
                 run.out.constData());
    }
    const Run json = RunProgram({ "ports", "--json" });
    QCOMPARE(json.status, 0);
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
    // Only the form is checked: which ports there are depends on the machine, and an empty array
    // is as good as a full one.
    QVERIFY2(error.error == QJsonParseError::NoError && doc.isArray(), json.out.constData());
}

void TestCommandLine::helpAllNeedsNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<bool>("windowOptions"); // Qt's options of a window, such as --platform
    // The window and the display command are the two rows that list --platform.
    QTest::newRow("window") << QStringList { "--help-all" } << "Usage: morvane [options]" << true;
    QTest::newRow("send") << QStringList { "send", "--help-all" }
                          << "Usage: morvane send [options] PICTURE..." << false;
    QTest::newRow("ports") << QStringList { "ports", "--help-all" }
                           << "Usage: morvane ports [options]" << false;
    QTest::newRow("decode") << QStringList { "decode", "--help-all" }
                            << "Usage: morvane decode [options] [STREAM]" << false;
    QTest::newRow("display") << QStringList { "display", "--help-all" }
                             << "Usage: morvane display [options]" << true;
}

// The help with Qt's own options, from every command and the window, on a machine without a
// display: the usage line names the program as it is typed.
void TestCommandLine::helpAllNeedsNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, usage);
    QFETCH(bool, windowOptions);
    const Run run = RunProgram(arguments);
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    QVERIFY2(help.startsWith(usage), qPrintable(help.section(QLatin1Char('\n'), 0, 0)));
    // An option that Qt adds for any application, with or without windows, so it has to show in
    // the full help of every command.
    QVERIFY2(help.contains(QStringLiteral("--qmljsdebugger")), qPrintable(help));
    QCOMPARE(help.contains(QStringLiteral("--platform <")), windowOptions);
    // The command's own options are there too.
    const Run plain = RunProgram(arguments.mid(0, arguments.size() - 1) << "--help");
    // The same command with --help in place of --help-all: the last argument is taken off and the
    // other one put there.
    QCOMPARE(plain.status, 0);
    // An option's line starts with two spaces, so split at spaces its first two fields are empty
    // and field 2 is the option's first name: "  -o, --output" gives "-o,". Only that name is
    // looked for, as the column widths of the two helps may differ.
    for (const QString &line : QString::fromUtf8(plain.out).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("  -")))
            QVERIFY2(help.contains(line.section(QLatin1Char(' '), 2, 2)), qPrintable(line));
}

void TestCommandLine::usageErrorIsTheProblemAndAPointer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("pointer");
    QTest::newRow("window, unknown option")
        << QStringList { "--bogus" } << "Unknown option '--bogus'."
        << "Try 'morvane --help'.";
    // Both unknown options are named in one message, so the user need not run the command again to
    // learn of the second.
    QTest::newRow("send, unknown options")
        << QStringList { "send", "--bogus", "-z", "a.png" } << "Unknown options: --bogus, -z."
        << "Try 'morvane send --help'.";
    // One past the largest delay; the message gives the range that is taken.
    QTest::newRow("window, row delay")
        << QStringList { "--row-delay", "1001" }
        << "The row delay \"1001\" is not valid: give milliseconds from 0 to 1000."
        << "Try 'morvane --help'.";
    QTest::newRow("send, no picture") << QStringList { "send" } << "Name the picture to send."
                                      << "Try 'morvane send --help'.";
    QTest::newRow("ports, an argument")
        << QStringList { "ports", "all" } << "\"ports\" takes no arguments."
        << "Try 'morvane ports --help'.";
    // The stream need not exist: the missing output is noticed before the file is opened.
    QTest::newRow("decode, no output")
        << QStringList { "decode", "stream.txt" }
        << "Say where the picture goes: -o OUT.png; or see the frames with --show."
        << "Try 'morvane decode --help'.";
    // The width is 0, just below the smallest; the height of 1 is allowed.
    QTest::newRow("display, bad size")
        << QStringList { "display", "--headless", "--size", "0x1" }
        << "--size takes WxH with a width of 1 to 255 and a height of 1 to 241; it was given "
           "\"0x1\"."
        << "Try 'morvane display --help'.";
}

// A wrong invocation is told in one line, and where to read more in another: not the whole
// help, which would bury the problem.
void TestCommandLine::usageErrorIsTheProblemAndAPointer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    QFETCH(QString, pointer);
    const Run run = RunProgram(arguments);
    QCOMPARE(run.status, 1);
    // The whole of standard error is compared, so a third line, or a part of the help, would fail
    // the test.
    QCOMPARE(QString::fromUtf8(run.err), problem + '\n' + pointer + '\n');
    QVERIFY(run.out.isEmpty());
}

void TestCommandLine::wordsForTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // /dev/null is no serial port either, yet the message is about the picture: the picture is
    // loaded before the port is looked at.
    QTest::newRow("no such picture")
        << QStringList { "send", "/nonexistent/none.png", "--port", "/dev/null" }
        << "Cannot load the picture \"/nonexistent/none.png\": there is no such file; check the "
           "file's name.";
    QTest::newRow("no such port")
        << QStringList { "send", "PICTURE", "--port", "/dev/morvane-no-such-port" }
        << "The serial port /dev/morvane-no-such-port does not exist. Connect the device, or name "
           "its serial port with --port; 'morvane ports' lists the serial ports.";
}

// The command line says what to do with its own options, never with the window's controls.
void TestCommandLine::wordsForTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    arguments.replaceInStrings(QStringLiteral("PICTURE"), m_picture);
    const Run run = RunProgram(arguments);
    // Either status is accepted because the table has no column for it; the exact text below tells
    // which of the two failures it was.
    QVERIFY(run.status == 2 || run.status == 3);
    QCOMPARE(QString::fromUtf8(run.err), said + '\n');
}

void TestCommandLine::controlsInNamesAndTextsAreEscaped_data()
{
    // A title change, a screen clear and a NUL in the middle: what a hostile name or text
    // would do to a terminal that printed it.
    const QString hostile = QStringLiteral("x\033]0;PWNED\007\033[2J\u202e") + QChar(0x85);
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown"); // how the message shows the name or the text
    const QString escaped = QStringLiteral("x\\033]0;PWNED\\007\\033[2J\\u202e\\u0085");
    QTest::newRow("a font name") << QStringList { "send", "--text", "a", "--font", hostile } << 1
                                 << escaped;
    QTest::newRow("a picture's name")
        << QStringList { "send", "/nonexistent/" + hostile, "--port", "/dev/null" } << 2
        << "/nonexistent/" + escaped;
    QTest::newRow("a text file's name")
        << QStringList { "send", "--text-file", "/nonexistent/" + hostile } << 1
        << "/nonexistent/" + escaped;
    // Cut at the frame's edge and said so, with the word it cut (the C1 control, a line
    // break to the text's layout, left out).
    QTest::newRow("a word of a text")
        << QStringList { "send", "--text",   "WWWWWWWW" + hostile.chopped(1), "--font-size", "100",
                         "-o",   "/dev/null" }
        << 0 << "WWWWWWWW" + escaped.chopped(6);
}

// Control characters in what is echoed (names, fonts, texts) reach standard error escaped:
// nothing but line breaks below a space, the whole message there.
void TestCommandLine::controlsInNamesAndTextsAreEscaped()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, shown);
    const Run run = RunProgram(arguments);
    QCOMPARE(run.status, status);
    const QString said = QString::fromUtf8(run.err);
    QVERIFY2(said.contains(shown), run.err.constData());
    // Line breaks pass, and so does anything from the space up except DEL and the controls U+0080
    // to U+009F. U+202E would pass too, so its escape is proved only by the check of `shown`
    // above.
    for (const QChar c : said)
        QVERIFY2(
            c == u'\n' || (c >= u' ' && c != QChar(0x7f) && !(c >= QChar(0x80) && c < QChar(0xa0))),
            qPrintable(
                QStringLiteral("U+%1 in: %2").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(said)));
}

// Without --port, send takes the device the window used last, as the window does, and says
// which on its progress line.
void TestCommandLine::sendTakesTheWindowsDevice()
{
    PtyPair port;
    port.StartReading();
    // The progress line names the port only where it is drawn on a terminal, so standard error
    // gets a pseudo-terminal of its own, apart from the one that stands for the device.
    PtyPair terminal; // standard error on a terminal: the line that redraws itself
    terminal.StartReading();
    QTemporaryDir config;
    // The settings file lies in a folder Morvane under the configuration folder, in the INI form
    // that QSettings reads; the program finds no device if either name differs.
    QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Morvane")));
    QFile settings(config.filePath(QStringLiteral("Morvane/Morvane.conf")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[port]\ndevice=" + port.SlavePath().toUtf8() + "\n");
    settings.close();

    QProcess process;
    QProcessEnvironment env = Headless();
    // Sends the program to the test's folder for its settings, so neither the user's own device
    // nor their file comes into play.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(terminal.SlavePath());
    // Neither --port nor -q: the device has to come from the settings, and the progress line has
    // to be written.
    process.start(Program(), { "send", m_picture, "--size", "20x4" });
    QVERIFY(process.waitForFinished(kWaitMs));
    QCOMPARE(process.exitCode(), 0);
    // Four rows of 20 dots and a CR, and the two extra bytes: 2 + 4 * 21 = 86.
    QTRY_COMPARE_WITH_TIMEOUT(port.Received().size(), 2 + 4 * 21, kWaitMs);
    const QByteArray line = "4/4 rows to " + port.SlavePath().toUtf8();
    // Looked for with contains(), because the line is redrawn in place and its earlier states
    // stand in the same stream.
    QTRY_VERIFY2_WITH_TIMEOUT(terminal.Received().contains(line), terminal.Received().constData(),
                              kWaitMs);
    // The window's file is only read.
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // Byte for byte what was written above: a program that saved its settings on the way out would
    // add or reorder something here.
    QCOMPARE(settings.readAll(), "[port]\ndevice=" + port.SlavePath().toUtf8() + "\n");
}

// Makes the application object that the Form1 windows of this process need. Only the programs it
// starts run under Headless(); the test itself needs a platform that works.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
