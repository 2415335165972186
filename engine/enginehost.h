#pragma once
#include "colour.h"

#include <cstddef>
#include <string>
#include <string_view>

// Why a send did not start or stopped, as facts for the window or the command line to put
// into words.
struct SendProblem
{
    enum class Reason {
        BadWidth, // the width box does not hold a frame width: boxText
        BadHeight, // the height box does not hold a frame height: boxText
        LineFailed, // the line refused the bytes or went away; the host knows why
    };
    Reason reason = Reason::LineFailed;
    std::string boxText;
    bool wasSending = false; // the problem stopped a running send
    int rowsHandedOver = 0; // rows written to the line before it stopped
};

// What the send engine needs of the rest of the program: the source and preview panels,
// the line channel, the two frame-size boxes, the progress bar, the activity light and
// the pacing. The window and the command line provide it; tests provide it over memory.
class EngineHost
{
public:
    virtual ~EngineHost() = default;

    // Colour of the source dot as displayed; kNoColour outside the panel's drawing area.
    virtual Colour ReadSourceDot(int x, int y) = 0;
    // count dots of row y from column x into out, as ReadSourceDot() reads them one by one.
    virtual void ReadSourceRow(int x, int y, int count, Colour *out)
    {
        for (int i = 0; i < count; ++i)
            out[i] = ReadSourceDot(x + i, y);
    }
    virtual void PlotPreviewDot(int x, int y, Colour colour) = 0;
    // count dots of row y from column x, as PlotPreviewDot() plots them one by one: a frame
    // sent unpaced is shown a row at a time.
    virtual void PlotPreviewRow(int x, int y, int count, const Colour *colours)
    {
        for (int i = 0; i < count; ++i)
            PlotPreviewDot(x + i, y, colours[i]);
    }

    // The line channel: the bytes go out unchanged. false: the channel did not take them
    // (the port is closed, the device is gone); the host knows why.
    virtual bool PortWrite(std::string_view text) = 0;
    // Bytes written that have not left the machine yet.
    virtual std::size_t QueuedBytes() = 0;

    virtual std::string WidthText() = 0; // the "X" box, as typed
    virtual std::string HeightText() = 0; // the "Y" box, as typed

    virtual void SetProgressWidth(int points) = 0;
    virtual void SetLight(Colour colour) = 0;
    // Runs or stops the pacing that calls SendStep().
    virtual void SetPacing(bool run) = 0;

    // A problem the user must hear of, once.
    virtual void ShowProblem(const SendProblem &problem) = 0;
};
