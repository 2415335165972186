#include "sendhost.h"

#include "serial/seriallink.h"

#include <limits>

SendHost::SendHost(SerialLink *link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    // One timer that catches up against the clock, not one tick a step: ticks come late.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &SendHost::Pace);
    if (m_link) {
        // The line went away by itself: the send stops and the user hears of it once.
        connect(m_link, &SerialLink::Lost, this, [this] { m_engine.ReportLineFailure(); });
        // Paced by the line, a row is scanned as soon as there is room for it; the timer
        // still comes by for a driver whose own buffer drains without a word to Qt.
        connect(m_link, &SerialLink::BytesWritten, this, [this] {
            if (m_paceMode == PaceMode::Line && m_timer.isActive())
                Pace();
        });
    }
}

bool SendHost::PortWrite(std::string_view text)
{
    if (!m_link)
        return false;
    if (!text.empty() && text.back() == LineProtocol::kRowEnd) {
        ++m_rowsWritten;
        m_rowWaiting = m_rowPauseMs > 0;
    }
    return m_link->PortWrite(QByteArray(text.data(), qsizetype(text.size())));
}

std::size_t SendHost::QueuedBytes()
{
    return m_link ? std::size_t(std::max<qint64>(0, m_link->QueuedBytes())) : 0;
}

void SendHost::SetPacing(bool run)
{
    if (!run) {
        if (m_timer.isActive()) {
            m_timer.stop();
            emit PacingStopped();
        }
        return;
    }
    if (m_timer.isActive())
        return; // a second start goes on at the same pace
    m_pacer.Start(Pacer::Clock::now());
    m_rowWaiting = false;
    m_timer.start();
}

void SendHost::Pace()
{
    const auto now = Pacer::Clock::now();
    if (m_rowPauseMs > 0) {
        if (m_rowWaiting) {
            // The pause begins once the row has left the program.
            if (QueuedBytes() > 0) {
                m_pacer.Start(now);
                return;
            }
            m_rowWaiting = false;
            m_pauseUntil = now + std::chrono::milliseconds(m_rowPauseMs);
        }
        if (now < m_pauseUntil) {
            m_pacer.Start(now);
            return;
        }
    }
    // By the line, as many steps as the engine takes: it stops at two rows queued.
    const std::int64_t owed = m_paceMode == PaceMode::Line
        ? std::numeric_limits<std::int64_t>::max()
        : m_pacer.Owed(now);
    std::int64_t done = 0;
    const int rowsBefore = m_rowsWritten;
    while (done < owed && m_engine.SendStep()) {
        ++done;
        if (m_rowWaiting && m_rowsWritten != rowsBefore)
            break;
    }
    m_pacer.Done(done);
}

#include "moc_sendhost.cpp"
