#pragma once
#include "pictureloader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <memory>

// The frames of one picture, decoded one at a time so that a long animation costs no more
// memory than one frame: a still picture has one, an animated GIF one for each of its frames,
// composed as a browser shows them. The first frame is checked and decoded exactly as
// LoadPictureData() decodes a picture; a later frame that does not decode ends the animation.
class PictureFrames
{
public:
    // A delay shorter than this is taken as kDefaultDelayMs, as browsers do: such files
    // mean "as fast as you like", not "10 ms".
    static constexpr int kShortestDelayMs = 20;
    static constexpr int kDefaultDelayMs = 100;

    PictureFrames(QByteArray data, QString shownPath, DecodeSize decodeSize = {});
    ~PictureFrames();
    PictureFrames(const PictureFrames &) = delete;
    PictureFrames &operator=(const PictureFrames &) = delete;

    struct Frame
    {
        LoadedPicture picture; // null with no problem after the last frame
        int delayMs = 0; // how long the file shows this frame
        bool End() const { return picture.Ok() && picture.image.isNull(); }
    };
    // The next frame; the first again after Rewind().
    Frame Next();
    void Rewind();

private:
    QByteArray m_data;
    QString m_shownPath;
    DecodeSize m_decodeSize;
    int m_next = 0; // frames given since the start
    bool m_still = true;
    QSize m_size;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QImageReader> m_reader;
};
