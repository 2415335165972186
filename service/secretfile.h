#pragma once
#include <QByteArray>
#include <QString>

// A secret kept in a file (the HTTP door's token, the broker's password): a regular file (a
// link to one counts) closed to group and others (0600 or 0400).
namespace SecretFile {

struct Read
{
    enum class Problem {
        None,
        Unreadable, // detail: the system's reason
        OpenToOthers, // group or others may read or write it: mode
    };
    QByteArray bytes; // the file's first bytes, at most the limit asked for
    Problem problem = Problem::None;
    QString detail;
    unsigned mode = 0;
};

// Opened once and asked about through the same descriptor: the file checked is the file read.
Read FromFile(const QString &path, qsizetype limit);

} // namespace SecretFile
