/*
 * Turns the first bytes of a connection into a request head, keeping nothing between calls.
 * Parse() finds the end of the head with HeadEnd(), splits it into lines and checks them with
 * Token(), Printable() and Length(). After Incomplete the caller parses again from the first byte
 * once more have come, so it must still hold the earlier ones.
 */
#include "httphead.h"

namespace HttpHead {

namespace {

// Where the head ends (past its blank line), or -1. A bare LF ends lines too, as clients
// typed by hand send them.
qsizetype HeadEnd(QByteArrayView bytes)
{
    // In "GET / HTTP/1.1\r\n\r\n" the first LF is at 15 with CR and LF after it, so the result is
    // 18, the whole length.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            return i + 2;
        if (i + 2 < bytes.size() && bytes[i + 1] == '\r' && bytes[i + 2] == '\n')
            return i + 3;
    }
    return -1;
}

bool Printable(QByteArrayView text)
{
    for (const char c : text) {
        // Plain char may be signed: without the cast, bytes from 0x80 up would compare as below
        // 0x20 and UTF-8 text would be refused.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

bool Token(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == ':' || c == '(' || c == ')' || c == '"' || c == '/')
            return false;
    }
    return true;
}

std::optional<qint64> Length(QByteArrayView text)
{
    // With 15 digits at most the value stays below 10^15, so the qint64 cannot overflow. A sign, a
    // space or a list such as "5, 5" is refused below.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QByteArray Head::Field(QByteArrayView name) const
{
    for (const auto &[field, value] : fields) {
        if (field == name)
            return value;
    }
    return {};
}

bool Head::Has(QByteArrayView name) const
{
    for (const auto &field : fields) {
        if (field.first == name)
            return true;
    }
    return false;
}

QByteArray Head::Path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

Parsed Parse(QByteArrayView bytes)
{
    Parsed parsed;
    // Blank lines before a request are allowed (RFC 9112, 2.2).
    qsizetype start = 0;
    while (start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    const QByteArrayView rest = bytes.sliced(start);
    const qsizetype end = HeadEnd(rest.first(std::min(rest.size(), kMaxHeadBytes)));
    if (end < 0) {
        parsed.problem = rest.size() >= kMaxHeadBytes ? Problem::TooLarge : Problem::Incomplete;
        return parsed;
    }
    Head &head = parsed.head;
    // Skipped blank lines count too, as the caller measures from the first byte it passed in.
    head.size = start + end;
    // Set ahead of the checks, so that a plain early return reports it; the head may be partly
    // filled then.
    parsed.problem = Problem::Malformed;
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> split;
        for (qsizetype from = 0; from < end;) {
            qsizetype nl = rest.indexOf('\n', from);
            QByteArrayView line = rest.sliced(from, nl - from);
            if (line.endsWith('\r'))
                line.chop(1);
            split << line;
            from = nl + 1;
        }
        return split;
    }();
    // The request line: METHOD SP TARGET SP HTTP/x.y
    const QByteArrayView request = lines.first();
    // Two spaces in a row give an empty word: "GET  HTTP/1.1" has three words, but an empty
    // target.
    const QList<QByteArray> words = request.toByteArray().split(' ');
    if (words.size() != 3 || !Token(words[0]) || words[1].isEmpty() || !Printable(words[1])
        || words[1].contains(' ') || !words[2].startsWith("HTTP/1."))
        return parsed;
    head.method = words[0];
    head.target = words[1];
    std::optional<qint64> length;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        // A space before the colon fails here, and so does a continuation line that starts with
        // one.
        if (colon <= 0 || !Token(line.first(colon)) || !Printable(line))
            return parsed;
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed();
        head.fields.append({ name, value });
        if (name == "content-length") {
            const std::optional<qint64> given = Length(value);
            // Repeated lengths are compared as numbers: "5" then "05" passes, "5" then "6" does
            // not.
            if (!given || (length && *length != *given)) {
                parsed.problem = Problem::BadLength;
                return parsed;
            }
            length = given;
        } else if (name == "transfer-encoding") {
            head.chunked = true;
        }
    }
    head.contentLength = length.value_or(0);
    parsed.problem = Problem::None;
    return parsed;
}

} // namespace HttpHead
