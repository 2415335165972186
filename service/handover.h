#pragma once
#include "send/displayoptions.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The local socket's protocol between `morvane serve` and a `morvane send` that hands its
// frames over. Each message is a JSON object and a body, each after its length:
//
//   u32 header length (big-endian), header (a JSON object in UTF-8),
//   u32 body length (big-endian), body
//
// The service speaks first ("hello" with the display's facts); the sender then hands frames
// over ("frame", the frame as mounted in the body, a PNG) and hears of each ("sent", "shown",
// "replaced", "gone" or "refused").
namespace HandOver {

inline constexpr qint64 kMaxHeaderBytes = 64 * 1024;
inline constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

struct Message
{
    QJsonObject header;
    QByteArray body;
};

QByteArray Encode(const Message &message);

// The service's first words: the display a frame is to be drawn for, and whether the device
// is there now.
struct Hello
{
    DisplayOptions display;
    bool connected = false;
};
Message HelloMessage(const Hello &hello);
// A hello as the service said it; nothing when it is none.
std::optional<Hello> ReadHello(const Message &message);

// A frame handed over: drawn for the display as the hello told it (its size, turned and
// mirrored as mounted), as a PNG.
Message FrameMessage(const QByteArray &png);
// The PNG of a frame handed over; nothing when the message is no frame.
std::optional<QByteArray> ReadFrame(const Message &message);

// What became of a frame handed over.
enum class Answer {
    Sent, // it went out whole
    Shown, // the display shows these dots already
    Replaced, // a newer frame took its place before it went out
    Gone, // the device is gone; the frame goes out when it is back
    NoFrame, // it gives no frame (message says why)
    Ending, // the service is ending
    Refused, // the request is not one the service takes (message says why)
};
struct Reply
{
    Answer answer = Answer::Refused;
    qint64 frame = 0; // Sent: the frame's number since the service started
    QString crc; // Sent: the dots' checksum, as decode prints it
    QString message; // in the service's words
};
Message ReplyMessage(const Reply &reply);
std::optional<Reply> ReadReply(const Message &message);

// Takes the bytes of a stream in pieces of any size and gives its messages whole. Holds at
// most one message: a length beyond the limits, or a header that is no JSON object, ends the
// stream (Problem()) before anything more is kept.
class Reader
{
public:
    enum class Problem { None, HeaderTooLarge, BodyTooLarge, NotAnObject };

    // Takes up to `bytes` more; returns how many it took (it takes nothing once a message is
    // whole and not yet taken, nor after a problem).
    qsizetype Feed(QByteArrayView bytes);
    // The message read, once whole.
    std::optional<Message> Next();
    Problem LastProblem() const { return m_problem; }
    // Bytes it still needs for the message it is reading (at least 1 while reading).
    qint64 Wanted() const;

private:
    enum class Part { HeaderLength, Header, BodyLength, Body, Whole };
    void Advance();

    Part m_part = Part::HeaderLength;
    qint64 m_length = 0; // of the part being read
    QByteArray m_piece; // of the part being read
    Message m_message;
    Problem m_problem = Problem::None;
};

} // namespace HandOver
