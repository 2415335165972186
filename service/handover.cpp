/*
 * Turns the messages between service and sender into bytes and back. One half builds and reads
 * typed messages, with a word under "reply" or "request" in the JSON header telling the kinds
 * apart; the other half is the framing, written by Encode and taken apart by Reader. Bytes go in
 * through Reader::Feed, Advance moves from part to part as each fills, and Next hands out the
 * message and makes room for the following one. The Read functions return nothing for a message of
 * another kind, so a caller can try them in turn.
 */
#include "handover.h"

#include <QJsonDocument>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace HandOver {

namespace {

// Big-endian whatever the machine: 300 gives the bytes 00 00 01 2C.
QByteArray Length(qint64 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(quint32(length), bytes.data());
    return bytes;
}

} // namespace

// Both lengths count bytes, the header's after it has become UTF-8. An empty object with no body
// makes 10 bytes: 00 00 00 02, the two braces, 00 00 00 00.
QByteArray Encode(const Message &message)
{
    const QByteArray header = QJsonDocument(message.header).toJson(QJsonDocument::Compact);
    return Length(header.size()) + header + Length(message.body.size()) + message.body;
}

namespace {

const QString kHello = QStringLiteral("hello");
const QString kFrame = QStringLiteral("frame");
const QString kReply = QStringLiteral("reply");
const QString kRequest = QStringLiteral("request");

// Read in both directions, by ReplyMessage and ReadReply. An Answer without a row here would go
// out as an empty word, which ReadReply does not know.
constexpr std::pair<Answer, const char *> kAnswers[] = {
    { Answer::Sent, "sent" },         { Answer::Shown, "shown" },
    { Answer::Replaced, "replaced" }, { Answer::Gone, "gone" },
    { Answer::NoFrame, "no-frame" },  { Answer::Ending, "ending" },
    { Answer::Refused, "refused" },
};

} // namespace

Message HelloMessage(const Hello &hello)
{
    const DisplayOptions &d = hello.display;
    return { { { kReply, kHello },
               { QStringLiteral("version"), 1 },
               { QStringLiteral("display"), d.name },
               { QStringLiteral("port"), d.device },
               { QStringLiteral("settings"), d.settings },
               { QStringLiteral("width"), d.frame.width() },
               { QStringLiteral("height"), d.frame.height() },
               { QStringLiteral("invert"), d.invert },
               { QStringLiteral("rotate"), d.rotation },
               { QStringLiteral("mirror"), d.mirror },
               { QStringLiteral("row-delay"), d.rowDelayMs },
               { QStringLiteral("pace"),
                 d.pace == PaceMode::Line ? QStringLiteral("line") : QStringLiteral("nominal") },
               { QStringLiteral("connected"), hello.connected } },
             {} };
}

// Missing or mistyped keys read as empty, zero or false, because QJsonValue converts without an
// error. The keys have to stay the same as in HelloMessage.
std::optional<Hello> ReadHello(const Message &message)
{
    const QJsonObject &h = message.header;
    if (h.value(kReply).toString() != kHello)
        return std::nullopt;
    Hello hello;
    DisplayOptions &d = hello.display;
    d.name = h.value(QStringLiteral("display")).toString();
    d.device = h.value(QStringLiteral("port")).toString();
    d.settings = h.value(QStringLiteral("settings")).toString();
    d.frame = QSize(h.value(QStringLiteral("width")).toInt(),
                    h.value(QStringLiteral("height")).toInt());
    d.invert = h.value(QStringLiteral("invert")).toBool();
    d.rotation = h.value(QStringLiteral("rotate")).toInt();
    d.mirror = h.value(QStringLiteral("mirror")).toBool();
    d.rowDelayMs = h.value(QStringLiteral("row-delay")).toInt();
    // Every word but "line" counts as nominal, a missing one too.
    d.pace = h.value(QStringLiteral("pace")).toString() == QLatin1String("line")
        ? PaceMode::Line
        : PaceMode::Nominal;
    hello.connected = h.value(QStringLiteral("connected")).toBool();
    // Both ends of each range are allowed. The size comes from the other process, so it is checked
    // before a caller can draw for it.
    const bool sized = d.frame.width() >= FrameSize::kMinWidth
        && d.frame.width() <= FrameSize::kMaxWidth && d.frame.height() >= FrameSize::kMinHeight
        && d.frame.height() <= FrameSize::kMaxHeight;
    const bool turned
        = d.rotation == 0 || d.rotation == 90 || d.rotation == 180 || d.rotation == 270;
    if (!sized || !turned)
        return std::nullopt;
    return hello;
}

Message FrameMessage(const QByteArray &png)
{
    return { { { kRequest, kFrame } }, png };
}

