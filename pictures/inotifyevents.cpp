#include "inotifyevents.h"

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

InotifyEvents::InotifyEvents(QObject *parent)
    : QObject(parent)
    , m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &InotifyEvents::Read);
}

InotifyEvents::~InotifyEvents()
{
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}

int InotifyEvents::Add(const QByteArray &path, quint32 mask)
{
    if (m_fd < 0)
        return -1;
    return ::inotify_add_watch(m_fd, path.constData(), mask);
}

void InotifyEvents::Remove(int watch)
{
    // A watch the kernel ended itself (its file gone) is refused here, which is fine.
    if (m_fd >= 0 && watch >= 0)
        ::inotify_rm_watch(m_fd, watch);
}

void InotifyEvents::Read()
{
    // Everything queued is read before it is told, so that a burst of changes is judged
    // as one: a write followed by its close, a rename followed by the old file's end.
    std::vector<Event> events;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event raw {};
            std::memcpy(&raw, buffer + at, sizeof raw);
            const char *name = buffer + at + sizeof raw;
            events.push_back(
                { raw.wd, raw.mask, QByteArray(name, qsizetype(::strnlen(name, raw.len))) });
            at += ssize_t(sizeof raw + raw.len);
        }
    }
    if (!events.empty())
        emit Arrived(events);
}

#include "moc_inotifyevents.cpp"
