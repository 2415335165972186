#pragma once
#include "pictureproblem.h"

#include <QByteArray>
#include <QSize>

#include <vector>

// Checks of a picture file's own structure, made before and beside the decoder, for the
// faults the decoder lets through: it decodes cut-short BMPs and a cut-short first GIF frame
// "successfully", filling the missing dots with whatever memory held or with grey, and it
// inflates a PNG's image data to its end however far past the picture that runs. Each check
// reads only the bytes given and allocates nothing in proportion to the size a header claims,
// so a lying header cannot make it slow or large. Problems come back without the file's name.
namespace PictureCheck {

// What a BMP file's headers say; problem is None when the headers are sound.
struct BmpHeader
{
    QSize size; // dots; a top-down BMP's negative height is given as positive
    bool topDown = false;
    int bitsPerDot = 0;
    int compression = 0; // 0 none, 1 RLE8, 2 RLE4, 3 bit fields, 6 bit fields with alpha
    int colours = 0; // the colour table's entries, for 1 to 8 bits a dot
    qint64 colourTable = 0; // where the colour table starts
    qint64 pixelStart = 0; // where the decoder starts reading dots
    // For bit fields: which bits of a dot hold each channel; alpha 0 when the file has none.
    quint32 redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    bool BitFields() const { return compression == 3 || compression == 6; }
    PictureProblem problem;
};
BmpHeader ReadBmpHeader(const QByteArray &data);

// Whether the file holds the pixel data its header promises, and, for a dot that is an index
// into the colour table, that every index names an entry of the table (refused as
// BmpIndexOutsidePalette otherwise: the file gives such a dot no colour, and drawing it black,
// as a decoder reading past the table does, puts dots on the display that the picture lacks).
// A run-length stream may
// legally skip dots (a jump, a row or the picture ended early); the decoder leaves those
// dots as uninitialised memory, so painted tells the caller which dots the stream paints:
// one flag per dot, top row first, empty when it paints every dot. A header larger than
// kMaxPictureSide or kMaxPictureDots is refused as TooLarge before anything is allocated.
struct BmpPixels
{
    PictureProblem problem;
    std::vector<bool> painted;
};
BmpPixels CheckBmpPixels(const QByteArray &data, const BmpHeader &header);

// A GIF's size (its screen, grown to hold the first frame) and whether the first frame's
// data is complete; later frames are never shown, so their state does not matter.
struct GifLayout
{
    QSize size;
    PictureProblem problem;
};
GifLayout CheckGif(const QByteArray &data);

// Whether a PNG's image data inflates to no more than its header's size needs (its rows,
// each with its filter byte, pass by pass when interlaced). Stops one byte past that need,
// so the work is bounded by the picture's size and the file's, never by what the data would
// inflate to. Anything else wrong with the file is left to the decoder to find.
PictureProblem CheckPngImageData(const QByteArray &data);

// A PNG as its decoder is given it. The chunks are walked first: one that runs past the
// file's end, or whose length is past the format's limit, refuses the file as PngCutShort;
// an unknown critical chunk as Undecodable. Only the chunks that make the dots reach the
// decoder (the header, palette, image data, end, and transparency and colour space chunks
// within their sizes, the first of each); text, metadata and private chunks are left out
// unread, so their sizes, however large they claim to be, cost nothing. A 16-bit RGB picture's
// transparent colour is left out too and given as key, for the caller to apply (Qt 6.4 decodes
// such a picture with a quarter of each row unwritten).
struct PngChunks
{
    QByteArray forDecoder; // the data itself when nothing was left out
    bool keyed = false; // a 16-bit RGB picture with a transparent colour: keyRgb
    quint16 keyRgb[3] = { 0, 0, 0 };
    PictureProblem problem;
};
PngChunks ReadPngChunks(const QByteArray &data);

// Whether a size is within kMaxPictureSide and kMaxPictureDots: TooLarge with the size if not.
PictureProblem CheckSize(QSize size);

} // namespace PictureCheck
