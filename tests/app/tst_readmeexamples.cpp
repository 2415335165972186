// The README's command-line examples run as written, against a virtual display: every shell
// block of the section "The command line", the device's path put in for the one the README
// names, the pictures and files they name made first. A command that runs until interrupted
// (a watch, a loop) is interrupted after a few seconds, as a user would.
#include "fixtures.h"
#include "headlessdisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kEndlessMs = 4000; // how long a command that never ends is let run

// The fenced blocks of `language` in the README's section `heading`, in order.
QStringList Blocks(const QString &readme, const QString &heading, const QString &language)
{
    const qsizetype start = readme.indexOf(QStringLiteral("\n## ") + heading);
    if (start < 0)
        return {};
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 4);
    const QString section = readme.mid(start, end < 0 ? -1 : end - start);
    static const QRegularExpression fenced(QStringLiteral("\n```(\\w+)\n(.*?)\n```"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    for (const QRegularExpressionMatch &match : fenced.globalMatch(section))
        if (match.captured(1) == language)
            blocks << match.captured(2);
    return blocks;
}

// A block's commands: a line each, a line ending in "\" joined to the next; a block with a
// loop of the shell's own is one command.
QStringList Commands(const QString &block)
{
    if (block.contains(QStringLiteral("\ndone")))
        return { block };
    QStringList commands;
    QString pending;
    for (const QString &line : block.split(u'\n')) {
        pending += line;
        if (pending.endsWith(u'\\')) {
            pending.chop(1);
            continue;
        }
        if (!pending.trimmed().isEmpty())
            commands << pending;
        pending.clear();
    }
    return commands;
}

bool Endless(const QString &command)
{
    return command.contains(QStringLiteral("--watch")) || command.contains(QStringLiteral("--loop"))
        || command.contains(QStringLiteral("while "));
}

// Whether the command sends frames to the display (not to a file, not a command of its own).
bool SendsToTheDisplay(const QString &command)
{
    return command.contains(QStringLiteral("morvane send"))
        && !command.contains(QStringLiteral(" -o "));
}

bool Write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QImage Picture(int shade)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < 90; ++y)
        for (int x = 10 + shade; x < 60 + shade; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

} // namespace

class TestReadmeExamples : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void examples_data();
    void examples();
    void cleanupTestCase();

private:
    QString m_readme;
    QTemporaryDir m_dir;
    HeadlessDisplay m_display;
    int m_frames = 0; // frame lines the display has printed
};

void TestReadmeExamples::initTestCase()
{
    QFile readme(QStringLiteral(MORVANE_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    m_readme = QString::fromUtf8(readme.readAll());
    QVERIFY(m_display.Start({}));

    // What the examples name: pictures, a text, the README's own layout and its values.
    const QString dir = m_dir.path();
    QVERIFY(Write(dir + QStringLiteral("/status.png"), Fixture::Encode(Picture(0), "PNG")));
    QVERIFY(Write(dir + QStringLiteral("/a.png"), Fixture::Encode(Picture(20), "PNG")));
    QVERIFY(Write(dir + QStringLiteral("/b.jpg"), Fixture::Encode(Picture(40), "JPG", 95)));
    QVERIFY(Write(dir + QStringLiteral("/photo.jpg"), Fixture::Encode(Picture(60), "JPG", 95)));
    QVERIFY(Write(dir + QStringLiteral("/c.gif"),
                  Fixture::Gif(4, 2, Fixture::kGifPalette,
                               { Fixture::GifFromMask({ "#..#", ".##." }),
                                 Fixture::GifFromMask({ ".##.", "#..#" }) })));
    QVERIFY(Write(dir + QStringLiteral("/status.txt"), "Door open\n"));
    const QStringList layouts
        = Blocks(m_readme, QStringLiteral("The command line"), QStringLiteral("json"));
    QVERIFY(!layouts.isEmpty());
    QVERIFY(Write(dir + QStringLiteral("/status.json"), layouts.first().toUtf8()));
    QVERIFY(Write(dir + QStringLiteral("/run/values.json"),
                  R"({"temp": 21.5, "door": "open", "level": 40, "password": "guest123"})"));

    // The device the window used last, as a command without --port takes it.
    const QString home = dir + QStringLiteral("/home");
    QSettings store(home + QStringLiteral("/.config/Morvane/Morvane.conf"), QSettings::IniFormat);
    store.setValue(QStringLiteral("port/device"), m_display.DevicePath());
    store.sync();
    QCOMPARE(store.status(), QSettings::NoError);
}

void TestReadmeExamples::examples_data()
{
    QTest::addColumn<QString>("command");
    const QStringList blocks
        = Blocks(m_readme, QStringLiteral("The command line"), QStringLiteral("sh"));
    QVERIFY(blocks.size() >= 3);
    int number = 0;
    for (const QString &block : blocks)
        for (const QString &command : Commands(block))
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(++number).arg(command.left(60))))
                << command;
}

