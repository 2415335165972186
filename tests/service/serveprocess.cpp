/*
 * Runs the display program as child processes for tests and judges them by what they print and how
 * they exit. A service is started once, its standard error gathers in one growing log, and waiting
 * for a line or finding the port means searching that log. One-off commands run beside it in the
 * same environment. The two free functions give a frame's checksum as text, one from the bytes of
 * a send, one from a printed line, so that a test can compare them.
 */
#include "serveprocess.h"

#include "headlessdisplay.h"

#include "engine/streamdecoder.h"
#include "signalprocess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>
#include <string_view>
#include <zlib.h>

ServeProcess::ServeProcess()
    : m_environment(QProcessEnvironment::systemEnvironment())
{
    // The XDG rules want a runtime folder that only its owner can enter.
    QFile::setPermissions(m_runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigFolder());
    m_environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), SystemConfigFolder());
    m_process.setProcessEnvironment(m_environment);
}

ServeProcess::~ServeProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool ServeProcess::Start(const QStringList &arguments, int timeoutMs)
{
    m_process.start(HeadlessDisplay::Program(),
                    QStringList { QStringLiteral("serve") } + arguments);
    return WaitFor(QStringLiteral("Serving"), timeoutMs);
}

QByteArray ServeProcess::Errors()
{
    // Reading empties the process's own buffer, so the text is appended here; offsets into the log
    // stay valid as `from` for WaitFor().
    m_errors += m_process.readAllStandardError();
    return m_errors;
}

quint16 ServeProcess::HttpPort(int timeoutMs)
{
    if (!WaitFor(QStringLiteral("HTTP on http://"), timeoutMs))
        return 0;
    const QByteArray log = Errors();
    const qsizetype at = log.indexOf("HTTP on http://");
    const qsizetype end = log.indexOf("/,", at + 15);
    const QByteArray url = log.mid(at + 15, end - at - 15);
    return quint16(url.mid(url.lastIndexOf(':') + 1).toUInt());
}

bool ServeProcess::WaitFor(const QString &text, int timeoutMs, qsizetype from)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray wanted = text.toUtf8();
    for (;;) {
        if (Errors().indexOf(wanted, from) >= 0)
            return true;
        // One more read after the end or the deadline catches text that came after the search
        // above.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return Errors().indexOf(wanted, from) >= 0;
        // This wakes early for standard output, the default read channel, not for standard error;
        // the 50 ms cap is what gets the log looked at again.
        m_process.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 50)));
    }
}

int ServeProcess::Stop(int signalNumber, int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    SignalProcess(m_process, signalNumber);
    // A service killed by the signal counts as -1, so an exit code means that it ended by itself.
    // After a timeout it still runs, until the destructor kills it.
    if (!m_process.waitForFinished(timeoutMs) || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    Errors();
    return m_process.exitCode();
}

ServeProcess::Run ServeProcess::Command(const QStringList &arguments, const QByteArray &input,
                                        int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(HeadlessDisplay::Program(), arguments);
    process.write(input);
    // The channel closes only once the buffered input is written; the program then sees the end of
    // its input.
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        run.errors = "did not end in time: " + process.readAllStandardError();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = process.readAllStandardError();
    return run;
}

QString CrcOf(const QStringList &arguments, int timeoutMs)
{
    QProcess send;
    send.start(HeadlessDisplay::Program(),
               QStringList { "send" } + arguments + QStringList { "-o", "-", "-q" });
    if (!send.waitForFinished(timeoutMs) || send.exitCode() != 0)
        return QStringLiteral("send failed: ")
            + QString::fromLocal8Bit(send.readAllStandardError());
    struct Last : StreamDecoder::Listener
    {
        QString crc;
        void FrameEnded(const DecodedFrame &frame) override
        {
            const auto value = ::crc32(::crc32(0, nullptr, 0),
                                       reinterpret_cast<const Bytef *>(frame.dots.data()),
                                       uInt(frame.dots.size()));
            // Padded to eight digits: 0x1a2b becomes "00001a2b". With several frames the last one
            // stays.
            crc = QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0'));
        }
    } last;
    StreamDecoder decoder(last);
    const QByteArray bytes = send.readAllStandardOutput();
    decoder.Feed(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    decoder.Finish();
    return last.crc;
}

QString CleanFrameCrc(const QString &line)
{
    // The comma and space before "complete" keep ", incomplete," from matching.
    if (!line.contains(QStringLiteral(", complete,"))
        || !line.contains(QStringLiteral("findings 0,")))
        return QStringLiteral("not clean: ") + line;
    return line.section(QLatin1Char(' '), -1);
}
