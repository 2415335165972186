#include "heldatfirstsay.h"
#include "signalprocess.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A pipe with no room left, blocking for whoever writes to it next: the bytes it took, or -1.
qsizetype Fill(int writeEnd)
{
    if (::fcntl(writeEnd, F_SETFL, O_NONBLOCK) == -1)
        return -1;
    const char byte = 'x';
    qsizetype filled = 0;
    while (::write(writeEnd, &byte, 1) == 1)
        ++filled;
    return errno == EAGAIN && ::fcntl(writeEnd, F_SETFL, 0) == 0 ? filled : -1;
}

// "1 0x2 ...": the process waits inside write(2) on its standard error.
bool WritingToStandardError(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/syscall").arg(pid));
    return file.open(QIODevice::ReadOnly) && file.readAll().startsWith("1 0x2 ");
}

} // namespace

HeldAtFirstSay::~HeldAtFirstSay()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    if (m_read >= 0)
        ::close(m_read);
}

bool HeldAtFirstSay::Start(const QString &program, const QStringList &arguments,
                           const QStringList &environment, int timeoutMs)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == -1)
        return false;
    m_read = fds[0];
    m_filled = Fill(fds[1]);
    m_process.setEnvironment(environment);
    // dup2 leaves the copy on standard error open across exec.
    m_process.setChildProcessModifier([fd = fds[1]] { ::dup2(fd, STDERR_FILENO); });
    if (m_filled >= 0) {
        m_process.start(program, arguments);
        m_process.waitForStarted(timeoutMs);
    }
    ::close(fds[1]);
    const auto pid = pid_t(m_process.processId());
    return pid > 0 && QTest::qWaitFor([pid] { return WritingToStandardError(pid); }, timeoutMs);
}

bool HeldAtFirstSay::SignalAndWait(int signalNumber, int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    SignalProcess(m_process, signalNumber);
    ::fcntl(m_read, F_SETFL, O_NONBLOCK);
    const bool ended = QTest::qWaitFor(
        [this] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(m_read, buffer, sizeof buffer)) > 0;)
                m_said.append(buffer, n);
            return m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    if (!ended) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    m_said.remove(0, m_filled);
    return ended;
}

int HeldAtFirstSay::ExitCode() const
{
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

int HeldAtFirstSay::Signal() const
{
    // A crashed process's exit code is the signal that ended it.
    return m_process.exitStatus() == QProcess::CrashExit ? m_process.exitCode() : 0;
}