void TestReadmeExamples::examples()
{
    QFETCH(QString, command);
    // As written, but for the device, the folder of the running status file, and a script's
    // pause between updates cut to a second.
    QString script = command;
    script.replace(QStringLiteral("build/morvane"), QStringLiteral("morvane"));
    script.replace(QStringLiteral("/dev/ttyUSB0"), m_display.DevicePath());
    script.replace(QStringLiteral("/dev/pts/7"), m_display.DevicePath());
    script.replace(QStringLiteral("/run/"), m_dir.path() + QStringLiteral("/run/"));
    script.replace(QStringLiteral("sleep 30"), QStringLiteral("sleep 1"));
    const QString preamble = QStringLiteral("morvane() { \"$MORVANE_PROGRAM\" \"$@\"; }\n"
                                            "make-status() { cat status.png; }\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(m_dir.path());
    // A session of its own: what the command starts in the background ends with it.
    shell.start(QStringLiteral("setsid"),
                { QStringLiteral("bash"), QStringLiteral("-c"), preamble + script });
    QVERIFY(shell.waitForStarted());
    const pid_t group = pid_t(shell.processId());
    QVERIFY(group > 0);
    const bool endless = Endless(command);
    if (endless) {
        QVERIFY2(!shell.waitForFinished(kEndlessMs),
                 qPrintable(QString::fromUtf8(shell.readAllStandardError())));
        ::kill(-group, SIGINT);
    }
    const bool finished = shell.waitForFinished(kWaitMs);
    if (!finished)
        ::kill(-group, SIGKILL);
    QVERIFY(finished);
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    const int status = shell.exitCode();
    // Whatever it left running in the background ends too.
    ::kill(-group, SIGTERM);
    // A loop of the shell's own ends as the shell was stopped; any other command ends well, or
    // as interrupted.
    const bool shellLoop = command.contains(QStringLiteral("while "));
    QVERIFY2(status == 0 || shellLoop || (endless && status == 128 + SIGINT),
             qPrintable(QStringLiteral("status %1: %2").arg(status).arg(err)));

    if (!SendsToTheDisplay(command))
        return;
    // A frame of its own reached the display whole. A command interrupted in the middle of a
    // frame leaves it cut short, told when the next frame starts: only a whole one counts.
    QDeadlineTimer deadline(kWaitMs);
    for (;;) {
        const QStringList lines = m_display.Log().split(u'\n');
        for (const QString &line : lines) {
            static const QRegularExpression numbered(QStringLiteral("^frame (\\d+):"));
            const QRegularExpressionMatch match = numbered.match(line);
            if (!match.hasMatch() || match.captured(1).toInt() <= m_frames)
                continue;
            if (line.contains(QStringLiteral("complete"))
                && line.contains(QStringLiteral("findings 0"))) {
                m_frames = int(lines.filter(numbered).size());
                return;
            }
        }
        QVERIFY2(!deadline.hasExpired(), qPrintable(m_display.Log()));
        m_display.WaitForLine(QStringLiteral("no line is this"), 200);
    }
}

void TestReadmeExamples::cleanupTestCase()
{
    QCOMPARE(m_display.Stop(SIGTERM), 0);
}

QTEST_MAIN(TestReadmeExamples)
#include "tst_readmeexamples.moc"