std::optional<QByteArray> ReadFrame(const Message &message)
{
    if (message.header.value(kRequest).toString() != kFrame)
        return std::nullopt;
    return message.body;
}

Message ReplyMessage(const Reply &reply)
{
    // The empty word is a placeholder that the loop below overwrites.
    QJsonObject header { { kReply, QString() } };
    for (const auto &[answer, word] : kAnswers) {
        if (answer == reply.answer)
            header[kReply] = QLatin1String(word);
    }
    if (reply.answer == Answer::Sent) {
        header[QStringLiteral("frame")] = reply.frame;
        header[QStringLiteral("crc32")] = reply.crc;
    }
    if (!reply.message.isEmpty())
        header[QStringLiteral("message")] = reply.message;
    return { header, {} };
}

// A hello also has a "reply" key, but its word is not in kAnswers, so it gives nothing here.
std::optional<Reply> ReadReply(const Message &message)
{
    const QString word = message.header.value(kReply).toString();
    for (const auto &[answer, text] : kAnswers) {
        if (word == QLatin1String(text)) {
            Reply reply;
            reply.answer = answer;
            // Zero when the key is absent, as in replies other than Sent; toInteger keeps all 64
            // bits.
            reply.frame = message.header.value(QStringLiteral("frame")).toInteger();
            reply.crc = message.header.value(QStringLiteral("crc32")).toString();
            reply.message = message.header.value(QStringLiteral("message")).toString();
            return reply;
        }
    }
    return std::nullopt;
}

// Counts to the end of the current part, not of the message: with two bytes of a length read, it
// gives 4 - 2 = 2.
qint64 Reader::Wanted() const
{
    if (m_part == Part::Whole || m_problem != Problem::None)
        return 0;
    const qint64 length
        = (m_part == Part::HeaderLength || m_part == Part::BodyLength) ? 4 : m_length;
    return std::max<qint64>(1, length - m_piece.size());
}

// Stops at the end of a message even if more bytes were given. Of the 10-byte message above Encode
// followed by 3 bytes, it takes 4, 2 and 4 and returns 10; the caller must call Next and then feed
// the 3 again.
qsizetype Reader::Feed(QByteArrayView bytes)
{
    qsizetype taken = 0;
    while (taken < bytes.size() && m_part != Part::Whole && m_problem == Problem::None) {
        const qint64 wanted = Wanted();
        const qsizetype piece = qsizetype(std::min<qint64>(wanted, bytes.size() - taken));
        m_piece.append(bytes.sliced(taken, piece));
        taken += piece;
        Advance();
    }
    return taken;
}

void Reader::Advance()
{
    switch (m_part) {
    case Part::HeaderLength:
    case Part::BodyLength: {
        if (m_piece.size() < 4)
            return;
        m_length = qFromBigEndian<quint32>(m_piece.constData());
        m_piece.clear();
        const bool header = m_part == Part::HeaderLength;
        // Checked before any memory is set aside for the part.
        if (m_length > (header ? kMaxHeaderBytes : kMaxBodyBytes)) {
            m_problem = header ? Problem::HeaderTooLarge : Problem::BodyTooLarge;
            return;
        }
        m_part = header ? Part::Header : Part::Body;
        // A length is only a claim until its bytes arrive, so at most 1 MiB is reserved ahead; a
        // larger body grows as it comes in.
        if (m_length > 0)
            m_piece.reserve(qsizetype(std::min<qint64>(m_length, 1024 * 1024)));
        // Feed calls Advance only after taking bytes, and an empty part has none to take. An empty
        // body completes the message; an empty header ends as NotAnObject, since no text is no
        // JSON.
        if (m_length == 0)
            Advance(); // an empty part is whole at once
        return;
    }
    case Part::Header: {
        if (m_piece.size() < m_length)
            return;
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(m_piece, &error);
        m_piece.clear();
        // Valid JSON of another kind, such as an array, is refused too.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            m_problem = Problem::NotAnObject;
            return;
        }
        m_message.header = document.object();
        m_part = Part::BodyLength;
        return;
    }
    case Part::Body:
        if (m_piece.size() < m_length)
            return;
        // Leaves m_piece empty, ready for the next message's length.
        m_message.body = std::exchange(m_piece, QByteArray());
        m_part = Part::Whole;
        return;
    case Part::Whole:
        return;
    }
}

// Starts the reader on the next message. After a problem the part is not Whole, so this gives
// nothing, and the problem stays set.
std::optional<Message> Reader::Next()
{
    if (m_part != Part::Whole)
        return std::nullopt;
    m_part = Part::HeaderLength;
    m_length = 0;
    return std::exchange(m_message, Message());
}

} // namespace HandOver
