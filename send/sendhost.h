#pragma once
#include "sourcepicture.h"

#include "engine/enginehost.h"
#include "engine/pacer.h"
#include "engine/sendengine.h"

#include <QObject>
#include <QTimer>

class SerialLink;

// The send's host that the window and the command line share: the source picture the engine
// reads, the serial line it writes to, and the pacer that runs its steps. What a send shows
// (preview, progress, light, problems) and where the frame size comes from is the window's or
// the command line's, in a subclass.
class SendHost : public QObject, public EngineHost
{
    Q_OBJECT
public:
    // link may be null for a host that writes elsewhere (it then overrides the line channel).
    explicit SendHost(SerialLink *link, QObject *parent = nullptr);

    SendEngine &Engine() { return m_engine; }
    const SendEngine &Engine() const { return m_engine; }
    SourcePicture &Source() { return m_source; }
    SerialLink *Link() const { return m_link; }
    bool Pacing() const { return m_timer.isActive(); }

    // A pause after each row line, for devices that need time to draw a row: the next row's
    // scan waits until the line has taken the row and this long has passed since.
    void SetRowPause(int milliseconds) { m_rowPauseMs = milliseconds; }
    int RowPause() const { return m_rowPauseMs; }

    // Line: the rows go out as fast as the line takes them (no more than the engine's two
    // rows wait in the queue), the next scanned as soon as the port has handed bytes on.
    void SetPaceMode(PaceMode mode) { m_paceMode = mode; }
    PaceMode CurrentPaceMode() const { return m_paceMode; }

    Colour ReadSourceDot(int x, int y) override { return m_source.ReadDot(x, y); }
    void ReadSourceRow(int x, int y, int count, Colour *out) override
    {
        m_source.ReadRow(x, y, count, out);
    }
    bool PortWrite(std::string_view text) override;
    std::size_t QueuedBytes() override;
    void SetPacing(bool run) override;

signals:
    // The steps stopped running: the frame was sent, or a problem ended it.
    void PacingStopped();

private:
    void Pace();

    SerialLink *m_link;
    SourcePicture m_source;
    SendEngine m_engine { *this };
    Pacer m_pacer;
    QTimer m_timer;
    int m_rowPauseMs = 0;
    PaceMode m_paceMode = PaceMode::Nominal;
    int m_rowsWritten = 0;
    bool m_rowWaiting = false; // a row line was written and its pause has not begun yet
    Pacer::Clock::time_point m_pauseUntil {};
};
