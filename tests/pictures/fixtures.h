#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QStringList>
#include <QTemporaryDir>

// Small picture files built byte by byte or through Qt's writers, so each test shows
// exactly what the file holds.
//
// Pictures are drawn from masks, one string a row, one character a dot:
//   '#' black   '.' white   'r' red   'n' near black (1, 1, 1)
//   't' transparent black   'h' half-transparent black (alpha 128)
//   'd' a 16-bit near black (16/65535) that shows as black at 8 bits a channel
namespace Fixture {

QRgb MaskColour(QChar dot); // the dot's colour as stored (with alpha)
QImage FromMask(const QStringList &mask, QImage::Format format = QImage::Format_RGB32);
QByteArray Encode(const QImage &image, const char *format, int quality = -1);
// Writes bytes to a file of that name in dir and returns its path; ends the test program when
// it cannot, since no case means anything without its fixture.
QString WriteFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes);

// A 16-bit PNG; mask 'd' is stored as 16/65535 in every channel.
QByteArray Png16(const QStringList &mask);
// A PNG of the size given whose image data is empty: its header, an empty data chunk, its end.
QByteArray PngHeaderOnly(int width, int height);
// An 8-bit RGB PNG of black dots, interlaced or not, with extraBytes zero bytes of image data
// beyond what its rows need.
QByteArray BlackPng(int width, int height, bool interlaced, int extraBytes = 0);
// An 8-bit RGB PNG whose image data inflates to inflatedBytes zero bytes, however many the
// size needs (width * 3 + 1 a row).
QByteArray InflatingPng(int width, int height, qint64 inflatedBytes);

// A PNG chunk: its length, type, data and checksum. claimedLength, when given, is written as
// its length instead of the data's.
QByteArray PngChunk(const char *type, const QByteArray &data, qint64 claimedLength = -1);
// The PNG signature and a header chunk: size, bits a channel, colour type, interlace.
QByteArray PngStart(int width, int height, int depth, int colourType, bool interlaced = false);
// Rows of samples (filter byte 0 put before each, passes laid out when interlaced), packed
// as image data and followed by the end chunk. samples: one value a channel, row by row.
QByteArray PngRowsAndEnd(int width, int height, int depth, int channels, bool interlaced,
                         const QList<quint16> &samples);
// The same rows packed by zlib alone: what an ancillary chunk of compressed text holds.
QByteArray Deflated(const QByteArray &bytes);

// A 1-bit BMP whose palette has white first and black second: a set bit is black.
QByteArray Bmp1Bit(const QStringList &mask);
// A 24-bit BMP stored top row first (negative height).
QByteArray Bmp24TopDown(const QStringList &mask);
// A BMP with the given headers' size and bit depth and no pixel data.
QByteArray BmpHeaderOnly(int width, int height, int bitsPerDot);
// An 8-bit (compression 1) or 4-bit (compression 2) run-length BMP: the stream as given,
// after a palette of the colours given.
QByteArray BmpRle(int width, int height, int compression, const QList<QRgb> &palette,
                  const QByteArray &stream);

// A BMP of 16 or 32 bits a dot with colour masks (red, green, blue, alpha): infoSize 40 with
// compression 3 (three masks after the header) or 6 (four), or a longer header (52, 56, 108,
// 124) holding them, with compression 3. Dots bottom row first as stored, one value each.
QByteArray BmpBitFields(int width, int height, int bitsPerDot, const QList<quint32> &masks,
                        int infoSize, int compression, const QList<quint32> &dots);
// An uncompressed BMP of 1, 4 or 8 bits a dot: the palette, then one index a dot, top row
// first in the list (stored bottom row first).
QByteArray BmpIndexed(int width, int height, int bitsPerDot, const QList<QRgb> &palette,
                      const QList<int> &indices);

