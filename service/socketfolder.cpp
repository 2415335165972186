#include "socketfolder.h"

#include "serial/porturl.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace SocketFolder {

namespace {

// A socket's path must fit sockaddr_un's 108 bytes with its terminating NUL.
constexpr qsizetype kMaxSocketPathBytes = 107;

QString Errno(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder of ours that no one else may enter or change: not a link, owned by this user, no
// rights for group or others. Made when missing and asked to.
bool Safe(const QString &path, bool make, Folder &folder)
{
    const QByteArray native = QFile::encodeName(path);
    if (make && ::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        folder.problemPath = path;
        folder.problem = Errno(errno);
        return false;
    }
    struct stat info
    {
    };
    if (::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT || make) {
            folder.problemPath = path;
            folder.problem = Errno(errno);
        }
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        folder.problemPath = path;
        folder.problem = Errno(EPERM);
        return false;
    }
    return true;
}

QString Base()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QFile::decodeName(runtime);
    // Cron and ssh without a session manager leave XDG_RUNTIME_DIR out; the session's folder
    // is still the user's own while the user is logged in.
    const QString session = QStringLiteral("/run/user/%1").arg(::geteuid());
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(session).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid())
        return session;
    return {};
}

// The device path as a file name: '/' becomes '-', anything but letters, digits, '_' and '.'
// becomes %XX (a '-' too, so that /dev/a-b and /dev/a/b differ). A name too long for a socket
// is replaced by a digest.
QString FileName(const QString &folder, const QString &device, const char *suffix)
{
    QByteArray path = QFile::encodeName(device);
    while (path.startsWith('/'))
        path.remove(0, 1);
    QByteArray name;
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (c >= '0' && c <= '9') || c == '_' || (c == '.' && !name.isEmpty());
        if (plain)
            name += c;
        else if (c == '/')
            name += '-';
        else
            name += '%' + QByteArray::number(quint8(c), 16).rightJustified(2, '0');
    }
    const QString whole = folder + u'/' + QString::fromLatin1(name) + QLatin1String(suffix);
    if (QFile::encodeName(whole).size() <= kMaxSocketPathBytes && name.size() <= 80)
        return whole;
    const QByteArray digest
        = QCryptographicHash::hash(QFile::encodeName(device), QCryptographicHash::Sha256)
              .toHex()
              .left(32);
    return folder + QStringLiteral("/h-") + QString::fromLatin1(digest) + QLatin1String(suffix);
}

} // namespace

Folder Find(bool make)
{
    Folder folder;
    QString base = Base();
    if (base.isEmpty()) {
        // No runtime folder at all: one of our own under /tmp, checked as strictly.
        base = QStringLiteral("/tmp/morvane-%1").arg(::geteuid());
        if (!Safe(base, make, folder))
            return folder;
        folder.path = base;
        return folder;
    }
    const QString path = base + QStringLiteral("/morvane");
    if (Safe(path, make, folder))
        folder.path = path;
    return folder;
}

QString SocketPath(const QString &folder, const QString &device)
{
    return FileName(folder, device, ".socket");
}

QString LockPath(const QString &folder, const QString &device)
{
    return FileName(folder, device, ".lock");
}

QStringList DeviceNames(const QString &device)
{
    // A port on another machine is known by its URL alone; as a path it would depend on the
    // folder each program started in.
    if (IsPortUrl(device))
        return { device };
    QStringList names { QDir::cleanPath(QFileInfo(device).absoluteFilePath()) };
    const QString real = QFileInfo(device).canonicalFilePath();
    if (!real.isEmpty() && !names.contains(real))
        names << real;
    return names;
}

QStringList SocketsThere(const QString &device)
{
    const Folder folder = Find(false);
    if (folder.path.isEmpty())
        return {};
    QStringList names = DeviceNames(device);
    std::reverse(names.begin(), names.end());
    QStringList sockets;
    for (const QString &name : names) {
        const QString path = SocketPath(folder.path, name);
        if (QFile::exists(path))
            sockets << path;
    }
    return sockets;
}

} // namespace SocketFolder
