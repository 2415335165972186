/*
 * Gives out a picture's frames from two pieces of state: m_next at zero sends Next() to load the
 * first frame from the kept bytes, and m_gif supplies the later ones. Once m_gif is dropped,
 * Next() gives the empty end frame until Rewind().
 */
#include "pictureframes.h"

#include <utility>

namespace {

int ShownDelay(int delayMs)
{
    // 10 becomes 100, while 20 stays 20.
    return delayMs < PictureFrames::kShortestDelayMs ? PictureFrames::kDefaultDelayMs : delayMs;
}

} // namespace

PictureFrames::PictureFrames(QByteArray data, QString shownPath, DecodeSize decodeSize,
                             ShownPart shownPart)
    : m_data(std::move(data))
    , m_shownPath(std::move(shownPath))
    , m_decodeSize(std::move(decodeSize))
    , m_shownPart(std::move(shownPart))
{ }

PictureFrames::~PictureFrames() = default;

void PictureFrames::Rewind()
{
    m_next = 0;
    m_gif.reset();
}

PictureFrames::Frame PictureFrames::Next()
{
    if (m_next == 0) {
        // Every check a picture passes, on the whole file; only then are further frames read.
        FirstFrame first = LoadFirstFrame(m_data, m_shownPath, m_decodeSize);
        // m_next is still zero here, so another call loads the file again instead of reporting the
        // end.
        if (!first.picture.Ok())
            return { first.picture, 0, {} };
        const std::vector<QRect> whole { first.picture.image.rect() };
        ++m_next;
        if (first.gif && first.gif->Animated()) {
            m_gif = std::move(first.gif);
            // Set only after the first frame is decoded, which therefore comes whole.
            if (m_shownPart)
                m_gif->KeepOnly(m_shownPart(first.picture.image.size()));
            return { first.picture, ShownDelay(first.delayMs), whole };
        }
        return { first.picture, 0, whole };
    }
    if (!m_gif)
        return {};
    GifFrames::Frame frame = m_gif->Next();
    if (!frame.problem.IsNone()) {
        frame.problem.file = m_shownPath;
        // Dropping the reader makes this problem come once; the next call gives the end.
        m_gif.reset();
        return { { QImage(), frame.problem }, 0, {} };
    }
    if (frame.image.isNull()) {
        m_gif.reset();
        return {};
    }
    ++m_next;
    return { { frame.image, {} }, ShownDelay(frame.delayMs), std::move(frame.changed) };
}
