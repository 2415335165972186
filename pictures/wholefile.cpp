/*
 * Writes a file through a descriptor in three steps: Open(), any number of Write() calls, then
 * Commit(). Open() picks between a temporary file to be renamed and writing in place, and
 * m_temporary records the choice: when it is empty, Commit() has nothing to rename and Discard()
 * nothing to remove. An m_fd of -1 means not open, and Write() and Commit() then return false.
 * WriteAll() runs the three steps for one file.
 */
#include "wholefile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString WriteReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

WholeFile::WholeFile(QString path, Sync sync)
    : m_path(std::move(path))
    , m_sync(sync)
{ }

// The source is left with no descriptor and no temporary name, so its destructor neither closes
// nor removes what the new object now holds.
WholeFile::WholeFile(WholeFile &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_target(std::move(other.m_target))
    , m_sync(other.m_sync)
    , m_temporary(std::exchange(other.m_temporary, QByteArray()))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_borrowed(other.m_borrowed)
    , m_error(std::move(other.m_error))
{ }

WholeFile WholeFile::Descriptor(int fd)
{
    WholeFile file({}, Sync::Later);
    file.m_fd = fd;
    file.m_borrowed = true;
    return file;
}

WholeFile::~WholeFile()
{
    Discard();
}

void WholeFile::Fail()
{
    // The reason is taken before Discard(), whose close and unlink may change errno.
    m_error = WriteReason(errno);
    Discard();
}

void WholeFile::Discard()
{
    if (m_fd >= 0 && !m_borrowed)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool WholeFile::Open()
{
    // A borrowed descriptor is already open and has no path to look up.
    if (m_borrowed)
        return m_fd >= 0;
    Discard();
    m_error.clear();
    // A link is followed: the file it leads to is replaced, the link stays.
    const QFileInfo info(m_path);
    m_target = info.isSymLink() ? info.symLinkTarget() : m_path;
    const QByteArray native = QFile::encodeName(m_target);
    struct stat existing
    {
    };
    const bool exists = ::stat(native.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        // stat succeeded, so errno is set by hand for Fail() to read.
        errno = EISDIR;
        Fail();
        return false;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        m_fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (m_fd < 0)
            Fail();
        return m_fd >= 0;
    }
    // A name no one else picks, beside the file: a rename within a folder is atomic.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = native + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".part";
        // O_EXCL makes a taken name fail with EEXIST instead of opening someone else's file; the
        // loop then tries another number.
        m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd >= 0) {
            m_temporary = name;
            break;
        }
        if (errno != EEXIST) {
            Fail();
            return false;
        }
    }
    if (m_fd < 0) {
        Fail();
        return false;
    }
    // The umask may have taken bits from the mode given to open, so the old file's mode is set
    // explicitly.
    if (exists && S_ISREG(existing.st_mode) && ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
        Fail();
        return false;
    }
    return true;
}

bool WholeFile::Write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        // May take fewer bytes than asked: of 10 bytes with 4 taken, the next round writes the
        // remaining 6.
        const ssize_t n = ::write(m_fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so one is supplied for the message.
            if (n == 0)
                errno = ENOSPC;
            m_error = WriteReason(errno);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool WholeFile::Commit()
{
    if (m_fd < 0)
        return false;
    if (m_temporary.isEmpty()) {
        // Cleared before the close, so the destructor cannot close the same number again.
        const int fd = std::exchange(m_fd, -1);
        if (m_borrowed)
            return true;
        if (::close(fd) != 0) {
            m_error = WriteReason(errno);
            return false;
        }
        return true;
    }
    // Synced before the rename, or a crash could leave the name on a file whose bytes never
    // reached the disk.
    if (m_sync == Sync::Now && ::fdatasync(m_fd) != 0) {
        Fail();
        return false;
    }
    if (::close(std::exchange(m_fd, -1)) != 0) {
        Fail();
        return false;
    }
    if (::rename(m_temporary.constData(), QFile::encodeName(m_target).constData()) != 0) {
        Fail();
        return false;
    }
    // The temporary name is gone after the rename; forgetting it keeps the destructor from
    // unlinking it.
    m_temporary.clear();
    return true;
}

QString WholeFile::WriteAll(const QString &path, const QByteArray &bytes, Sync sync)
{
    WholeFile file(path, sync);
    if (!file.Open() || !file.Write(bytes.constData(), bytes.size()) || !file.Commit())
        return file.ErrorString();
    return {};
}

QString WholeFile::SyncFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return WriteReason(errno);
    const bool synced = ::syncfs(fd) == 0;
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(fd);
    return synced ? QString() : WriteReason(error);
}
