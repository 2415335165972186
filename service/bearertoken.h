#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The secret an HTTP door open beyond this machine asks of every request, as
// "Authorization: Bearer TOKEN", read from a file only its owner may read.
namespace BearerToken {

// Shorter is guessed too soon over a network.
inline constexpr qsizetype kMinBytes = 16;
inline constexpr qsizetype kMaxBytes = 4096;

struct Read
{
    enum class Problem {
        None,
        Unreadable, // detail: the system's reason
        OpenToOthers, // group or others may read or write it: mode
        TooShort, // fewer than kMinBytes (after trimming), or more than kMaxBytes
    };
    QByteArray token;
    Problem problem = Problem::None;
    QString detail;
    unsigned mode = 0;
};

// The token: the file's first line, trimmed. The file must be a regular file (a link to one
// counts), closed to group and others (0600 or 0400).
Read FromFile(const QString &path);

// Whether an Authorization field's value is "Bearer " and the token. Takes as long whatever
// the value, so that the time of a refusal tells nothing of the token.
bool Matches(const QByteArray &token, QByteArrayView authorization);

} // namespace BearerToken
