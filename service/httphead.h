#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <optional>

// The head of an HTTP/1.x request (its request line and header fields), read before anything
// else of the request is kept: what a request asks for and how large its body is decide
// whether the body is read at all.
namespace HttpHead {

// Request line and header fields together; a larger head is refused.
inline constexpr qsizetype kMaxHeadBytes = 16 * 1024;

struct Head
{
    QByteArray method;
    QByteArray target; // as sent: the path and the query
    QList<QPair<QByteArray, QByteArray>> fields; // names in lower case, values trimmed
    qsizetype size = 0; // bytes of the head, its blank line included
    qint64 contentLength = 0; // 0 when not given
    bool chunked = false; // Transfer-Encoding given (only chunked bodies have it)

    // The value of the first field of that name (in lower case); empty when there is none.
    QByteArray Field(QByteArrayView name) const;
    bool Has(QByteArrayView name) const;
    // The target's path, before any '?'.
    QByteArray Path() const;
};

enum class Problem {
    None,
    Incomplete, // the blank line that ends the head has not come yet
    TooLarge, // no end within kMaxHeadBytes
    Malformed, // no request line of three words, a field without a name and colon, a control
               // character
    BadLength, // a Content-Length that is no number, or two that differ
};

struct Parsed
{
    Problem problem = Problem::Incomplete;
    Head head;
};

// Reads the head from the first bytes of a connection (any number of them).
Parsed Parse(QByteArrayView bytes);

} // namespace HttpHead
