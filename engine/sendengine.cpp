#include "sendengine.h"

#include "framesize.h"

namespace {
constexpr int kProgressPointsPerRow = 3;
}

void SendEngine::StartSend()
{
    const std::string widthText = m_host.WidthText();
    const std::string heightText = m_host.HeightText();
    if (!FrameSize::ParseWidth(widthText)) {
        m_host.ShowProblem({ SendProblem::Reason::BadWidth, widthText });
        return;
    }
    if (!FrameSize::ParseHeight(heightText)) {
        m_host.ShowProblem({ SendProblem::Reason::BadHeight, heightText });
        return;
    }
    if (!m_host.PortWrite(LineProtocol::kStartCommand)) {
        ReportLineFailure();
        return;
    }
    m_host.SetPacing(true);
    m_state.SendActive = true;
}

bool SendEngine::ReadSize(int &width, int &height)
{
    const std::string widthText = m_host.WidthText();
    const std::string heightText = m_host.HeightText();
    const auto parsedWidth = FrameSize::ParseWidth(widthText);
    if (!parsedWidth) {
        Stop({ SendProblem::Reason::BadWidth, widthText });
        return false;
    }
    const auto parsedHeight = FrameSize::ParseHeight(heightText);
    if (!parsedHeight) {
        Stop({ SendProblem::Reason::BadHeight, heightText });
        return false;
    }
    width = *parsedWidth;
    height = *parsedHeight;
    return true;
}

bool SendEngine::EndRow()
{
    m_host.SetLight(kLightFlash);
    // The row and its end in one write, from the row's own buffer: no line is made anew.
    m_state.RowBits += LineProtocol::kRowEnd;
    if (!m_host.PortWrite(m_state.RowBits)) {
        m_state.RowBits.pop_back();
        ReportLineFailure();
        return false;
    }
    m_state.RowBits.clear();
    m_state.ScanX = 0;
    ++m_state.ScanY;
    m_host.SetProgressWidth(m_state.ScanY * kProgressPointsPerRow);
    return true;
}

bool SendEngine::SendStep()
{
    if (!m_state.SendActive)
        return false;

    // The boxes are read afresh on every step: a change takes effect at once.
    int width = 0;
    int height = 0;
    if (!ReadSize(width, height))
        return false;
    // The height was lowered to rows already sent: the frame is complete.
    if (m_state.ScanY >= height) {
        EndFrame();
        return false;
    }
    // The row being scanned joins the queue when it is complete, so it may start only while
    // at most one other row waits.
    const std::size_t rowBytes = std::size_t(width + 1);
    if (m_host.QueuedBytes() > std::size_t(kMaxQueuedRows - 1) * rowBytes)
        return false;

    // Only an exact black is black: near-black shades and kNoColour are not.
    const bool black = m_host.ReadSourceDot(m_state.ScanX, m_state.ScanY) == kBlack;
    m_host.PlotPreviewDot(m_state.ScanX, m_state.ScanY, black ? kPreviewBlack : kPreviewOther);
    m_state.RowBits += LineProtocol::DotChar(black, m_state.Mode);
    ++m_state.ScanX;

    // ">=": a width lowered below the column ends the row instead of never matching.
    if (m_state.ScanX >= width && !EndRow())
        return false;
    if (m_state.ScanY >= height)
        EndFrame();
    return true;
}

void SendEngine::SendRest()
{
    if (!m_state.SendActive)
        return;
    int width = 0;
    int height = 0;
    if (!ReadSize(width, height))
        return;
    if (m_state.ScanY >= height) {
        EndFrame();
        return;
    }
    if (m_state.ScanX >= width) {
        // A width lowered below the column: SendStep() ends that row its own way.
        while (SendStep()) { }
        return;
    }
    const std::size_t rowBytes = std::size_t(width + 1);
    m_state.RowBits.reserve(rowBytes);
    m_row.resize(std::size_t(width));
    m_previewRow.resize(std::size_t(width));
    const char blackChar = LineProtocol::DotChar(true, m_state.Mode);
    const char otherChar = LineProtocol::DotChar(false, m_state.Mode);
    while (m_state.ScanY < height) {
        if (m_host.QueuedBytes() > std::size_t(kMaxQueuedRows - 1) * rowBytes)
            return;
        const int y = m_state.ScanY;
        const int from = m_state.ScanX;
        m_host.ReadSourceRow(from, y, width - from, m_row.data());
        for (int x = from; x < width; ++x) {
            const bool black = m_row[std::size_t(x - from)] == kBlack;
            m_previewRow[std::size_t(x - from)] = black ? kPreviewBlack : kPreviewOther;
            m_state.RowBits += black ? blackChar : otherChar;
        }
        m_host.PlotPreviewRow(from, y, width - from, m_previewRow.data());
        m_state.ScanX = width;
        if (!EndRow())
            return;
    }
    EndFrame();
}

void SendEngine::ReportLineFailure()
{
    SendProblem problem;
    problem.reason = SendProblem::Reason::LineFailed;
    Stop(problem);
}

void SendEngine::Stop(SendProblem problem)
{
    problem.wasSending = m_state.SendActive;
    problem.rowsHandedOver = m_state.ScanY;
    if (m_state.SendActive)
        EndFrame();
    m_host.ShowProblem(problem);
}

void SendEngine::EndFrame()
{
    m_state.ScanX = 0;
    m_state.ScanY = 0;
    m_state.RowBits.clear(); // only a row beyond a lowered height can be left here
    m_state.SendActive = false;
    m_host.SetPacing(false);
}
