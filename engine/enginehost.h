#pragma once
#include "colour.h"

#include <cstddef>
#include <string>
#include <string_view>

// What the send engine needs of the rest of the program: the source and preview panels,
// the line channel, the two frame-size boxes, the progress bar, the activity light and
// the pacing timers. The main window provides it; tests provide it over memory.
class EngineHost
{
public:
    virtual ~EngineHost() = default;

    // Colour of the source dot as displayed; kNoColour outside the panel's drawing area.
    virtual Colour ReadSourceDot(int x, int y) = 0;
    virtual void PlotPreviewDot(int x, int y, Colour colour) = 0;

    // The line channel: the bytes go out unchanged. Returns "" when the channel took them,
    // else a message for the user saying why not (the port is closed, the device is gone).
    virtual std::string PortWrite(std::string_view text) = 0;
    // Bytes written that still wait in the program's own output queue, not yet handed to
    // the operating system.
    virtual std::size_t QueuedBytes() = 0;

    virtual std::string WidthText() = 0; // the "X" box, as typed
    virtual std::string HeightText() = 0; // the "Y" box, as typed

    virtual void SetProgressWidth(int points) = 0;
    virtual void SetLight(Colour colour) = 0;
    // 1 ms runs every pacing timer, 0 stops them all.
    virtual void SetPacingPeriod(int milliseconds) = 0;

    // A problem the user must hear of, once.
    virtual void ShowProblem(const std::string &message) = 0;
};
