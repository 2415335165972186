#pragma once
#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// `morvane display --headless` run as a user runs it, for tests that send to it. The program
// comes from $MORVANE_PROGRAM (set by CTest to the built morvane). With ShowWindow() before
// Start() it runs with its window instead, on the platform QT_QPA_PLATFORM names.
class HeadlessDisplay
{
public:
    static QString Program();

    HeadlessDisplay() = default;
    ~HeadlessDisplay();
    HeadlessDisplay(const HeadlessDisplay &) = delete;
    HeadlessDisplay &operator=(const HeadlessDisplay &) = delete;

    void ShowWindow() { m_headless = false; }

    // Starts it with these options after `display --headless`, and waits for the line that
    // names the device. False if it did not come; see Log().
    bool Start(const QStringList &options, int timeoutMs = 10000);
    QString DevicePath() const { return m_devicePath; }

    // The first line of standard output that starts with prefix, waiting up to timeoutMs;
    // empty if none came or the program ended first.
    QString WaitForLine(const QString &prefix, int timeoutMs);
    // The first line that starts with prefix and the `after` lines that follow it, waiting up
    // to timeoutMs for them all; empty if they did not all come.
    QStringList WaitForLines(const QString &prefix, int after, int timeoutMs);
    // Sends the signal and waits for the end; the exit code, or -1 if it did not end
    // normally in time.
    int Stop(int signalNumber, int timeoutMs = 10000);

    QProcess &Process() { return m_process; }
    QByteArray Errors(); // standard error so far
    QString Log(); // everything it printed, for a failure message

private:
    void Collect();

    QProcess m_process;
    bool m_headless = true;
    QString m_devicePath;
    QStringList m_lines;
    QByteArray m_partial;
    QByteArray m_errors;
};

// Writes bytes to a device path as a sender would: opened, written whole, closed. False if
// any step failed.
bool SendToDevice(const QString &path, const QByteArray &bytes);

// A picture of black and white dots with something in every row and column, different for
// every size.
QImage PatternPicture(int width, int height);

// The frame the sender writes for the picture: the start command, then each row line.
// inverted: a black dot goes as '1', else as '0'.
QByteArray FrameStream(const QImage &picture, bool inverted);

// Braille lines (2 x 4 dots a character) read back as a picture of width x height dots: black
// where a dot is raised. A null picture if a line is not all braille or the lines are not
// enough for the size.
QImage BrailleFrame(const QStringList &lines, QSize size);

// Where two pictures differ in their black dots: "" if nowhere, else the first dot that does.
QString BlackDotsDiffer(const QImage &actual, const QImage &expected);
