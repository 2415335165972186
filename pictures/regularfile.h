#pragma once
#include <QByteArray>
#include <QString>

// A file named by a path, read whole for a picture or a text. It is opened without waiting (a
// FIFO or a device opened for reading can block until a writer comes, deaf to signals) and
// what was opened is checked to be a regular file, so a name replaced by a FIFO since it was
// last looked at cannot hang the reader.
struct RegularFile
{
    enum class Problem {
        None,
        Missing, // the path names nothing (or a link to nothing, or a folder on the way is gone)
        NotAFile, // a folder, FIFO, device or socket
        Unreadable, // detail: the system's reason
        TooLarge, // size: the file's size, more than the limit asked for
    };

    Problem problem = Problem::None;
    QString detail;
    qint64 size = 0;
    QByteArray data; // what the file held when opened, when problem is None

    // Reads the file at nativePath (the path's own bytes), refused when it holds more than
    // limit bytes.
    static RegularFile Read(const QByteArray &nativePath, qint64 limit);
    // Whether the path names nothing at all: what a watch may wait for.
    static bool Missing(const QByteArray &nativePath);
};
