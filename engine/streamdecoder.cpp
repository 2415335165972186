/*
 * Turns a byte stream that arrives in pieces into frames and findings with a four-state machine:
 * idle or in a frame, each with a variant that holds back an 'r'. Feed() takes runs of dots in
 * bulk and passes the other bytes to IdleByte() or InFrameByte(), which open, fill and close the
 * single frame buffer and call the listener. State, column and pending offset are members, so a
 * row or a start command may be split between two calls. Finish() settles what is still open when
 * the stream ends.
 */
#include "streamdecoder.h"

#include "framesize.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The start command is two bytes; the first is held back until the second shows whether
// the pair is a start command or a stray 'r'.
static_assert(LineProtocol::kStartCommand.size() == 2);
constexpr char kStartFirst = LineProtocol::kStartCommand[0];
constexpr char kStartSecond = LineProtocol::kStartCommand[1];
constexpr char kLineFeed = '\n';

constexpr bool IsDot(char c)
{
    return c == LineProtocol::kZero || c == LineProtocol::kOne;
}

// '0' and '1' differ in the lowest bit alone, so eight bytes are checked at once.
static_assert((LineProtocol::kZero | 1) == LineProtocol::kOne && (LineProtocol::kZero & 1) == 0);
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
// Each byte of this mask is 0xFE, which drops the lowest bit: 0x30 and 0x31 both become 0x30 and
// match the pattern, while an 'r' (0x72) stays 0x72 and does not.
constexpr std::uint64_t kDotBits = kEveryByte * std::uint8_t(~1u & 0xFFu);
constexpr std::uint64_t kDotPattern = kEveryByte * std::uint8_t(LineProtocol::kZero);

// The end of the run of dots that begins at p, at most end.
const char *SkipDots(const char *p, const char *end)
{
    // A word with a foreign byte ends this loop without moving p; the byte loop below then finds
    // the exact place, and also covers a tail of fewer than eight bytes. memcpy is used because p
    // may have any alignment.
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if ((word & kDotBits) != kDotPattern)
            break;
    }
    while (p < end && IsDot(*p))
        ++p;
    return p;
}

} // namespace

StreamDecoder::StreamDecoder(Listener &listener, int width, int height)
    : m_listener(listener)
{
    // The size is limited before the buffer is made, so the buffer and every index into it share
    // the same width. The blank fill happens here alone; BeginFrame() leaves the dots as they are.
    m_frame.width = std::clamp(width, FrameSize::kMinWidth, FrameSize::kMaxWidth);
    m_frame.height = std::clamp(height, FrameSize::kMinHeight, FrameSize::kMaxHeight);
    m_frame.dots.assign(std::size_t(m_frame.width) * std::size_t(m_frame.height),
                        DecodedFrame::kUnwrittenDot);
}

void StreamDecoder::Feed(std::string_view bytes)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    // m_offset moves during the loop, so the start is kept apart: after 1000 bytes, the byte at
    // index 5 of this piece has offset 1005.
    const std::int64_t base = m_offset;
    const auto offsetOf = [&](const char *p) { return base + (p - begin); };

    for (const char *p = begin; p < end;) {
        if (m_state == State::InFrame) {
            // The common case, a run of dots inside a row, is copied in one go.
            if (m_column < m_frame.width) {
                // The run may not pass the end of the row: at width 240 and column 200 at most 40
                // dots are copied, however many follow.
                const char *limit = p + std::min<std::int64_t>(end - p, m_frame.width - m_column);
                const char *run = SkipDots(p, limit);
                if (run != p) {
                    std::memcpy(&m_frame.dots[std::size_t(m_row) * std::size_t(m_frame.width)
                                              + std::size_t(m_column)],
                                p, std::size_t(run - p));
                    m_column += run - p;
                    p = run;
                    continue;
                }
            } else if (m_column > m_frame.width) {
                // Past the width and already reported: the dots are only counted.
                const char *run = SkipDots(p, end);
                if (run != p) {
                    m_column += run - p;
                    p = run;
                    continue;
                }
            }
        }
        // A dot at exactly column == width comes through here, so that Dot() reports the long row
        // once and moves the column past the width, where the bulk count above takes over.
        const char c = *p;
        // Set before the handlers run, so a listener that asks Offset() from a callback gets the
        // position of the byte being handled.
        m_offset = offsetOf(p);
        if (m_state == State::InFrame || m_state == State::InFrameAfterR)
            InFrameByte(c, m_offset);
        else
            IdleByte(c, m_offset);
        ++p;
    }
    m_offset = base + std::int64_t(bytes.size());
}

