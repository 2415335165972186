#include "bearertoken.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BearerToken {

Read FromFile(const QString &path)
{
    Read read;
    // Opened once and asked about through the same descriptor: the file checked is the file
    // read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat info
    {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        read.problem = Read::Problem::Unreadable;
        read.detail = QString::fromLocal8Bit(std::strerror(fd < 0 ? errno : EINVAL));
        if (fd >= 0)
            ::close(fd);
        return read;
    }
    if ((info.st_mode & 077) != 0) {
        ::close(fd);
        read.problem = Read::Problem::OpenToOthers;
        read.mode = info.st_mode & 0777;
        return read;
    }
    QByteArray bytes(kMaxBytes + 1, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    const qsizetype newline = bytes.indexOf('\n');
    read.token = (newline < 0 ? bytes : bytes.left(newline)).trimmed();
    if (read.token.size() < kMinBytes || got > kMaxBytes) {
        read.problem = Read::Problem::TooShort;
        read.token.clear();
    }
    return read;
}

bool Matches(const QByteArray &token, QByteArrayView authorization)
{
    static constexpr QByteArrayView kScheme = "Bearer ";
    const bool scheme = authorization.size() > kScheme.size()
        && QByteArrayView(authorization.first(kScheme.size())).compare(kScheme, Qt::CaseInsensitive)
            == 0;
    const QByteArrayView given = scheme ? authorization.sliced(kScheme.size()) : QByteArrayView();
    // Digests of the same length compared in full: neither the token's length nor the place of
    // the first difference shows in the time taken.
    const QByteArray a = QCryptographicHash::hash(token, QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(given, QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return scheme && !token.isEmpty() && difference == 0;
}

} // namespace BearerToken
