#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>

// Lets bytes through no faster than a serial line at a given baud rate carries them: 10 bits a
// byte for 8N1 (a start bit, eight data bits, a stop bit). Counts against a steady clock from
// when bytes began to wait, so late reads catch up with what the line carried meanwhile, but an
// idle line saves up nothing: the next bytes still take their time on the wire.
class LineThrottle
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kBitsPerByte = 10;
    // Reads smaller than this much of the line are not worth a wake-up.
    static constexpr std::chrono::microseconds kReadInterval { 2000 };

    // A baud rate of 0 or less lets everything through at once.
    explicit LineThrottle(int baud = 0)
        : m_baud(baud)
    { }

    bool IsLimited() const { return m_baud > 0; }
    double BytesPerSecond() const { return double(m_baud) / kBitsPerByte; }

    void Start(Clock::time_point now)
    {
        m_start = now;
        m_consumed = 0;
        m_drained = false;
    }

    // Bytes that may be read now; call Consumed() with those that were. The first call after
    // Drained() is taken as the moment new bytes arrived.
    std::int64_t Allowance(Clock::time_point now)
    {
        if (!IsLimited())
            return INT64_MAX;
        if (m_drained)
            Start(now);
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        return std::max<std::int64_t>(0, std::int64_t(seconds * BytesPerSecond()) - m_consumed);
    }

    void Consumed(std::int64_t bytes) { m_consumed += bytes; }

    // Everything the sender wrote has been read: the line is idle until bytes wait again.
    void Drained() { m_drained = true; }

    // How long to wait before the next read when nothing is allowed now.
    std::chrono::microseconds Pause() const
    {
        const auto oneByte = std::chrono::microseconds(std::int64_t(1e6 / BytesPerSecond()) + 1);
        return std::max(oneByte, kReadInterval);
    }

private:
    int m_baud = 0;
    Clock::time_point m_start {};
    std::int64_t m_consumed = 0;
    bool m_drained = false;
};
