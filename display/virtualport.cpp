#include "virtualport.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr qsizetype kReadSize = 4096;

// Where the symbolic link at path leads, as written in it; empty if it is no link.
QByteArray LinkTarget(const QByteArray &path)
{
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
    return n > 0 && n < target.size() ? target.left(n) : QByteArray();
}

} // namespace

VirtualPort::VirtualPort(QObject *parent)
    : QObject(parent)
{
    m_resume.setSingleShot(true);
    m_resume.setTimerType(Qt::PreciseTimer);
    connect(&m_resume, &QTimer::timeout, this, [this] {
        m_notifier->setEnabled(true);
        ReadAvailable();
    });
    m_buffer.resize(kReadSize);
}

VirtualPort::~VirtualPort()
{
    RemoveLink();
    m_notifier.reset();
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool VirtualPort::Fail(Problem problem, int error)
{
    m_problem = problem;
    m_osError = error;
    return false;
}

bool VirtualPort::Open()
{
    char name[256] = {};
    // Raw from the start: a sender that does not set the line up itself (cat, a script)
    // must not have its CRs turned into LFs or its bytes taken as control characters.
    termios raw {};
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B115200);
    raw.c_cflag |= CREAD | CLOCAL;
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == -1) {
        m_master = m_slave = -1;
        return Fail(Problem::OpenPty, errno);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    m_devicePath = QString::fromLocal8Bit(name);

    m_throttle.Start(LineThrottle::Clock::now());
    m_notifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &VirtualPort::ReadAvailable);
    return true;
}

bool VirtualPort::MakeLink(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat existing = {};
    if (::lstat(name.constData(), &existing) == 0) {
        // A link to a pseudo-terminal is what a display that was killed leaves behind; anything
        // else at the path is someone's and stays.
        const QByteArray target = S_ISLNK(existing.st_mode) ? LinkTarget(name) : QByteArray();
        if (!target.startsWith("/dev/pts/"))
            return Fail(Problem::LinkExists, EEXIST);
        // The pseudo-terminal's node lasts as long as someone has it open: while it is there, the
        // link is in use (another display's, or a sender's still), and taking it over would
        // leave that one without it.
        struct stat device = {};
        if (::stat(name.constData(), &device) == 0 || errno != ENOENT) {
            m_existingTarget = QFile::decodeName(target);
            return Fail(Problem::LinkInUse, EBUSY);
        }
        if (::unlink(name.constData()) == -1 && errno != ENOENT)
            return Fail(Problem::Link, errno);
    }
    if (::symlink(QFile::encodeName(m_devicePath).constData(), name.constData()) == -1)
        return Fail(errno == EEXIST ? Problem::LinkExists : Problem::Link, errno);
    struct stat made = {};
    ::lstat(name.constData(), &made);
    m_linkDevice = made.st_dev;
    m_linkInode = made.st_ino;
    m_linkPath = path;
    return true;
}

void VirtualPort::RemoveLink()
{
    if (m_linkPath.isEmpty())
        return;
    // Only the link this display made, still leading to its device: another may stand there now.
    const QByteArray name = QFile::encodeName(m_linkPath);
    struct stat now = {};
    if (::lstat(name.constData(), &now) == 0 && S_ISLNK(now.st_mode) && now.st_dev == m_linkDevice
        && now.st_ino == m_linkInode && LinkTarget(name) == QFile::encodeName(m_devicePath))
        ::unlink(name.constData());
    m_linkPath.clear();
}

void VirtualPort::SetBaud(int baud)
{
    m_throttle = LineThrottle(baud);
    m_throttle.Start(LineThrottle::Clock::now());
}

void VirtualPort::ReadAvailable()
{
    const auto now = LineThrottle::Clock::now();
    const std::int64_t allowance = m_throttle.Allowance(now);
    if (allowance <= 0) {
        // Leave the bytes in the pseudo-terminal's buffer: when it is full, the sender's
        // writes wait, as they would for a real line.
        m_notifier->setEnabled(false);
        m_resume.start(int((m_throttle.Pause().count() + 999) / 1000));
        return;
    }
    const qsizetype want = qsizetype(std::min<std::int64_t>(allowance, kReadSize));
    const ssize_t n = ::read(m_master, m_buffer.data(), size_t(want));
    if (n <= 0)
        return; // EAGAIN: nothing there after all; EIO cannot happen while m_slave is open
    m_throttle.Consumed(n);
    int waiting = 0;
    if (n < want || (::ioctl(m_master, FIONREAD, &waiting) == 0 && waiting == 0))
        m_throttle.Drained();
    emit Received(QByteArray(m_buffer.constData(), n));
}

#include "moc_virtualport.cpp"
