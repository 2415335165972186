#pragma once
#include <QByteArray>

#include <vector>

// The Telnet side of an RFC 2217 port: the bytes that go to the server, and what the server
// says back. The serial data that comes back is not kept: the display never sends any.
namespace Telnet {

constexpr quint8 kIac = 255; // interpret as command; doubled to mean the data byte 255
constexpr quint8 kDont = 254;
constexpr quint8 kDo = 253;
constexpr quint8 kWont = 252;
constexpr quint8 kWill = 251;
constexpr quint8 kSb = 250; // a subnegotiation begins
constexpr quint8 kSe = 240; // and ends

constexpr quint8 kBinary = 0; // without it a CR must be followed by NUL or LF on the wire
constexpr quint8 kSuppressGoAhead = 3;
constexpr quint8 kComPort = 44;

// COM-PORT-OPTION commands from the client; the server answers each with the same number
// plus kReplyOffset and the value it set.
constexpr quint8 kSetBaudRate = 1; // four bytes, most significant first
constexpr quint8 kSetDataSize = 2; // 5 to 8
constexpr quint8 kSetParity = 3; // 1 none, 2 odd, 3 even, 4 mark, 5 space
constexpr quint8 kSetStopSize = 4; // 1 one, 2 two, 3 one and a half
constexpr quint8 kSetControl = 5;
constexpr quint8 kReplyOffset = 100;

constexpr quint8 kControlNoFlow = 1;
constexpr quint8 kControlDtrOn = 8;
constexpr quint8 kControlRtsOff = 12;

// The data with each byte 255 doubled, as the server reads it back to the byte.
QByteArray Escape(const QByteArray &data);
// IAC verb option.
QByteArray Command(quint8 verb, quint8 option);
// IAC SB COM-PORT-OPTION command value IAC SE, the value escaped.
QByteArray ComPort(quint8 command, const QByteArray &value);

// What the server said, one event each.
struct Event
{
    enum class Kind { Will, Wont, Do, Dont, ComPort };
    Kind kind = Kind::Will;
    quint8 option = 0; // Will..Dont: the option; ComPort: the command
    QByteArray value; // ComPort: the value, unescaped
};

// Reads the server's bytes in whatever pieces they arrive. Subnegotiations of other options
// are skipped; one longer than kMaxSubnegotiation bytes is dropped whole.
class Reader
{
public:
    static constexpr qsizetype kMaxSubnegotiation = 64;

    std::vector<Event> Feed(const QByteArray &bytes);
    qint64 DataBytes() const { return m_dataBytes; }

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    void EndSubnegotiation(std::vector<Event> &events);

    State m_state = State::Data;
    quint8 m_verb = 0;
    QByteArray m_sub;
    bool m_subTooLong = false;
    qint64 m_dataBytes = 0;
};

} // namespace Telnet
