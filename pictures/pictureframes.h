#pragma once
#include "gifframes.h"
#include "pictureloader.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The frames of one picture, decoded one at a time so that a long animation costs no more
// memory than one frame: a still picture has one, an animated GIF one for each of its frames,
// composed as a browser shows them (see GifFrames). The first frame is checked and decoded
// exactly as LoadPictureData() decodes a picture; a later frame that does not decode ends the
// animation, and one past the file's budget of dots (kMaxGifDots) comes with its problem.
// Each frame costs the dots it changes, not the whole picture.
class PictureFrames
{
public:
    // A delay shorter than this is taken as kDefaultDelayMs, as browsers do: such files
    // mean "as fast as you like", not "10 ms".
    static constexpr int kShortestDelayMs = 20;
    static constexpr int kDefaultDelayMs = 100;

    // The part of a picture of the size given that the caller shows: later frames of an
    // animation are composed only there, and are that part (its top-left at theirs), so
    // that their work follows what they paint within it, never the GIF's screen.
    using ShownPart = std::function<QRect(QSize pictureSize)>;

    PictureFrames(QByteArray data, QString shownPath, DecodeSize decodeSize = {},
                  ShownPart shownPart = {});
    ~PictureFrames();
    PictureFrames(const PictureFrames &) = delete;
    PictureFrames &operator=(const PictureFrames &) = delete;

    struct Frame
    {
        LoadedPicture picture; // null with no problem after the last frame; shares its dots
                               // with the reader, so holding it costs nothing
        int delayMs = 0; // how long the file shows this frame
        // Where the picture may differ from the frame given before it: all of it for the
        // first frame of the picture (or after Rewind()), and for the first that is only the
        // shown part.
        std::vector<QRect> changed;
        bool End() const { return picture.Ok() && picture.image.isNull(); }
    };
    // The next frame; the first again after Rewind().
    Frame Next();
    // Frames follow the one last given (an animation past its first frame), as far as is
    // known without decoding them.
    bool More() const { return m_gif != nullptr; }
    void Rewind();

private:
    QByteArray m_data;
    QString m_shownPath;
    DecodeSize m_decodeSize;
    ShownPart m_shownPart;
    int m_next = 0; // frames given since the start
    std::unique_ptr<GifFrames> m_gif; // after the first frame of an animated GIF
};
