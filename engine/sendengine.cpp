#include "sendengine.h"

#include "framesize.h"

namespace {
constexpr int kProgressPointsPerRow = 3;
}

void SendEngine::StartSend()
{
    const std::string widthText = m_host.WidthText();
    const std::string heightText = m_host.HeightText();
    if (!FrameSize::Parse(widthText, FrameSize::kMinWidth, FrameSize::kMaxWidth)) {
        m_host.ShowProblem(FrameSize::WidthProblem(widthText));
        return;
    }
    if (!FrameSize::Parse(heightText, FrameSize::kMinHeight, FrameSize::kMaxHeight)) {
        m_host.ShowProblem(FrameSize::HeightProblem(heightText));
        return;
    }

    if (const std::string problem = m_host.PortWrite(LineProtocol::kStartCommand);
        !problem.empty()) {
        StopSend(problem);
        return;
    }
    m_host.SetPacingPeriod(1);
    m_state.SendActive = 1;
}

void SendEngine::SendStep()
{
    if (m_state.SendActive != 1)
        return;

    // The boxes are read afresh on every step: a change takes effect at once.
    const std::string widthText = m_host.WidthText();
    const std::string heightText = m_host.HeightText();
    const auto width = FrameSize::Parse(widthText, FrameSize::kMinWidth, FrameSize::kMaxWidth);
    if (!width) {
        StopSend(FrameSize::WidthProblem(widthText));
        return;
    }
    const auto height = FrameSize::Parse(heightText, FrameSize::kMinHeight, FrameSize::kMaxHeight);
    if (!height) {
        StopSend(FrameSize::HeightProblem(heightText));
        return;
    }
    // The height was lowered to rows already sent: the frame is complete.
    if (m_state.ScanY >= *height) {
        EndFrame();
        return;
    }
    if (m_host.QueuedBytes() > std::size_t(kMaxQueuedRows) * std::size_t(*width + 1))
        return;

    // Only an exact black is black: near-black shades and kNoColour are not.
    const bool black = m_host.ReadSourceDot(m_state.ScanX, m_state.ScanY) == kBlack;
    m_host.PlotPreviewDot(m_state.ScanX, m_state.ScanY, black ? kPreviewBlack : kPreviewOther);
    m_state.RowBits += LineProtocol::DotChar(black, m_state.ColorMode);
    ++m_state.ScanX;

    // ">=": a width lowered below the column ends the row instead of never matching.
    if (m_state.ScanX >= *width) {
        m_host.SetLight(kLightFlash);
        const std::string problem = m_host.PortWrite(m_state.RowBits + LineProtocol::kRowEnd);
        if (!problem.empty()) {
            StopSend(problem);
            return;
        }
        m_state.RowBits.clear();
        m_state.ScanX = 0;
        ++m_state.ScanY;
        m_host.SetProgressWidth(m_state.ScanY * kProgressPointsPerRow);
    }
    if (m_state.ScanY >= *height)
        EndFrame();
}

void SendEngine::StopSend(const std::string &reason)
{
    if (m_state.SendActive != 1) {
        m_host.ShowProblem(reason);
        return;
    }
    const int rowsSent = m_state.ScanY;
    EndFrame();
    m_host.ShowProblem(reason + " The send stopped after " + std::to_string(rowsSent)
                       + (rowsSent == 1 ? " row." : " rows."));
}

void SendEngine::EndFrame()
{
    m_state.ScanX = 0;
    m_state.ScanY = 0;
    m_state.RowBits.clear(); // only a row beyond a lowered height can be left here
    m_state.SendActive = 0;
    m_host.SetPacingPeriod(0);
}
