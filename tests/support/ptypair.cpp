#include "ptypair.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>
#include <utility>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) == -1) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Programs the tests start must not inherit the device's end: the line would never hang
    // up while they hold it.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    // The master end is left raw, so what the test reads is what the link's side sent.
    termios tio {};
    ::tcgetattr(m_master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_master, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    StopSlowReader();
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

void PtyPair::StartReading()
{
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { ReadAvailable(); });
}

void PtyPair::SetReading(bool reading)
{
    if (!m_notifier)
        return;
    m_notifier->setEnabled(reading);
    if (reading)
        ReadAvailable();
}

void PtyPair::StartSlowReader(int bytesPerSecond)
{
    SetReading(false);
    m_slowReading = true;
    m_slowReader = std::thread([this, bytesPerSecond] {
        // By the clock, not by the steps taken: a thread that wakes late reads a little more,
        // so the rate holds on a busy machine.
        const auto start = std::chrono::steady_clock::now();
        qint64 taken = 0;
        char buffer[256];
        while (m_slowReading) {
            ::usleep(20000);
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            const qint64 due = elapsed.count() * bytesPerSecond / 1000 - taken;
            const ssize_t n
                = ::read(m_master, buffer, std::size_t(std::clamp<qint64>(due, 0, sizeof buffer)));
            if (n > 0) {
                m_slowReceived.append(buffer, n);
                taken += n;
            }
        }
    });
}

void PtyPair::StopSlowReader()
{
    if (!m_slowReader.joinable())
        return;
    m_slowReading = false;
    m_slowReader.join();
    m_received += std::exchange(m_slowReceived, QByteArray());
}

qint64 PtyPair::FillBuffer()
{
    const int flags = ::fcntl(m_slave, F_GETFL);
    ::fcntl(m_slave, F_SETFL, flags | O_NONBLOCK);
    const QByteArray filler(1024, 'x');
    qint64 total = 0;
    for (ssize_t n; (n = ::write(m_slave, filler.constData(), filler.size())) > 0;)
        total += n;
    ::fcntl(m_slave, F_SETFL, flags);
    return total;
}

void PtyPair::ReadAvailable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_received.append(buffer, n);
            continue;
        }
        if (n == -1 && errno == EINTR)
            continue;
        // EIO once the link has closed the slave: nothing more will come.
        if (n == 0 || errno != EAGAIN)
            m_notifier->setEnabled(false);
        return;
    }
}

termios PtyPair::FarEndTermios() const
{
    termios tio {};
    ::tcgetattr(m_slave, &tio);
    return tio;
}

void PtyPair::CloseMaster()
{
    m_notifier.reset();
    ::close(m_master);
    m_master = -1;
}
