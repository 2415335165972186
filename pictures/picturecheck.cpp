#include "picturecheck.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace PictureCheck {
namespace {

// Little-endian fields (big-endian where named); callers check the bounds first.
quint32 U8(const QByteArray &d, qint64 at)
{
    return quint8(d[at]);
}
quint32 U16(const QByteArray &d, qint64 at)
{
    return U8(d, at) | U8(d, at + 1) << 8;
}
quint32 U32(const QByteArray &d, qint64 at)
{
    return U16(d, at) | U16(d, at + 2) << 16;
}
quint32 Big32(const QByteArray &d, qint64 at)
{
    return U8(d, at) << 24 | U8(d, at + 1) << 16 | U8(d, at + 2) << 8 | U8(d, at + 3);
}

constexpr qint64 kBmpFileHeader = 14;
constexpr quint32 kBmpCoreHeader = 12; // the oldest form: 16-bit sizes, 3-byte palette entries
constexpr quint32 kBmpInfoHeader = 40;
constexpr quint32 kBmpLargestHeader = 124;

enum BmpCompression { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

BmpHeader BmpProblem(BmpHeader header, const QString &problem)
{
    header.problem = problem;
    return header;
}

BmpHeader BmpUnsupported(BmpHeader header, const QString &kind)
{
    header.problem = kind;
    header.unsupported = true;
    return header;
}

} // namespace

BmpHeader ReadBmpHeader(const QByteArray &data)
{
    BmpHeader header;
    const qint64 n = data.size();
    if (n < kBmpFileHeader + 4)
        return BmpProblem(header, QStringLiteral("the BMP header is cut short"));
    const quint32 pixelOffset = U32(data, 10);
    const quint32 infoSize = U32(data, 14);
    if (infoSize != kBmpCoreHeader && (infoSize < kBmpInfoHeader || infoSize > kBmpLargestHeader))
        return BmpUnsupported(header, QStringLiteral("its BMP header is of a rare kind"));
    if (n < kBmpFileHeader + infoSize)
        return BmpProblem(header, QStringLiteral("the BMP header is cut short"));

    qint64 width = 0;
    qint64 height = 0;
    quint32 planes = 0;
    quint32 colourCount = 0;
    if (infoSize == kBmpCoreHeader) {
        width = qint16(U16(data, 18));
        height = qint16(U16(data, 20));
        planes = U16(data, 22);
        header.bitsPerDot = int(U16(data, 24));
    } else {
        width = qint32(U32(data, 18));
        height = qint32(U32(data, 22));
        planes = U16(data, 26);
        header.bitsPerDot = int(U16(data, 28));
        header.compression = int(std::min<quint32>(U32(data, 30), 255));
        colourCount = U32(data, 46);
    }
    if (width <= 0 || height == 0 || height == std::numeric_limits<qint32>::min())
        return BmpProblem(header, QStringLiteral("the BMP header gives no valid size"));
    header.topDown = height < 0;
    header.size = QSize(int(width), int(height < 0 ? -height : height));

    const int bits = header.bitsPerDot;
    const int comp = header.compression;
    const bool known
        = (comp == kNone
           && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        || (comp == kRle8 && bits == 8) || (comp == kRle4 && bits == 4)
        || (comp == kBitFields && (bits == 16 || bits == 32));
    if (planes != 1 || !known)
        return BmpUnsupported(header,
                              QStringLiteral("its BMP depth or compression is of a rare kind"));
    // Run-length data is laid out bottom-up by definition; a negative height there is nonsense.
    if (header.topDown && (comp == kRle8 || comp == kRle4))
        return BmpProblem(header, QStringLiteral("the BMP header is inconsistent"));

    qint64 tableEnd = kBmpFileHeader + infoSize;
    if (infoSize == kBmpInfoHeader && comp == kBitFields)
        tableEnd += 12; // three colour masks follow the short header
    if (bits <= 8) {
        const qint64 colours = colourCount ? colourCount : 1 << bits;
        if (colours > 256)
            return BmpProblem(header, QStringLiteral("the BMP colour table is damaged"));
        tableEnd += colours * (infoSize == kBmpCoreHeader ? 3 : 4);
    }
    // The decoder jumps to the header's pixel offset only when it lies beyond the colour
    // table; an offset inside the headers is ignored.
    header.pixelStart = std::max<qint64>(pixelOffset, tableEnd);
    return header;
}

BmpPixels CheckBmpPixels(const QByteArray &data, const BmpHeader &header)
{
    BmpPixels out;
    const qint64 n = data.size();
    const qint64 width = header.size.width();
    const qint64 height = header.size.height();
    qint64 pos = header.pixelStart;

    if (header.compression != kRle8 && header.compression != kRle4) {
        const qint64 rowBytes = (width * header.bitsPerDot + 31) / 32 * 4;
        if (pos + rowBytes * height > n)
            out.problem = QStringLiteral("its pixel data is cut short");
        return out;
    }

    const bool rle8 = header.compression == kRle8;
    std::vector<bool> painted(std::size_t(width * height), false);
    qint64 x = 0;
    qint64 y = 0; // counted from the bottom row, as the stream runs
    const auto paint = [&](qint64 count) {
        if (x + count > width)
            return false;
        const qint64 row = height - 1 - y;
        std::fill_n(painted.begin() + row * width + x, count, true);
        x += count;
        return true;
    };
    const QString cutShort = QStringLiteral("its run-length pixel data is cut short");
    const QString outside = QStringLiteral("its run-length pixel data paints outside the picture");

    while (y < height) {
        if (pos + 2 > n) {
            out.problem = cutShort;
            return out;
        }
        const quint32 count = U8(data, pos);
        const quint32 code = U8(data, pos + 1);
        pos += 2;
        if (count > 0) { // a run of one value
            if (!paint(count)) {
                out.problem = outside;
                return out;
            }
            continue;
        }
        if (code == 0) { // end of row
            x = 0;
            ++y;
        } else if (code == 1) { // end of picture
            break;
        } else if (code == 2) { // jump right and up, leaving the dots between unpainted
            if (pos + 2 > n) {
                out.problem = cutShort;
                return out;
            }
            x += U8(data, pos);
            y += U8(data, pos + 1);
            pos += 2;
            if (x > width || y >= height) {
                out.problem = outside;
                return out;
            }
        } else { // code dots given one by one, padded to an even number of bytes
            const qint64 bytes = rle8 ? code : (code + 1) / 2;
            const qint64 padded = bytes + (bytes & 1);
            if (pos + padded > n) {
                out.problem = cutShort;
                return out;
            }
            if (!paint(code)) {
                out.problem = outside;
                return out;
            }
            pos += padded;
        }
    }
    if (std::find(painted.begin(), painted.end(), false) != painted.end())
        out.painted = std::move(painted);
    return out;
}

QSize PngSize(const QByteArray &data)
{
    if (data.size() < 24 || data.mid(12, 4) != "IHDR")
        return {};
    const quint32 width = Big32(data, 16);
    const quint32 height = Big32(data, 20);
    // The format allows up to 2^31 - 1 a side; anything above is no PNG.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return {};
    return QSize(int(width), int(height));
}

QString CheckPng(const QByteArray &data)
{
    const qint64 n = data.size();
    qint64 pos = 8; // past the signature
    while (true) {
        if (pos + 8 > n)
            return QStringLiteral("its PNG data is cut short");
        const qint64 length = Big32(data, pos);
        if (length > 0x7fffffff)
            return QStringLiteral("its PNG data is damaged");
        const bool end = data.mid(pos + 4, 4) == "IEND";
        pos += 12 + length; // length, type, data, checksum
        if (pos > n)
            return QStringLiteral("its PNG data is cut short");
        if (end)
            return {};
    }
}

QString CheckJpeg(const QByteArray &data)
{
    const qint64 n = data.size();
    const QString cutShort = QStringLiteral("its JPEG data is cut short");
    if (n < 2 || U8(data, 0) != 0xff || U8(data, 1) != 0xd8)
        return QStringLiteral("its JPEG data does not start as JPEG data does");
    qint64 pos = 2;
    while (true) {
        // Stray bytes between segments are tolerated by the decoder; so are fill bytes.
        while (pos < n && U8(data, pos) != 0xff)
            ++pos;
        while (pos < n && U8(data, pos) == 0xff)
            ++pos;
        if (pos >= n)
            return cutShort;
        const quint32 marker = U8(data, pos++);
        if (marker == 0xd9) // end of picture
            return {};
        if (marker == 0x01 || marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // markers without a length
        if (pos + 2 > n)
            return cutShort;
        const qint64 length = U8(data, pos) << 8 | U8(data, pos + 1);
        if (length < 2)
            return QStringLiteral("its JPEG data is damaged");
        pos += length;
        if (pos > n)
            return cutShort;
        if (marker != 0xda)
            continue;
        // Coded data follows a scan header up to the next marker; 0xff 0x00 is a coded 0xff,
        // 0xff 0xd0-0xd7 a restart inside the data.
        while (true) {
            if (pos + 1 >= n)
                return cutShort;
            if (U8(data, pos) != 0xff) {
                ++pos;
                continue;
            }
            const quint32 next = U8(data, pos + 1);
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7))
                pos += 2;
            else if (next == 0xff)
                ++pos;
            else
                break;
        }
    }
}

GifLayout CheckGif(const QByteArray &data)
{
    GifLayout out;
    const qint64 n = data.size();
    const QString cutShort = QStringLiteral("its GIF data is cut short");
    if (n < 13) {
        out.problem = cutShort;
        return out;
    }
    int width = int(U16(data, 6));
    int height = int(U16(data, 8));
    const quint32 screenFlags = U8(data, 10);
    qint64 pos = 13;
    if (screenFlags & 0x80)
        pos += 3 << ((screenFlags & 7) + 1);

    // Sub-blocks: a length byte, that many bytes, until a length of 0.
    const auto skipBlocks = [&] {
        while (pos < n) {
            const quint32 length = U8(data, pos++);
            if (length == 0)
                return true;
            pos += length;
        }
        return false;
    };

    while (true) {
        if (pos >= n) {
            out.problem = cutShort;
            break;
        }
        const quint32 introducer = U8(data, pos++);
        if (introducer == 0x21) { // extension: a label, then sub-blocks
            ++pos;
            if (!skipBlocks()) {
                out.problem = cutShort;
                break;
            }
        } else if (introducer == 0x2c) { // the first frame
            if (pos + 9 > n) {
                out.problem = cutShort;
                break;
            }
            width = std::max<int>(width, int(U16(data, pos) + U16(data, pos + 4)));
            height = std::max<int>(height, int(U16(data, pos + 2) + U16(data, pos + 6)));
            const quint32 frameFlags = U8(data, pos + 8);
            pos += 9;
            if (frameFlags & 0x80)
                pos += 3 << ((frameFlags & 7) + 1);
            ++pos; // the first code size
            if (!skipBlocks())
                out.problem = cutShort;
            break;
        } else if (introducer == 0x3b) { // the end, before any frame
            out.problem = QStringLiteral("its GIF data holds no picture");
            break;
        } else {
            out.problem = QStringLiteral("its GIF data is damaged");
            break;
        }
    }
    if (width > 0 && height > 0)
        out.size = QSize(width, height);
    return out;
}

} // namespace PictureCheck
