#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

// Tells when the machine has woken from a suspend: the time spent asleep counts on the boot
// clock but not on the monotonic one, so the gap between them grows by it. A display that
// lost its power meanwhile shows nothing until it is sent its frame again.
class SuspendWatch : public QObject
{
    Q_OBJECT
public:
    // The time slept so far, in milliseconds; by default CLOCK_BOOTTIME - CLOCK_MONOTONIC.
    using SleptClock = std::function<qint64()>;

    explicit SuspendWatch(QObject *parent = nullptr, SleptClock slept = {});

    static constexpr int kCheckMs = 2000;
    // A gap that grows less than this is the clocks' own drift, not a sleep.
    static constexpr qint64 kSleptMs = 1500;

signals:
    void Resumed();

private:
    void Check();

    SleptClock m_slept;
    qint64 m_last = 0;
    QTimer m_timer;
};
