/*
 * Builds the escaped sequences a Telnet client sends and parses the server's stream into events.
 * Feed() runs each byte through a state machine whose state, pending verb and partial
 * subnegotiation are members, so a sequence split between two calls goes on where it stopped.
 * Plain data bytes are only counted. A finished subnegotiation passes through EndSubnegotiation(),
 * which turns COM-PORT-OPTION ones into events.
 */
#include "telnetreader.h"

#include <initializer_list>

namespace Telnet {

namespace {

QByteArray Bytes(std::initializer_list<quint8> bytes)
{
    QByteArray array;
    for (const quint8 b : bytes)
        array += char(b);
    return array;
}

} // namespace

QByteArray Escape(const QByteArray &data)
{
    QByteArray escaped;
    // Each 255 adds one byte: ten bytes with two of them need twelve.
    escaped.reserve(data.size() + data.count(char(kIac)));
    for (const char c : data) {
        escaped += c;
        if (quint8(c) == kIac)
            escaped += c;
    }
    return escaped;
}

QByteArray Command(quint8 verb, quint8 option)
{
    return Bytes({ kIac, verb, option });
}

QByteArray ComPort(quint8 command, const QByteArray &value)
{
    // Only the value is escaped, so the framing stays readable as commands: kSetDataSize with the
    // byte 8 gives 255 250 44 2 8 255 240.
    return Bytes({ kIac, kSb, kComPort, command }) + Escape(value) + Bytes({ kIac, kSe });
}

std::vector<Event> Reader::Feed(const QByteArray &bytes)
{
    std::vector<Event> events;
    for (const char c : bytes) {
        const auto b = quint8(c);
        switch (m_state) {
        case State::Data:
            if (b == kIac)
                m_state = State::Iac;
            else
                ++m_dataBytes;
            break;
        case State::Iac:
            if (b == kIac) {
                ++m_dataBytes;
                m_state = State::Data;
            } else if (b >= kWill && b <= kDont) {
                m_verb = b;
                m_state = State::Verb;
            } else if (b == kSb) {
                m_sub.clear();
                m_subTooLong = false;
                m_state = State::Sub;
            } else {
                m_state = State::Data; // a command without an option (NOP, GA, ...)
            }
            break;
        case State::Verb: {
            static constexpr Event::Kind kKinds[]
                = { Event::Kind::Will, Event::Kind::Wont, Event::Kind::Do, Event::Kind::Dont };
            // The verbs run from 251 to 254 in the order of kKinds, so 253 gives index 2, Do.
            // State::Iac lets only this range through, which keeps the index inside the table.
            events.push_back({ kKinds[m_verb - kWill], b, {} });
            m_state = State::Data;
            break;
        }
        case State::Sub:
            if (b == kIac) {
                m_state = State::SubIac;
            } else if (m_sub.size() < kMaxSubnegotiation) {
                m_sub += c;
            } else {
                m_subTooLong = true;
            }
            break;
        case State::SubIac:
            if (b == kSe) {
                EndSubnegotiation(events);
                m_state = State::Data;
            } else if (b == kIac) {
                // A doubled 255 is stored once and counts as one byte towards the limit.
                if (m_sub.size() < kMaxSubnegotiation)
                    m_sub += c;
                else
                    m_subTooLong = true;
                m_state = State::Sub;
            } else {
                // A command inside a subnegotiation ends it unfinished: dropped.
                m_sub.clear();
                m_state = b == kSb ? State::Sub : State::Data;
            }
            break;
        }
    }
    return events;
}

void Reader::EndSubnegotiation(std::vector<Event> &events)
{
    // The option and command bytes must be there, but the value may be empty. 44 101 0 0 37 128
    // gives command 101 with a four-byte value, 9600.
    if (!m_subTooLong && m_sub.size() >= 2 && quint8(m_sub.at(0)) == kComPort)
        events.push_back({ Event::Kind::ComPort, quint8(m_sub.at(1)), m_sub.mid(2) });
    m_sub.clear();
}

} // namespace Telnet
