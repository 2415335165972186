/*
 * Runs the display program as a child process for tests, feeds it frames and compares pictures dot
 * by dot. Start must succeed before DevicePath names anything. The waiting methods and the log
 * readers share the buffers that Collect fills, and lines stay there once read. The free functions
 * form a round trip: PatternPicture makes a source, FrameStream encodes it, SendToDevice writes
 * it, and BlackDotsDiffer checks a saved picture or one read by BrailleFrame against the source.
 */
#include "headlessdisplay.h"
#include "signalprocess.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

QString HeadlessDisplay::Program()
{
    return qEnvironmentVariable("MORVANE_PROGRAM");
}

HeadlessDisplay::~HeadlessDisplay()
{
    // A failed check leaves a test before Stop, so the child may still be running here.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool HeadlessDisplay::Start(const QStringList &options, int timeoutMs)
{
    QStringList arguments { QStringLiteral("display") };
    if (m_headless)
        arguments << QStringLiteral("--headless");
    m_process.start(Program(), arguments + options);
    const QString line = WaitForLine(QStringLiteral("Virtual display on "), timeoutMs);
    // For "Virtual display on /dev/pts/5 — " the prefix is 19 characters and end is 29, so the
    // path is the 10 between. A timeout gives an empty line, where end is -1.
    const qsizetype end = line.indexOf(QStringLiteral(" — "));
    if (end < 0)
        return false;
    m_devicePath = line.mid(int(qstrlen("Virtual display on ")),
                            end - qsizetype(qstrlen("Virtual display on ")));
    return !m_devicePath.isEmpty();
}

void HeadlessDisplay::Collect()
{
    m_partial += m_process.readAllStandardOutput();
    m_errors += m_process.readAllStandardError();
    // Only whole lines are decoded, so a read that ends inside a multi-byte character does no
    // harm; the rest waits in m_partial.
    for (qsizetype nl; (nl = m_partial.indexOf('\n')) >= 0;) {
        m_lines << QString::fromUtf8(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
    }
}

QString HeadlessDisplay::WaitForLine(const QString &prefix, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Collect();
        // The search starts at the oldest line each time, so a line that came earlier is returned
        // at once.
        for (const QString &line : std::as_const(m_lines))
            if (line.startsWith(prefix))
                return line;
        const qint64 left = timeoutMs - clock.elapsed();
        // Checked after collecting and searching, so the last lines of a program that has ended
        // are still found.
        if (left <= 0 || m_process.state() == QProcess::NotRunning)
            return {};
        m_process.waitForReadyRead(int(std::min<qint64>(left, 100)));
    }
}

QStringList HeadlessDisplay::WaitForLines(const QString &prefix, int after, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Collect();
        // With after = 2, a match at index 3 needs six lines in all; until then the loop keeps
        // waiting.
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].startsWith(prefix) && m_lines.size() > i + after)
                return m_lines.mid(i, after + 1);
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || m_process.state() == QProcess::NotRunning)
            return {};
        m_process.waitForReadyRead(int(std::min<qint64>(left, 100)));
    }
}

int HeadlessDisplay::Stop(int signalNumber, int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return -1;
    SignalProcess(m_process, signalNumber);
    // After a timeout the program is still running, and the destructor kills it.
    if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    Collect();
    return m_process.exitCode();
}

QByteArray HeadlessDisplay::Errors()
{
    Collect();
    return m_errors;
}

QString HeadlessDisplay::Log()
{
    Collect();
    return QStringLiteral("standard output:\n") + m_lines.join(QLatin1Char('\n'))
        + QString::fromUtf8(m_partial) + QStringLiteral("\nstandard error:\n")
        + QString::fromUtf8(m_errors);
}

bool SendToDevice(const QString &path, const QByteArray &bytes)
{
    // O_NOCTTY keeps the device from becoming the test's controlling terminal.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the next one starts at done.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    return done == bytes.size();
}

QImage PatternPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_Mono);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    // Along a row from x = 0 the remainders at y = 0 run 0, 3, 6, 2, so the dots go black, white,
    // white, black.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, ((x * 3 + y * 5) % 7 < 3 || x == y) ? 1 : 0);
    return picture;
}

QByteArray FrameStream(const QImage &picture, bool inverted)
{
    // The length is 2 + height x (width + 1): 30,850 bytes for 240x128.
    QByteArray stream("r\r");
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool black = qGray(picture.pixel(x, y)) < 128;
            stream += (black == inverted) ? '1' : '0';
        }
        stream += '\r';
    }
    return stream;
}

QString BlackDotsDiffer(const QImage &actual, const QImage &expected)
{
    // A picture that failed to load has size 0x0, so it is reported here.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const bool a = qGray(actual.pixel(x, y)) < 128;
            const bool e = qGray(expected.pixel(x, y)) < 128;
            if (a != e)
                return QStringLiteral("dot (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(a ? QStringLiteral("black") : QStringLiteral("white"),
                         e ? QStringLiteral("black") : QStringLiteral("white"));
        }
    return {};
}

QImage BrailleFrame(const QStringList &lines, QSize size)
{
    // Unicode's braille dots: down the left column, down the right, then the bottom row.
    constexpr int kBit[4][2] = { { 0x01, 0x08 }, { 0x02, 0x10 }, { 0x04, 0x20 }, { 0x40, 0x80 } };
    // Rounded up: 9 dots of height need 3 lines. Extra lines are ignored, such as the empty one
    // after a frame.
    if (lines.size() < (size.height() + 3) / 4)
        return {};
    QImage picture(size, QImage::Format_Mono);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    picture.fill(0);
    for (int row = 0; row < (size.height() + 3) / 4; ++row) {
        const QString &line = lines[row];
        if (line.size() != (size.width() + 1) / 2)
            return {};
        for (int column = 0; column < line.size(); ++column) {
            // The low byte holds the raised dots: U+2809 gives 0x09, both dots of the top row.
            const int bits = line[column].unicode() - 0x2800;
            if (bits < 0 || bits > 0xff)
                return {};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = column * 2 + dx, y = row * 4 + dy;
                    // At width 37 the 19th character's right column is x = 37, outside the
                    // picture, so its dots are dropped.
                    if (bits & kBit[dy][dx] && x < size.width() && y < size.height())
                        picture.setPixel(x, y, 1);
                }
        }
    }
    return picture;
}
