#pragma once
#include "engine/enginehost.h"
#include "engine/sendengine.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the source panel shows where the picture does not reach: neither black nor white.
inline constexpr Colour kBackground = Rgb(64, 64, 64);

// The send engine's host over memory, for every test and benchmark of a send: a picture (or a
// function of x and y) as the source panel, a string as the line, and each thing the engine
// asks of the window kept to be checked. A test that puts a real line behind the engine sets
// write and queuedBytes; plain C++, as the engine is.
class MemoryHost : public EngineHost
{
public:
    Colour ReadSourceDot(int x, int y) override
    {
        if (x < 0 || y < 0 || x >= areaWidth || y >= areaHeight)
            return kNoColour;
        if (source)
            return source(x, y);
        if (y < int(picture.size()) && x < int(picture[y].size()))
            return picture[y][x];
        return kBackground;
    }
    void PlotPreviewDot(int x, int y, Colour colour) override
    {
        if (keepPreview)
            preview[{ x, y }] = colour;
        ++dotsScanned;
        maxQueuedWhileScanning = std::max(maxQueuedWhileScanning, queued);
    }
    bool PortWrite(std::string_view text) override
    {
        if (write)
            return write(text);
        if (refuse)
            return false;
        if (failAfterBytes >= 0 && wire.size() + text.size() > std::size_t(failAfterBytes))
            return false;
        wire += text;
        queued += text.size();
        maxQueued = std::max(maxQueued, queued);
        return true;
    }
    std::size_t QueuedBytes() override
    {
        if (unpaced)
            return 0;
        return queuedBytes ? queuedBytes() : queued;
    }
    std::string WidthText() override { return width; }
    std::string HeightText() override { return height; }
    void SetProgressWidth(int points) override { progress = points; }
    void SetLight(Colour colour) override { lights.push_back(colour); }
    void SetPacing(bool run) override { pacing = run; }
    void ShowProblem(const SendProblem &problem) override
    {
        problems.push_back(problem);
        if (onProblem)
            onProblem(problem);
    }

    // One pacing tick: the line drains a little, then the engine steps.
    void Tick(SendEngine &engine)
    {
        queued -= std::min(queued, drainPerTick);
        if (onTick)
            onTick(*this);
        engine.SendStep();
    }

    // The source panel: source if set, else picture (kBackground past its end), within the
    // drawing area.
    std::function<Colour(int x, int y)> source;
    std::vector<std::vector<Colour>> picture;
    int areaWidth = 240;
    int areaHeight = 128;
    std::string width = "240";
    std::string height = "128";

    // The line: wire, unless write takes the bytes (then queuedBytes tells what waits).
    std::function<bool(std::string_view)> write;
    std::function<std::size_t()> queuedBytes;
    std::size_t drainPerTick = std::size_t(-1); // everything at once: a fast line
    bool refuse = false;
    bool unpaced = false; // a file: nothing waits on a line
    long failAfterBytes = -1;
    std::function<void(MemoryHost &)> onTick;
    std::function<void(const SendProblem &)> onProblem; // called as each problem is shown
    bool keepPreview = true; // a benchmark keeps none

    std::string wire;
    std::size_t queued = 0;
    std::size_t maxQueuedWhileScanning = 0;
    std::size_t maxQueued = 0;
    long dotsScanned = 0;
    std::map<std::pair<int, int>, Colour> preview;
    int progress = -1;
    std::vector<Colour> lights;
    bool pacing = false;
    std::vector<SendProblem> problems;
};
