#include "readbounded.h"

#include <QFile>
#include <QFileInfo>

namespace Content {

ReadBytes ReadBounded(const QString &path, qint64 limit)
{
    ReadBytes read;
    const QFileInfo info(path);
    if (info.isDir()) {
        read.outcome = ReadBytes::Outcome::NotAFile;
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.outcome = ReadBytes::Outcome::Unreadable;
        read.reason = file.errorString();
        return read;
    }
    // A pipe or a device has no size to check first: read one byte past the limit instead.
    read.data = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        read.outcome = ReadBytes::Outcome::Unreadable;
        read.reason = file.errorString();
        read.data.clear();
    } else if (read.data.size() > limit) {
        read.outcome = ReadBytes::Outcome::TooLarge;
        read.size = info.isFile() ? std::max(info.size(), limit + 1) : limit + 1;
        read.data.clear();
    }
    return read;
}

} // namespace Content
