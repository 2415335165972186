#pragma once
#include "streamdecoder.h"

#include <array>
#include <cstdint>
#include <vector>

// Which findings are told one by one: the first kTold of each kind in each frame. The rest
// are counted and told as one number a kind when the frame ends, so that a stream of noise (a
// finding in nearly every byte) gives a few lines a frame instead of one a byte.
class FindingTally
{
public:
    static constexpr int kTold = 3;

    // Findings of one kind in one frame that were counted, not told.
    struct Untold
    {
        FindingKind kind = FindingKind::DataBeforeStart;
        std::int64_t frame = 0;
        std::int64_t count = 0;
    };

    // Whether this finding is to be told by itself; if not, it is counted.
    bool Tell(const Finding &finding);
    // The counts not yet told, kind by kind, and from here on none.
    std::vector<Untold> TakeUntold();

private:
    static constexpr std::size_t kKinds = std::size_t(FindingKind::FrameCutShort) + 1;

    std::int64_t m_frame = -1;
    std::array<std::int64_t, kKinds> m_seen {}; // of each kind in m_frame
    std::vector<Untold> m_untold;
};