void StreamDecoder::IdleByte(char c, std::int64_t offset)
{
    if (m_state == State::IdleAfterR) {
        if (c == kStartSecond) {
            // Strays go out before BeginFrame() raises m_frames, because ReportStray() names the
            // coming frame as m_frames + 1.
            ReportStray();
            BeginFrame(m_pendingR);
            // The held-back 'r' belongs to the start command and is not counted as stray. After
            // two 'r's in a row the first is stray, and the second is held back in turn and can
            // still open a frame.
            return;
        }
        // The held-back 'r' was stray after all; this byte is looked at afresh.
        if (m_strayStart < 0)
            m_strayStart = m_pendingR;
        ++m_strayCount;
        m_state = State::Idle;
    }
    if (c == kStartFirst) {
        m_pendingR = offset;
        m_state = State::IdleAfterR;
        return;
    }
    if (m_strayStart < 0)
        m_strayStart = offset;
    ++m_strayCount;
}

void StreamDecoder::InFrameByte(char c, std::int64_t offset)
{
    if (m_state == State::InFrameAfterR) {
        if (c == kStartSecond) {
            // The finding must precede EndFrame(): Report() counts it only while the frame is
            // open, and the listener gets the count with FrameEnded(). The held-back 'r' is both
            // one past the old frame's end and the new frame's start.
            Report({ FindingKind::StartInFrame, m_pendingR, m_frame.number, m_row, m_column });
            EndFrame(m_pendingR, false);
            BeginFrame(m_pendingR);
            return;
        }
        Report({ FindingKind::ForeignByte, m_pendingR, m_frame.number, m_row, m_column, 0,
                 kStartFirst });
        // Back to the plain state before c is looked at, since c may itself be an 'r' that has to
        // be held back.
        m_state = State::InFrame;
    }
    if (IsDot(c))
        Dot(c, offset);
    else if (c == LineProtocol::kRowEnd)
        RowEnd(offset);
    else if (c == kStartFirst) {
        m_pendingR = offset;
        m_state = State::InFrameAfterR;
    } else if (c == kLineFeed)
        Report({ FindingKind::LineFeed, offset, m_frame.number, m_row, m_column });
    else
        Report({ FindingKind::ForeignByte, offset, m_frame.number, m_row, m_column, 0, c });
}

void StreamDecoder::Dot(char c, std::int64_t offset)
{
    // Dots past the width are counted, never stored.
    if (m_column < m_frame.width)
        m_frame.dots[std::size_t(m_row) * std::size_t(m_frame.width) + std::size_t(m_column)] = c;
    else if (m_column == m_frame.width)
        Report({ FindingKind::RowTooLong, offset, m_frame.number, m_row, m_column });
    ++m_column;
}

void StreamDecoder::RowEnd(std::int64_t offset)
{
    // Reported before the row moves on, so the finding names the row that was short. The dots it
    // lacks keep what an earlier frame wrote there.
    if (m_column < m_frame.width)
        Report({ FindingKind::RowTooShort, offset, m_frame.number, m_row, m_column, m_column });
    ++m_row;
    m_column = 0;
    m_frame.rowsEnded = m_row;
    // Ending the frame here keeps m_row below the height while a frame is open, which the indexing
    // in Feed() and Dot() relies on.
    if (m_row == m_frame.height)
        EndFrame(offset + 1, true);
}

void StreamDecoder::Finish()
{
    // No second byte can come now, so a held-back 'r' is settled first: as a stray outside a
    // frame, or as a foreign byte inside one before the frame is cut short.
    if (m_state == State::IdleAfterR) {
        if (m_strayStart < 0)
            m_strayStart = m_pendingR;
        ++m_strayCount;
        m_state = State::Idle;
    }
    ReportStray();
    if (m_state == State::InFrameAfterR) {
        Report({ FindingKind::ForeignByte, m_pendingR, m_frame.number, m_row, m_column, 0,
                 kStartFirst });
        m_state = State::InFrame;
    }
    if (m_state == State::InFrame) {
        Report({ FindingKind::FrameCutShort, m_offset, m_frame.number, m_row, m_column });
        EndFrame(m_offset, false);
    }
}

void StreamDecoder::ReportStrayBytes()
{
    // An 'r' still held back is left out, as the next byte may make it a start command.
    ReportStray();
}

void StreamDecoder::Report(Finding finding)
{
    if (finding.frame == m_frame.number && InFrame())
        ++m_frame.findings;
    m_listener.Found(finding);
}

void StreamDecoder::ReportStray()
{
    if (m_strayStart < 0)
        return;
    Report({ FindingKind::DataBeforeStart, m_strayStart, m_frames + 1, -1, -1, m_strayCount });
    m_strayStart = -1;
    m_strayCount = 0;
}

void StreamDecoder::BeginFrame(std::int64_t offset)
{
    m_frame.number = ++m_frames;
    m_frame.startOffset = offset;
    m_frame.endOffset = offset;
    m_frame.rowsEnded = 0;
    m_frame.complete = false;
    m_frame.findings = 0;
    m_row = 0;
    m_column = 0;
    m_state = State::InFrame;
    m_listener.FrameStarted(m_frame);
}

void StreamDecoder::EndFrame(std::int64_t endOffset, bool complete)
{
    m_frame.endOffset = endOffset;
    m_frame.complete = complete;
    // The state changes before the callback, so InFrame() is already false when the listener hears
    // of the end.
    m_state = State::Idle;
    m_listener.FrameEnded(m_frame);
}
