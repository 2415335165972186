/*
 * Measures a stream's rows and frames without being told a size. Feed() counts dots and CRs
 * between start commands, RowEnded() and FrameEnded() compare each count with the first one seen,
 * and Suggested() answers from the result. Finish() must come first if the last frame is to count.
 */
#include "streamshape.h"

#include "framesize.h"
#include "lineprotocol.h"

namespace {

// The size agreed on so far; a disagreement is remembered as such.
void Agree(std::int64_t &agreed, std::int64_t value, bool &agree)
{
    // A negative value means none seen yet. One disagreement is final: nothing sets the flag back.
    if (agreed < 0)
        agreed = value;
    else if (agreed != value)
        agree = false;
}

} // namespace

void StreamShape::Feed(std::string_view bytes)
{
    static_assert(LineProtocol::kStartCommand.size() == 2);
    const char start = LineProtocol::kStartCommand[0];
    for (const char c : bytes) {
        if (m_afterR) {
            m_afterR = false;
            if (c == LineProtocol::kStartCommand[1]) {
                if (m_inFrame)
                    FrameEnded();
                m_inFrame = true;
                continue;
            }
        }
        // After an 'r' that began no start command, this byte is judged afresh, so the dot in "r0"
        // still counts.
        if (c == start) {
            m_afterR = true;
        } else if (!m_inFrame) {
            continue;
        } else if (c == LineProtocol::kZero || c == LineProtocol::kOne) {
            ++m_dots;
        } else if (c == LineProtocol::kRowEnd) {
            RowEnded();
        }
    }
}

void StreamShape::Finish()
{
    if (m_inFrame)
        FrameEnded();
    m_inFrame = false;
    m_afterR = false;
}

void StreamShape::RowEnded()
{
    Agree(m_width, m_dots, m_agree);
    m_dots = 0;
    ++m_rows;
}

void StreamShape::FrameEnded()
{
    // Dots after the last CR are a row cut short: the rows ended are what the frame holds.
    Agree(m_height, m_rows, m_agree);
    m_rows = 0;
    m_dots = 0;
    ++m_frames;
}

std::optional<StreamShape::Size> StreamShape::Suggested() const
{
    // The limits are checked on the 64-bit counts, so the casts to int below lose nothing.
    if (!m_agree || m_frames == 0 || m_width < FrameSize::kMinWidth
        || m_width > FrameSize::kMaxWidth || m_height < FrameSize::kMinHeight
        || m_height > FrameSize::kMaxHeight)
        return std::nullopt;
    return Size { int(m_width), int(m_height) };
}
