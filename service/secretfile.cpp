/*
 * Reads a secret through one descriptor: it is opened, its kind and mode are checked with fstat(),
 * and it is read until the limit or the end; a failed check returns before a byte is read.
 */
#include "secretfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SecretFile {

Read FromFile(const QString &path, qsizetype limit)
{
    Read read;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat info
    {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.problem = Read::Problem::Unreadable;
        // A directory, say, opens without setting errno, so EINVAL is reported for it.
        read.detail = QString::fromLocal8Bit(std::strerror(fd < 0 ? errno : EINVAL));
        if (fd >= 0)
            ::close(fd);
        return read;
    }
    // 0640 & 077 = 040 is refused; 0600 & 077 = 0 passes.
    if ((info.st_mode & 077) != 0) {
        ::close(fd);
        read.problem = Read::Problem::OpenToOthers;
        read.mode = info.st_mode & 0777;
        return read;
    }
    read.bytes = QByteArray(limit, '\0');
    qsizetype got = 0;
    while (got < read.bytes.size()) {
        const ssize_t n = ::read(fd, read.bytes.data() + got, std::size_t(read.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    read.bytes.truncate(got);
    return read;
}

} // namespace SecretFile
