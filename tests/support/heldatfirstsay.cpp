#include "heldatfirstsay.h"

#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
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
    if (m_filled < 0) {
        ::close(fds[1]);
        return false;
    }
    QByteArrayList strings { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        strings.append(argument.toLocal8Bit());
    const qsizetype argumentCount = strings.size();
    for (const QString &variable : environment)
        strings.append(variable.toLocal8Bit());
    std::vector<char *> pointers;
    for (QByteArray &string : strings)
        pointers.push_back(string.data());
    pointers.insert(pointers.begin() + argumentCount, nullptr);
    pointers.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::execve(pointers[0], pointers.data(), pointers.data() + argumentCount + 1);
        ::_exit(127);
    }
    ::close(fds[1]);
    if (m_pid < 0)
        return false;
    return QTest::qWaitFor([this] { return WritingToStandardError(m_pid); }, timeoutMs);
}

bool HeldAtFirstSay::SignalAndWait(int signalNumber, int timeoutMs)
{
    if (m_pid <= 0)
        return false;
    ::kill(m_pid, signalNumber);
    ::fcntl(m_read, F_SETFL, O_NONBLOCK);
    const bool ended = QTest::qWaitFor(
        [this] {
            char buffer[4096];
            for (ssize_t n; (n = ::read(m_read, buffer, sizeof buffer)) > 0;)
                m_said.append(buffer, n);
            return ::waitpid(m_pid, &m_status, WNOHANG) == m_pid;
        },
        timeoutMs);
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &m_status, 0);
    }
    m_pid = -1;
    m_said.remove(0, m_filled);
    return ended;
}

int HeldAtFirstSay::ExitCode() const
{
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int HeldAtFirstSay::Signal() const
{
    return WIFSIGNALED(m_status) ? WTERMSIG(m_status) : 0;
}
