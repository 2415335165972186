#pragma once
#include "enginehost.h"
#include "lineprotocol.h"

#include <string>
#include <vector>

// The state of a send, under the names the design gives it.
struct SendState
{
    bool SendActive = false;
    ColorMode Mode = ColorMode::Normal;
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

    // The start button. Writes the start command and runs the pacing; it resets nothing, so
    // pressed during a send it puts a second start command into the stream and the scan goes
    // on from where it was. Nothing happens (but a problem reported) if a frame-size box is
    // not valid or the line refuses the start command.
    void StartSend();

    // One dot. false when no dot was scanned: no send runs, or the line is behind and the
    // scan waits for it.
    bool SendStep();

    // The rest of the frame at once, for a host that paces nothing (an output file): the
    // boxes read once, each row read and written whole. The same bytes and the same calls to
    // the host as SendStep() until it returns false, when nothing changes the boxes meanwhile.
    void SendRest();

    // Takes effect from the next dot on, also in the middle of a row.
    void SetColorMode(ColorMode mode) { m_state.Mode = mode; }

    // The line has gone: report a line failure, after how many rows, and end the send at once.
    void ReportLineFailure();

    const SendState &State() const { return m_state; }

    // No more than this many row lines wait on the line, the one being written included:
    // the preview and the progress bar show what was sent, not what was scanned.
    static constexpr int kMaxQueuedRows = 2;

private:
    // The frame size the boxes hold, or the send stopped with the problem.
    bool ReadSize(int &width, int &height);
    // The row complete: written, the light flashed, the progress grown. false: the line failed.
    bool EndRow();
    void EndFrame();
    void Stop(SendProblem problem);

    EngineHost &m_host;
    SendState m_state;
    std::vector<Colour> m_row; // SendRest()'s dots of a row, kept from frame to frame
    std::vector<Colour> m_previewRow; // and their preview colours
};
