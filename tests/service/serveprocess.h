#pragma once
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// `morvane serve` run as a user runs it, with a runtime folder of its own, for tests that hand
// it frames. The program comes from $MORVANE_PROGRAM.
class ServeProcess
{
public:
    ServeProcess();
    ~ServeProcess();
    ServeProcess(const ServeProcess &) = delete;
    ServeProcess &operator=(const ServeProcess &) = delete;

    // The runtime folder this service and the programs Command() starts share.
    QString RuntimeFolder() const { return m_runtime.path(); }
    // Their settings folder (XDG_CONFIG_HOME), and the system's (XDG_CONFIG_DIRS), both empty
    // at first: display profiles go into morvane/displays there.
    QString ConfigFolder() const { return m_config.filePath(QStringLiteral("user")); }
    QString SystemConfigFolder() const { return m_config.filePath(QStringLiteral("system")); }
    QProcessEnvironment Environment() const { return m_environment; }

    // Starts `morvane serve` with these arguments and waits for its line that begins with
    // "Serving". False if it did not come; see Errors().
    bool Start(const QStringList &arguments, int timeoutMs = 20000);
    // Waits until standard error holds `text`, counting from `from` bytes; false at the
    // deadline or when the service ended first.
    bool WaitFor(const QString &text, int timeoutMs = 20000, qsizetype from = 0);
    QByteArray Errors();
    // The port of the HTTP door, from its line "HTTP on http://ADDRESS:PORT/"; 0 when it has
    // not said it (within timeoutMs).
    quint16 HttpPort(int timeoutMs = 20000);
    // Sends the signal and waits for the end: the exit code, or -1.
    int Stop(int signalNumber, int timeoutMs = 20000);
    QProcess &Process() { return m_process; }

    // Another morvane command in the same environment, to its end: exit code and standard
    // error.
    struct Run
    {
        int exitCode = -1;
        QByteArray errors;
    };
    Run Command(const QStringList &arguments, const QByteArray &input = {},
                int timeoutMs = 60000) const;

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_config;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_errors;
};

// The dots' checksum of the frame `morvane send` writes for these arguments, as the display
// prints it; a text saying why where there is none.
QString CrcOf(const QStringList &arguments, int timeoutMs = 60000);
// "frame N: 240x128, complete, 2.678 s, findings 0, dots crc32 123dd661": whole and clean,
// and its checksum; else "not clean: " and the line.
QString CleanFrameCrc(const QString &line);
