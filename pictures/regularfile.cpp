/*
 * Loads a regular file into memory in one read and reports failure as a Problem. The descriptor is
 * opened first and checked itself, not the path again, so the checks speak of the very file that
 * is then read. Missing() asks only about the path and opens nothing.
 */
#include "regularfile.h"

#include <QFile>

#include <system_error>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace

RegularFile RegularFile::Read(const QByteArray &nativePath, qint64 limit)
{
    RegularFile read;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        read.problem = error == ENOENT || error == ENOTDIR ? Problem::Missing : Problem::Unreadable;
        read.detail = SystemReason(error);
        return read;
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        read.problem = Problem::NotAFile;
        return read;
    }
    QFile file;
    // Once this succeeds, file owns fd and closes it on the returns below; until then fd is closed
    // by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        read.problem = Problem::Unreadable;
        read.detail = file.errorString();
        return read;
    }
    // What the file held when opened; a file still growing is read no further.
    read.size = file.size();
    // A file of exactly limit bytes is still read.
    if (read.size > limit) {
        read.problem = Problem::TooLarge;
        return read;
    }
    read.data = file.read(read.size);
    if (file.error() != QFileDevice::NoError) {
        read.problem = Problem::Unreadable;
        read.detail = file.errorString();
        // Bytes read before the error are dropped, so no partial content is handed on.
        read.data.clear();
    }
    return read;
}

bool RegularFile::Missing(const QByteArray &nativePath)
{
    struct stat status
    {
    };
    return ::stat(nativePath.constData(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR);
}
