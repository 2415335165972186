#pragma once
#include "pictureproblem.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <vector>

// The frames of a GIF composed as browsers show them. The screen starts clear (transparent:
// the file's background colour is not painted, as browsers do not paint it); each image is
// drawn in its own rectangle, clipped to the screen, its transparent dots and dots of colours
// its palette lacks leaving what is below. Before the next image, an image marked so is
// cleared to transparent, or what lay under it is put back.
//
// Which images make one frame: an image shown for a time (a delay after it) ends a frame, and
// images with no delay after them are drawn together with the next, as a picture of many tiles
// or of more than 256 colours is. A file that gives no delay at all but loops is an animation
// meant "as fast as you like": there each image is a frame. The last image ends the last frame.
//
// Work follows the images, never the screen: each frame touches only the dots its images and
// their clearing cover (two screens are kept, the one last given out and the one being drawn,
// so a caller still holding the last frame costs no copy). The dots of all images are counted,
// and an image that would take the count past the budget (kMaxGifDots) is refused with its
// frame and all after it. The images' data is decoded here, at a cost that follows its dots
// and its bytes alone (a code that starts the table afresh costs nothing more). An image whose
// data is damaged or cut short keeps the dots it completed, the rest leaving what was below;
// its frame is the last.
class GifFrames
{
public:
    // data: a GIF that PictureCheck::CheckGif() passed; screen: the size it gave. dotBudget:
    // the dots its images may hold in all.
    GifFrames(QByteArray data, QSize screen, qint64 dotBudget = kMaxGifDots);
    ~GifFrames();
    GifFrames(const GifFrames &) = delete;
    GifFrames &operator=(const GifFrames &) = delete;

    struct Frame
    {
        QImage image; // Format_ARGB32, the whole screen (or the area kept); null after the last
                      // frame or when refused
        int delayMs = 0; // as the file gives it; 0 when it gives none
        PictureProblem problem; // TooMuchWork (GifDots) when refused; without the file's name
        // Where it differs from the frame before: all of it for the first, and for the first
        // after KeepOnly() took a smaller area.
        std::vector<QRect> changed;
    };
    Frame Next();
    // From the next frame on, only the dots within area (of the screen) are composed and
    // given out, the area's top-left at the image's: for a caller that shows only that part.
    // Work and memory then follow the area and the images, not the screen. An area that
    // misses the screen is ignored.
    void KeepOnly(QRect area);
    // Whether the file holds more than one frame, as its blocks say before any is decoded.
    bool Animated() const { return m_animated; }

private:
    // What the graphic control block before an image says of it.
    struct Control
    {
        int disposal = 0;
        int delayMs = 0;
        int transparent = -1;
    };

    // Reads the image at m_pos (after its introducer) and draws it. False when its data is
    // damaged or ends before its last dot; dots: those it decoded.
    bool DrawImage(const Control &control, QImage &canvas, std::vector<QRect> &changed,
                   qint64 &dots);
    void Dispose(QImage &canvas, std::vector<QRect> &changed);
    bool EndsFrame(const Control &control) const;

    QByteArray m_data;
    QSize m_screen;
    QRect m_area; // of the screen, composed and given out: all of it unless KeepOnly()
    bool m_areaTaken = false; // KeepOnly() took a smaller area after a frame was given out
    qint64 m_pos = 0; // the next block to read
    std::vector<QRgb> m_palette; // the file's own; empty when it has none
    bool m_timed = false; // some image is shown for a time
    bool m_loops = false; // the file asks to be played again and again
    bool m_animated = false;
    bool m_ended = false;
    QImage m_canvas[2];
    int m_shown = -1; // the canvas given out last
    std::vector<QRect> m_behind; // what the other canvas lacks of the one given out
    int m_disposal = 0; // the last image's, done before the next is drawn
    QRect m_disposalRect;
    QImage m_under; // what the last image covered, when it is to be put back
    qint64 m_budget = kMaxGifDots;
    qint64 m_dots = 0;
    int m_frames = 0;
};
