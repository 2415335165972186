/*
 * Splits findings into those told singly and those merely counted; the counts outlive a change of
 * frame until TakeUntold() hands them over.
 */
#include "findingtally.h"

#include <algorithm>
#include <utility>

bool FindingTally::Tell(const Finding &finding)
{
    if (finding.frame != m_frame) {
        m_frame = finding.frame;
        m_seen.fill(0);
    }
    const std::size_t kind = std::size_t(finding.kind);
    // With kTold at 3, the fourth finding of a kind is the first one counted.
    if (++m_seen[kind] <= kTold)
        return true;
    const auto same = std::find_if(m_untold.begin(), m_untold.end(), [&](const Untold &untold) {
        return untold.kind == finding.kind && untold.frame == finding.frame;
    });
    if (same != m_untold.end())
        ++same->count;
    else
        m_untold.push_back({ finding.kind, finding.frame, 1 });
    return false;
}

std::vector<FindingTally::Untold> FindingTally::TakeUntold()
{
    return std::exchange(m_untold, {});
}
