#pragma once
#include <QByteArray>
#include <QSize>
#include <QString>

#include <vector>

// Checks of a picture file's own structure, made before and beside the decoder, for the
// faults the decoder lets through: it decodes cut-short BMPs and JPEGs and a cut-short
// first GIF frame "successfully", filling the missing dots with whatever memory held or
// with grey. Each check reads only the bytes given and allocates nothing in proportion to
// the size a header claims, so a lying header cannot make it slow or large.
namespace PictureCheck {

// What a BMP file's headers say. problem is empty when the headers are sound.
struct BmpHeader
{
    QSize size; // dots; a top-down BMP's negative height is given as positive
    bool topDown = false;
    int bitsPerDot = 0;
    int compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    qint64 pixelStart = 0; // where the decoder starts reading dots
    QString problem;
    bool unsupported = false; // the problem is a sound BMP of a kind the decoder does not read
};
BmpHeader ReadBmpHeader(const QByteArray &data);

// Whether the file holds the pixel data its sound header promises. A run-length stream may
// legally skip dots (a jump, a row or the picture ended early); the decoder leaves those
// dots as uninitialised memory, so painted tells the caller which dots the stream paints:
// one flag per dot, top row first, empty when it paints every dot.
struct BmpPixels
{
    QString problem;
    std::vector<bool> painted;
};
BmpPixels CheckBmpPixels(const QByteArray &data, const BmpHeader &header);

// A PNG's size from its header chunk, which the format puts first; invalid when absent.
QSize PngSize(const QByteArray &data);
// Whether a PNG's chunks run complete to its end chunk. Empty when they do; the decoder
// checks what is inside them.
QString CheckPng(const QByteArray &data);

// Whether a JPEG stream runs complete to its end marker. Empty when it does.
QString CheckJpeg(const QByteArray &data);

// A GIF's size (its screen, grown to hold the first frame) and whether the first frame's
// data is complete; later frames are never shown, so their state does not matter.
struct GifLayout
{
    QSize size;
    QString problem;
};
GifLayout CheckGif(const QByteArray &data);

} // namespace PictureCheck
