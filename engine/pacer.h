#pragma once
#include <chrono>
#include <cstdint>

// How a send is paced: at the nominal rate below, or as fast as the line takes the rows (for
// a line faster than the nominal rate: 65,000 dots a second is about 650 kbaud).
enum class PaceMode { Nominal, Line };

// Keeps a send at its nominal rate of 65 dots a millisecond by counting against a steady
// clock: however late the ticks come, each one is owed the steps since the send began, less
// those done. A stall is forgiven beyond a few rows' worth, so it never turns into a burst.
class Pacer
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::int64_t kStepsPerMs = 65;
    // Three rows of the widest frame: more at once would only wait in the line's queue.
    static constexpr std::int64_t kMaxOwed = 3 * 256;

    void Start(Clock::time_point now)
    {
        m_start = now;
        m_done = 0;
    }

    // Steps to run now; call Done() with those that ran.
    std::int64_t Owed(Clock::time_point now)
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - m_start);
        const std::int64_t due = elapsed.count() * kStepsPerMs / 1000;
        if (due - m_done > kMaxOwed)
            m_done = due - kMaxOwed;
        return due - m_done;
    }

    void Done(std::int64_t steps) { m_done += steps; }

private:
    Clock::time_point m_start {};
    std::int64_t m_done = 0;
};
