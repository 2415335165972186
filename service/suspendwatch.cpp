/*
 * Samples the time slept every two seconds and emits Resumed() when it has grown by at least 1500
 * ms since the last sample; that sample is replaced each time, so small drifts do not add up.
 */
#include "suspendwatch.h"

#include <ctime>

namespace {

qint64 Milliseconds(clockid_t clock)
{
    timespec now {};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

qint64 SleptSinceBoot()
{
    return Milliseconds(CLOCK_BOOTTIME) - Milliseconds(CLOCK_MONOTONIC);
}

} // namespace

SuspendWatch::SuspendWatch(QObject *parent, SleptClock slept)
    : QObject(parent)
    , m_slept(slept ? std::move(slept) : SleptClock(SleptSinceBoot))
    , m_last(m_slept())
{
    connect(&m_timer, &QTimer::timeout, this, &SuspendWatch::Check);
    m_timer.start(kCheckMs);
}

void SuspendWatch::Check()
{
    const qint64 slept = m_slept();
    const qint64 grown = slept - m_last;
    m_last = slept;
    if (grown >= kSleptMs)
        emit Resumed();
}

#include "moc_suspendwatch.cpp"