// A GIF89a with a global palette of up to 4 colours; frames give one palette index a dot,
// row by row, and a transparent index or -1. Several frames make an animation.
struct GifFrame
{
    QList<int> dots;
    int transparent = -1;
};
QByteArray Gif(int width, int height, const QList<QRgb> &palette, const QList<GifFrame> &frames);

// One image of a GIF as a browser composes it: where it is placed, its dots (palette indices,
// row by row, 0 to 3), and the graphic control block before it, if any: disposal (0 or 1 keep,
// 2 clear to the background, 3 put back what was under), delay in hundredths of a second,
// transparent index or -1. A local palette of 2 or 4 colours when given.
struct GifImage
{
    QRect placed;
    QList<int> dots;
    bool control = true;
    int disposal = 1;
    int delay = 10;
    int transparent = -1;
    QList<QRgb> localPalette;
    bool interlaced = false; // dots stay row by row here; the file holds them interlaced
};
// A GIF89a of those images on a screen of that size, with a global palette of 2 or 4 colours
// (indices past it name no colour), looping for ever when loops.
QByteArray GifOf(QSize screen, const QList<QRgb> &palette, const QList<GifImage> &images,
                 bool loops);
// A GIF image's dots from a mask: '#' 0, '.' 1, 'r' 2, 't' 3.
QList<int> GifDots(const QStringList &mask);
// A GIF of one image filling its screen, packed as encoders pack it: the LZW table grows
// with the codes up to 12 bits; when it is full, a clear code starts it afresh, or (without
// clearWhenFull) the codes go on without new entries, as some encoders leave it. palette: 2 to
// 256 colours; dots: indices into it, row by row.
QByteArray GifPacked(QSize size, const QList<QRgb> &palette, const QList<int> &dots,
                     bool clearWhenFull);
// An image of the mask's dots at that place, shown for 0.1 s, kept when the next is drawn.
GifImage GifAt(QRect placed, const QStringList &mask);
// A GIF's frame as palette indices from a mask, with palette {black, white, red, black}.
GifFrame GifFromMask(const QStringList &mask);
inline const QList<QRgb> kGifPalette
    = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 0) };
// An animation of 9 frames on a screen of that size (at least 6 x 4) whose frames change a
// little at a time, at the edges and corners too: cleared to the background, put back, two
// images drawn as one frame, an image off the screen that changes nothing, one that changes
// most of it. Black, white, grey and red dots scattered, some transparent.
QByteArray ChangingGif(QSize screen);

// A grey progressive JPEG of flat mid-grey, made of a DC scan and acScans AC scans that each hold
// only end-of-band runs over every block. Refining: each coefficient in turn is sent in 14
// steps of successive approximation, a valid progression (at most 882 AC scans); Repeated:
// the whole band again and again, which a decoder flags as a bogus progression.
enum class Progression { Refining, Repeated };
QByteArray ProgressiveJpeg(int width, int height, int acScans, Progression progression);

// One APP2 segment of an ICC profile in a JPEG: part sequence (from 1) of count, and its bytes.
struct IccPart
{
    int sequence = 1;
    int count = 1;
    QByteArray bytes;
};
// The profile cut into count parts of about the same size, in order.
QList<IccPart> IccParts(const QByteArray &profile, int count);
// The JPEG with those segments in the order given, after its start marker and its APP0.
QByteArray JpegWithIcc(const QByteArray &jpeg, const QList<IccPart> &parts);
// A grey ICC profile of one gamma curve (1.0: linear light) and a D50 white point.
QByteArray GreyIccProfile(double gamma);

// A lossless WebP of the mask, through Qt's plugin.
QByteArray Webp(const QStringList &mask);
// An animated WebP of canvas size: each frame a lossless WebP of the mask, at the top left,
// shown for 100 ms.
QByteArray AnimatedWebp(QSize canvas, const QList<QStringList> &frames);
// A lossless WebP whose header claims width x height dots (each 1..16384), with the data of a
// small picture after it.
QByteArray WebpClaiming(int width, int height);

} // namespace Fixture
