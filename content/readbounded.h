#pragma once
#include <QByteArray>
#include <QString>

namespace Content {

// A small file read whole, never more than `limit` bytes of it.
struct ReadBytes
{
    enum class Outcome { Read, Unreadable, NotAFile, TooLarge };
    Outcome outcome = Outcome::Read;
    QByteArray data;
    QString reason; // the system's, for Unreadable
    qint64 size = 0; // for TooLarge: the file's size, or limit + 1 where it has none (a pipe)
};

ReadBytes ReadBounded(const QString &path, qint64 limit);

} // namespace Content
