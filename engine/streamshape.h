#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The frame size a stream's own rows suggest, whatever size it is decoded at: how many dots
// each row holds before its CR, and how many rows each frame holds between its start command
// and the next (or the stream's end). A stream decoded at the wrong size gives a finding for
// every row; this says in one line which size it was sent at. Bytes other than dots, CRs and
// start commands (an LF after each CR, say) are left out of the count.
class StreamShape
{
public:
    struct Size
    {
        int width = 0;
        int height = 0;
        friend bool operator==(const Size &, const Size &) = default;
    };

    void Feed(std::string_view bytes);
    // The stream has ended: the frame in progress counts with the rows it ended.
    void Finish();

    // The size on which every row and every frame agree, within the sizes the device takes;
    // nothing when they disagree or there was no frame.
    std::optional<Size> Suggested() const;

private:
    void RowEnded();
    void FrameEnded();

    bool m_inFrame = false;
    bool m_afterR = false; // an 'r' that may begin a start command
    std::int64_t m_dots = 0; // in the row so far
    std::int64_t m_rows = 0; // ended by their CR in the frame so far
    std::int64_t m_frames = 0;
    std::int64_t m_width = -1; // every row's dots so far; -1 none yet
    std::int64_t m_height = -1; // every frame's rows so far; -1 none yet
    bool m_agree = true;
};
