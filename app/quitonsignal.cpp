/*
 * Carries signals into the Qt event loop through a non-blocking pipe. The handler writes the
 * signal number as one byte, and a notifier on the read end emits Caught from ordinary code. The
 * pipe is global because a handler receives no object.
 */
#include "quitonsignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP };
int g_pipe[2] = { -1, -1 };

// Only async-signal-safe calls here: the number goes through the pipe to the event loop.
void OnSignal(int number)
{
    // write() may change errno while the interrupted code still needs it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitOnSignal::QuitOnSignal(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == -1)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Drains the pipe; once it is empty, the non-blocking read fails and ends the loop.
        while (::read(g_pipe[0], &byte, 1) == 1)
            emit Caught(byte);
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    // Handlers go before the pipe closes, or a late signal would write to a closed descriptor.
    for (const int number : kSignals)
        ::signal(number, SIG_DFL);
    m_notifier.reset();
    if (g_pipe[0] >= 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
}

#include "moc_quitonsignal.cpp"
