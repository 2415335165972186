#pragma once
#include "enginehost.h"
#include "lineprotocol.h"

#include <string>

// The state of a send, under the names the design gives it.
struct SendState
{
    int SendActive = 0; // 1 while a send runs
    int ColorMode = LineProtocol::kNormalMode; // 1 normal, 2 inverted
    int ScanX = 0; // column of the next dot to scan
    int ScanY = 0; // row of the next dot to scan
    std::string RowBits; // the row scanned so far, leftmost dot first
};

// Scans the source panel one dot per step and writes the line protocol, while it paints
// the preview, grows the progress bar and flashes the light for every row line.
class SendEngine
{
public:
    explicit SendEngine(EngineHost &host)
        : m_host(host)
    { }

    // The start button. Writes the start command and runs the pacing timers; it resets
    // nothing, so pressed during a send it puts a second start command into the stream and
    // the scan goes on from where it was. Nothing happens (but a message) if a frame-size
    // box is not valid or the line refuses the start command.
    void StartSend();

    // One dot: every tick of every pacing timer.
    void SendStep();

    // Takes effect from the next dot on, also in the middle of a row.
    void SetColorMode(int mode) { m_state.ColorMode = mode; }

    // The line has gone: stop at once and tell the user why, and after how many rows.
    void StopSend(const std::string &reason);

    const SendState &State() const { return m_state; }

    // A row line waits in the output queue no longer than the scan of two more rows:
    // the preview and the progress bar show what was sent, not what was scanned.
    static constexpr int kMaxQueuedRows = 2;

private:
    void EndFrame();

    EngineHost &m_host;
    SendState m_state;
};
