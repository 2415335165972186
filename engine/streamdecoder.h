#pragma once
#include "lineprotocol.h"

#include <cstdint>
#include <string>
#include <string_view>

// Reads the line protocol as the device does: the twin of the send engine. Bytes come in
// pieces of any size; whatever a device would stumble on is reported as a finding with its
// byte offset, never as text.

enum class FindingKind {
    DataBeforeStart, // bytes outside a frame: before the first start command or between frames
    RowTooLong, // a dot past the frame's width; reported once per row, at the first extra dot
    RowTooShort, // a CR before the row had its width of dots
    ForeignByte, // a byte other than '0', '1' and CR inside a frame
    LineFeed, // an LF inside a frame: a sender that ends lines the PC way
    StartInFrame, // a start command before the frame's last row ended: the frame is cut short
    FrameCutShort, // the stream ended before the frame's last row ended
};

struct Finding
{
    FindingKind kind = FindingKind::DataBeforeStart;
    std::int64_t offset = 0; // of the first byte concerned, from the stream's start
    std::int64_t frame = 0; // 1-based; for DataBeforeStart the frame that the next start begins
    int row = -1; // 0-based row of the frame, -1 where there is none
    std::int64_t column = -1; // 0-based dot of the row, -1 where there is none
    std::int64_t count = 0; // bytes for DataBeforeStart, dots of the row for RowTooShort
    char byte = 0; // the byte itself for ForeignByte
};

// What the device shows after a frame. A frame writes over the memory that the frames
// before it left, as a display's memory does: a dot it leaves unwritten keeps the last
// character written there, or kUnwrittenDot if none ever was.
struct DecodedFrame
{
    static constexpr char kUnwrittenDot = ' ';

    // Counts that grow with the stream are 64-bit: a stream can be longer than 2^31 bytes.
    std::int64_t number = 0; // 1-based
    int width = 0;
    int height = 0;
    std::string dots; // width * height characters, row by row: '0', '1' or kUnwrittenDot
    std::int64_t startOffset = 0; // of its start command
    std::int64_t endOffset = 0; // one past its last byte
    int rowsEnded = 0; // rows closed by their CR
    bool complete = false; // every row ended by its CR
    std::int64_t findings = 0; // findings reported for this frame

    char Dot(int x, int y) const
    {
        return dots[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

class StreamDecoder
{
public:
    // Told about frames and findings as the bytes that settle them come in.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void FrameStarted(const DecodedFrame &) { }
        // A frame has ended, complete or cut short. The reference is valid until the next Feed().
        virtual void FrameEnded(const DecodedFrame &frame) = 0;
        virtual void Found(const Finding &) { }
    };

    // The frame size is not in the stream: the device knows it by itself. Sizes outside
    // FrameSize's limits are brought into them.
    explicit StreamDecoder(Listener &listener, int width = 240, int height = 128);

    void Feed(std::string_view bytes);
    // The stream has ended: a frame in progress is cut short, bytes held back are reported.
    void Finish();
    // The stream has gone quiet: bytes outside a frame so far are reported now rather than
    // when the next start command comes. A live reader calls it after a pause.
    void ReportStrayBytes();

    // The display's memory as it stands, with the frame in progress written into it.
    const DecodedFrame &Current() const { return m_frame; }
    bool InFrame() const { return m_state == State::InFrame || m_state == State::InFrameAfterR; }
    int CurrentRow() const { return m_row; } // the row being written, while InFrame()
    std::int64_t Offset() const { return m_offset; } // bytes fed so far

private:
    enum class State { Idle, IdleAfterR, InFrame, InFrameAfterR };

    void Report(Finding finding);
    void ReportStray();
    void BeginFrame(std::int64_t offset);
    void EndFrame(std::int64_t endOffset, bool complete);
    void InFrameByte(char c, std::int64_t offset);
    void IdleByte(char c, std::int64_t offset);
    void Dot(char c, std::int64_t offset);
    void RowEnd(std::int64_t offset);

    Listener &m_listener;
    DecodedFrame m_frame;
    State m_state = State::Idle;
    std::int64_t m_offset = 0;
    std::int64_t m_pendingR = 0; // offset of an 'r' that may begin a start command
    std::int64_t m_strayStart = -1; // first byte of a run outside frames, -1 if none
    std::int64_t m_strayCount = 0;
    std::int64_t m_frames = 0;
    int m_row = 0;
    // Dots read in the row, past the width too: a row without its CR may go on for gigabytes.
    std::int64_t m_column = 0;
};
