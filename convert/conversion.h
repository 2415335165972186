#pragma once
#include "kernels.h"
#include "tone.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// How a picture becomes the frame the device shows: placed in the frame, turned, and made
// of black and white dots. The send engine then sends exactly those dots.
namespace Convert {

enum class Mode {
    AsDrawn, // the picture's own dots: only pure black is sent as black
    Threshold, // black below a cut on the grey value
    FloydSteinberg, // error diffusion, serpentine
    Atkinson, // error diffusion, three quarters of the error kept
    Bayer, // ordered, 8 x 8
};

enum class Fit {
    Actual, // unscaled, at the top left
    Fit, // whole picture, aspect kept, centred
    Fill, // covers the frame, aspect kept, centred, the overflow cut off
    Stretch, // exactly the frame
};

// Every mode and fit, in the order the command line's help and the menus list them.
inline constexpr Mode kModes[]
    = { Mode::AsDrawn, Mode::Threshold, Mode::FloydSteinberg, Mode::Atkinson, Mode::Bayer };
inline constexpr Fit kFits[] = { Fit::Actual, Fit::Fit, Fit::Fill, Fit::Stretch };

inline constexpr int kAutomaticThreshold = -1;

struct Choice
{
    Mode mode = Mode::AsDrawn;
    int threshold = kAutomaticThreshold; // else 0..255: a dot is black when its grey is below
    Fit fit = Fit::Actual;
    int rotation = 0; // clockwise: 0, 90, 180 or 270
    bool mirror = false; // left and right swapped, after the rotation
    bool operator==(const Choice &) const = default;
};

// The picture placed in a frame of `frame` dots.
// - As drawn, actual size: the picture turned as chosen, at its own size, colours and alpha
//   untouched (no rotation or mirror: `picture` itself).
// - As drawn, scaled: a frame-sized image holding the picture placed; dots the picture does
//   not reach are transparent. Shrunk, each dot is the mean of the exact area it covers (alpha
//   and the premultiplied colours, each rounded to the nearest step); grown, Qt's smooth
//   scaling interpolates.
// - Any other mode: an opaque Format_RGB32 image of exactly `frame` size, each dot pure black
//   or pure white; transparent dots and dots the picture does not reach are white.
// A picture with an embedded colour profile is converted to sRGB before it is judged.
// The tone acts in the converted modes only.
QImage Place(const QImage &picture, const Choice &choice, QSize frame, const Tone &tone = {});

// The part of a picture of `pictureSize` dots that Place() reads: at actual size only what
// lands in the frame, else all of it. Place() of that part alone gives the frame the same dots.
QRect ShownPart(QSize pictureSize, const Choice &choice, QSize frame);

// Place() in two steps: the picture read, averaged and turned once, then made black and white
// with any tone, fast enough to follow a slider (the plane is never larger than the frame).
struct Prepared
{
    Choice choice;
    QSize frame;
    QImage asDrawn; // as drawn: the result, which no tone changes
    // Converted modes: the part of the frame the picture covers, turned; grey values (sRGB,
    // 0..1) for a threshold, linear light for dithering.
    Kernels::LightPlane plane;
    QPoint offset; // where that part lies in the frame
};
Prepared Prepare(const QImage &picture, const Choice &choice, QSize frame);
QImage Finish(const Prepared &prepared, const Tone &tone = {});

// Prepare() for the frames of an animation in turn, each costing the frame dots its changed
// dots reach rather than the whole picture: the plane of the frame before is kept (as read
// and averaged, before it is turned) and only the plane dots that average a changed dot are
// averaged again, each over all its dots in the order Prepare() adds them, so that the result
// is Prepare()'s to the bit. As drawn, the same holds for each of red, green, blue and alpha.
// A picture of another size, another choice or frame, or one grown rather than shrunk is
// prepared whole.
class FramePlanes
{
public:
    // `changed`: the dots of `picture` that may differ from the picture prepared here last
    // (all of it for the first frame).
    Prepared Prepare(const QImage &picture, const Choice &choice, QSize frame,
                     const std::vector<QRect> &changed);

private:
    struct Kept
    {
        QSize picture;
        QImage::Format format; // of the picture as read
        Choice choice;
        QSize frame;
        QRect source; // of the picture, read
        QSize scaled; // the planes' size, before they are turned
        std::vector<Kernels::LightPlane> planes; // one, or as drawn red, green, blue, alpha
    };
    std::optional<Kept> m_kept;
};

// Whether a frame sent as drawn would have no black dot although the picture shows something
// other than white there: as drawn only pure, opaque black is black. `placed` is what Place()
// gave as drawn, read from its top-left corner over `frame` dots; transparent dots count as
// nothing shown.
bool ShowsNothingDark(const QImage &placed, QSize frame);

// What a placed picture shows, for a word before it is sent.
struct Findings
{
    qsizetype shownDots = 0; // as drawn: pure black dots within the frame, the ones sent dark
    qsizetype darkPixels = 0; // opaque pixels darker than mid-grey within the frame
    bool anythingShown = false; // anything but white or transparent within the frame
    QSize picture; // the picture's size, turned as placed
    QSize frame;
    double shownShare = 1.0; // the share of the picture's area within the frame

    // As drawn: the frame would go out blank although the picture shows something there.
    bool NothingDark() const { return shownDots == 0 && anythingShown; }
    // As drawn: most dark pixels are not pure black (a JPEG's edges, smoothed lines), so most
    // of what looks dark goes out white.
    bool MostlyNotBlack() const { return shownDots > 0 && darkPixels > 2 * shownDots; }
    // At actual size the picture runs past the frame: only its top-left part shows.
    bool Cut() const { return shownShare < 1.0; }
};
// `placed` as Place() gave it for `choice`, from a picture of `pictureSize` dots as decoded.
// Only what the choice makes a concern is found: darkness as drawn, cuts at actual size.
Findings Assess(const QImage &placed, QSize pictureSize, const Choice &choice, QSize frame);

// The size a picture of `pictureSize` dots need be decoded at for Place() to lose nothing:
// a reduction by 2, 4 or 8 (what a JPEG decoder does cheaply while decoding) that still
// leaves at least two dots each way for every frame dot; `pictureSize` when no reduction
// fits. Rounded down, so that a JPEG decoder given it as QImageReader::setScaledSize picks
// that reduction rather than the next smaller one.
QSize DecodeSizeFor(QSize pictureSize, const Choice &choice, QSize frame);

// The words of the command line and the settings:
//   mode      exact | threshold | threshold=N (N 0..255) | floyd | atkinson | bayer
//   fit       actual | fit | fill | stretch
//   rotation  0 | 90 | 180 | 270
// The parsers take exactly these words; nullopt on anything else.
std::optional<Choice> ParseMode(QStringView text, Choice choice = {}); // sets mode, threshold
std::optional<Fit> ParseFit(QStringView text);
std::optional<int> ParseRotation(QStringView text);
QString ModeText(const Choice &choice);
QString FitText(Fit fit);

// The whole choice as words: "floyd fit 90 mirror" (mode, fit, rotation, and "mirror" when
// mirrored). ParseChoice() reads it back, the words in any order, each at most once,
// missing ones at their defaults.
QString ToText(const Choice &choice);
std::optional<Choice> ParseChoice(QStringView text);

} // namespace Convert
