#include "framesaver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String kPrefix("frame-");
const QLatin1String kSuffix(".png");

// Names of the folder taken while the display runs, by someone else: how many to step over
// before the save counts as failed.
constexpr int kTakenNames = 1000;

// The number of a frame-NNNN.png, -1 for any other name.
qint64 FrameNumber(const QString &name)
{
    if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix))
        return -1;
    const QStringView digits
        = QStringView(name).mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.isEmpty() || digits.size() > 15)
        return -1;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    return digits.toLongLong();
}

} // namespace

FrameSaver::~FrameSaver()
{
    if (m_folder >= 0)
        ::close(m_folder);
}

QString FrameSaver::FileName(qint64 number)
{
    return kPrefix + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')) + kSuffix;
}

bool FrameSaver::Fail(int error)
{
    m_osError = error;
    return false;
}

bool FrameSaver::Open(const QString &folder)
{
    m_path = folder;
    m_folder = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return Fail(errno);
    // A listing of its own, so that reading it moves nothing of m_folder's.
    const int listing = ::openat(m_folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        const int error = errno;
        if (listing >= 0)
            ::close(listing);
        ::close(m_folder);
        m_folder = -1;
        return Fail(error);
    }
    // Links count too, even ones to nothing: their names are taken all the same.
    while (const dirent *entry = ::readdir(entries))
        m_offset = std::max(m_offset, FrameNumber(QFile::decodeName(entry->d_name)));
    ::closedir(entries);
    return true;
}

bool FrameSaver::Save(const QImage &picture, int frameNumber)
{
    // Encoded in memory first: then only the file's own writes can fail, and each is checked.
    QByteArray png;
    QBuffer buffer(&png);
    const bool encoded = buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG");
    for (int tries = 0; tries < kTakenNames; ++tries) {
        const QString name = FileName(m_offset + frameNumber);
        m_lastPath = QDir(m_path).filePath(name);
        if (!encoded)
            return Fail(ENOMEM);
        if (Write(name, png))
            return true;
        if (m_osError != EEXIST)
            return false;
        ++m_offset; // someone has put something there since: the numbers go on after it
    }
    return false;
}

bool FrameSaver::Write(const QString &name, const QByteArray &bytes)
{
    const QByteArray file = QFile::encodeName(name);
    // A new file or none: a link in its place is not followed, a file is not replaced.
    const int fd = ::openat(m_folder, file.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(errno);
    struct stat made = {};
    ::fstat(fd, &made);
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0)
            error = EIO;
        else if (errno != EINTR)
            error = errno;
    }
    // Some file systems (NFS, a full quota) tell of a lost write only here.
    if (::close(fd) != 0 && errno != EINTR && error == 0)
        error = errno;
    if (error == 0)
        return true;
    // A frame cut short must not pass for one: the file goes, if the name is still this one's.
    struct stat now = {};
    if (::fstatat(m_folder, file.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
        ::unlinkat(m_folder, file.constData(), 0);
    return Fail(error);
}
