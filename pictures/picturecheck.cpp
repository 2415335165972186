#include "picturecheck.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include <QList>
#include <QtEndian>

#include <zlib.h>

namespace PictureCheck {
namespace {

// Little-endian fields (big-endian where named); callers check the bounds first.
quint32 U8(const QByteArray &d, qint64 at)
{
    return quint8(d[at]);
}
quint32 U16(const QByteArray &d, qint64 at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}
quint32 U32(const QByteArray &d, qint64 at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}
quint32 Big16(const QByteArray &d, qint64 at)
{
    return qFromBigEndian<quint16>(d.constData() + at);
}
quint32 Big32(const QByteArray &d, qint64 at)
{
    return qFromBigEndian<quint32>(d.constData() + at);
}

constexpr qint64 kBmpFileHeader = 14;
constexpr quint32 kBmpCoreHeader = 12; // the oldest form: 16-bit sizes, 3-byte palette entries
constexpr quint32 kBmpInfoHeader = 40;
constexpr quint32 kBmpLargestHeader = 124;

enum BmpCompression { kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };
// Where the colour masks are: right after the 40-byte header, in it or after it.
constexpr qint64 kBmpMasks = 14 + 40;

using Damage = PictureProblem::Damage;
using Kind = PictureProblem::Kind;

PictureProblem Damaged(Damage damage)
{
    PictureProblem problem;
    problem.kind = Kind::Damaged;
    problem.damage = damage;
    return problem;
}

BmpHeader BmpDamaged(BmpHeader header, Damage damage)
{
    header.problem = Damaged(damage);
    return header;
}

BmpHeader BmpUnsupported(BmpHeader header, PictureProblem::Unsupported what)
{
    header.problem.kind = Kind::UnsupportedKind;
    header.problem.unsupported = what;
    return header;
}

// Whether every dot of uncompressed rows of 1, 4 or 8 bits names an entry of the colour
// table; only the dots of each row, not the padding after them, count.
bool IndicesInTable(const QByteArray &data, qint64 pos, qint64 rowBytes, const BmpHeader &header)
{
    const int bits = header.bitsPerDot;
    if (bits > 8 || header.colours >= (1 << bits))
        return true;
    const qint64 width = header.size.width();
    const quint32 colours = quint32(header.colours);
    const quint32 mask = (1u << bits) - 1;
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData());
    for (qint64 y = 0; y < header.size.height(); ++y) {
        const quint8 *row = bytes + pos + y * rowBytes;
        for (qint64 x = 0; x < width; ++x) {
            const qint64 bit = x * bits;
            const quint32 index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
            if (index >= colours)
                return false;
        }
    }
    return true;
}

// Whether an iCCP chunk's profile (after its name, a zero and the compression method)
// inflates to at most limit bytes; inflates no more than one byte past it to tell.
bool IccChunkWithin(const QByteArray &data, qint64 start, qint64 length, qint64 limit)
{
    const char *chunk = data.constData() + start;
    const qint64 nameEnd
        = qint64(std::find(chunk, chunk + std::min<qint64>(length, 80), '\0') - chunk);
    const qint64 packed = nameEnd + 2; // the zero and the compression method
    if (nameEnd == 0 || nameEnd >= std::min<qint64>(length, 80) || packed > length)
        return false;
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<Bytef> scratch(64 * 1024);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk + packed));
    stream.avail_in = uInt(length - packed);
    qint64 inflated = 0;
    int result = Z_OK;
    while (result == Z_OK && inflated <= limit) {
        stream.next_out = scratch.data();
        stream.avail_out = uInt(std::min<qint64>(qint64(scratch.size()), limit + 1 - inflated));
        const uInt room = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        inflated += room - stream.avail_out;
        if (room == stream.avail_out && result == Z_OK)
            break; // no progress: the data ends without the stream's end
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END && inflated <= limit;
}

} // namespace

BmpHeader ReadBmpHeader(const QByteArray &data)
{
    BmpHeader header;
    const qint64 n = data.size();
    if (n < kBmpFileHeader + 4)
        return BmpDamaged(header, Damage::BmpHeaderCutShort);
    const quint32 pixelOffset = U32(data, 10);
    const quint32 infoSize = U32(data, 14);
    if (infoSize != kBmpCoreHeader && (infoSize < kBmpInfoHeader || infoSize > kBmpLargestHeader))
        return BmpUnsupported(header, PictureProblem::Unsupported::BmpHeader);
    if (n < kBmpFileHeader + infoSize)
        return BmpDamaged(header, Damage::BmpHeaderCutShort);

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
        return BmpDamaged(header, Damage::BmpNoValidSize);
    header.topDown = height < 0;
    header.size = QSize(int(width), int(height < 0 ? -height : height));

    const int bits = header.bitsPerDot;
    const int comp = header.compression;
    const bool known
        = (comp == kNone
           && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        || (comp == kRle8 && bits == 8) || (comp == kRle4 && bits == 4)
        || ((comp == kBitFields || comp == kAlphaBitFields) && (bits == 16 || bits == 32));
    if (planes != 1 || !known)
        return BmpUnsupported(header, PictureProblem::Unsupported::BmpDepthOrCompression);
    // Run-length data is laid out bottom-up by definition; a negative height there is nonsense.
    if (header.topDown && (comp == kRle8 || comp == kRle4))
        return BmpDamaged(header, Damage::BmpHeaderInconsistent);

    qint64 tableEnd = kBmpFileHeader + infoSize;
    if (header.BitFields()) {
        // The short header is followed by three masks, or four with alpha; a longer one holds
        // them, the alpha mask from 56 bytes on.
        const bool alpha = comp == kAlphaBitFields || infoSize >= 56;
        if (infoSize == kBmpInfoHeader)
            tableEnd += alpha ? 16 : 12;
        if (tableEnd > n)
            return BmpDamaged(header, Damage::BmpHeaderCutShort);
        header.redMask = U32(data, kBmpMasks);
        header.greenMask = U32(data, kBmpMasks + 4);
        header.blueMask = U32(data, kBmpMasks + 8);
        header.alphaMask = alpha ? U32(data, kBmpMasks + 12) : 0;
    }
    header.colourTable = tableEnd;
    if (bits <= 8) {
        const qint64 colours = colourCount ? colourCount : 1 << bits;
        if (colours > 256)
            return BmpDamaged(header, Damage::BmpColourTable);
        header.colours = int(colours);
        tableEnd += colours * (infoSize == kBmpCoreHeader ? 3 : 4);
        // A table that runs past the file's end is damage, whatever its count claims.
        if (tableEnd > n)
            return BmpDamaged(header, Damage::BmpColourTable);
    }
    // The decoder jumps to the header's pixel offset only when it lies beyond the colour
    // table; an offset inside the headers is ignored.
    header.pixelStart = std::max<qint64>(pixelOffset, tableEnd);
    return header;
}

BmpPixels CheckBmpPixels(const QByteArray &data, const BmpHeader &header)
{
    BmpPixels out;
    // Bounded here as well as by the caller: the mask below holds a flag for every dot, and
    // the row arithmetic must not overflow whatever the header claims.
    if (header.size.isEmpty()) {
        out.problem = Damaged(Damage::BmpNoValidSize);
        return out;
    }
    if (const PictureProblem tooLarge = CheckSize(header.size); !tooLarge.IsNone()) {
        out.problem = tooLarge;
        return out;
    }
    const qint64 n = data.size();
    const qint64 width = header.size.width();
    const qint64 height = header.size.height();
    qint64 pos = header.pixelStart;
    if (pos < 0 || pos > n) {
        out.problem = Damaged(Damage::BmpPixelsCutShort);
        return out;
    }

    if (header.compression != kRle8 && header.compression != kRle4) {
        const qint64 bits = std::clamp(header.bitsPerDot, 1, 64);
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (rowBytes * height > n - pos)
            out.problem = Damaged(Damage::BmpPixelsCutShort);
        else if (!IndicesInTable(data, pos, rowBytes, header))
            out.problem = Damaged(Damage::BmpIndexOutsidePalette);
        return out;
    }

    const bool rle8 = header.compression == kRle8;
    const bool shortTable = header.colours < (1 << header.bitsPerDot);
    // The colours a run or a byte of literal dots names: one byte a dot, or two dots a byte.
    const auto inTable = [&](quint32 byte, qint64 dots) {
        if (!shortTable)
            return true;
        if (rle8)
            return byte < quint32(header.colours);
        return (byte >> 4) < quint32(header.colours)
            && (dots < 2 || (byte & 0xf) < quint32(header.colours));
    };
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
    const auto fail = [&](Damage damage) {
        out.problem = Damaged(damage);
        return out;
    };

    while (y < height) {
        if (pos + 2 > n)
            return fail(Damage::BmpRunLengthCutShort);
        const quint32 count = U8(data, pos);
        const quint32 code = U8(data, pos + 1);
        pos += 2;
        if (count > 0) { // a run of one value
            if (!paint(count))
                return fail(Damage::BmpRunLengthOutside);
            if (!inTable(code, count))
                return fail(Damage::BmpIndexOutsidePalette);
            continue;
        }
        if (code == 0) { // end of row
            x = 0;
            ++y;
        } else if (code == 1) { // end of picture
            break;
        } else if (code == 2) { // jump right and up, leaving the dots between unpainted
            if (pos + 2 > n)
                return fail(Damage::BmpRunLengthCutShort);
            x += U8(data, pos);
            y += U8(data, pos + 1);
            pos += 2;
            if (x > width || y >= height)
                return fail(Damage::BmpRunLengthOutside);
        } else { // code dots given one by one, padded to an even number of bytes
            const qint64 bytes = rle8 ? code : (code + 1) / 2;
            const qint64 padded = bytes + (bytes & 1);
            if (pos + padded > n)
                return fail(Damage::BmpRunLengthCutShort);
            if (!paint(code))
                return fail(Damage::BmpRunLengthOutside);
            for (qint64 i = 0; i < bytes; ++i) {
                if (!inTable(U8(data, pos + i), rle8 ? 1 : std::min<qint64>(2, code - 2 * i)))
                    return fail(Damage::BmpIndexOutsidePalette);
            }
            pos += padded;
        }
    }
    if (std::find(painted.begin(), painted.end(), false) != painted.end())
        out.painted = std::move(painted);
    return out;
}

GifLayout CheckGif(const QByteArray &data)
{
    GifLayout out;
    const qint64 n = data.size();
    if (n < 13) {
        out.problem = Damaged(Damage::GifCutShort);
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

    Damage damage = Damage::None;
    while (true) {
        if (pos >= n) {
            damage = Damage::GifCutShort;
            break;
        }
        const quint32 introducer = U8(data, pos++);
        if (introducer == 0x21) { // extension: a label, then sub-blocks
            ++pos;
            if (!skipBlocks()) {
                damage = Damage::GifCutShort;
                break;
            }
        } else if (introducer == 0x2c) { // the first frame
            if (pos + 9 > n) {
                damage = Damage::GifCutShort;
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
                damage = Damage::GifCutShort;
            break;
        } else if (introducer == 0x3b) { // the end, before any frame
            damage = Damage::GifNoPicture;
            break;
        } else {
            damage = Damage::GifDamaged;
            break;
        }
    }
    if (damage != Damage::None)
        out.problem = Damaged(damage);
    if (width > 0 && height > 0)
        out.size = QSize(width, height);
    return out;
}

PictureProblem CheckPngImageData(const QByteArray &data)
{
    const qint64 n = data.size();
    // The header chunk comes first: signature, length, "IHDR", then its 13 bytes.
    if (n < 33 || data.mid(12, 4) != "IHDR")
        return {};
    const qint64 width = Big32(data, 16);
    const qint64 height = Big32(data, 20);
    const int depth = int(U8(data, 24));
    const int colourType = int(U8(data, 25));
    const bool interlaced = U8(data, 28) != 0;
    int channels = 0;
    switch (colourType) {
    case 0: // grey
    case 3: // palette
        channels = 1;
        break;
    case 2: // RGB
        channels = 3;
        break;
    case 4: // grey and alpha
        channels = 2;
        break;
    case 6: // RGBA
        channels = 4;
        break;
    default:
        return {}; // the decoder refuses it
    }
    // A size beyond the limits is refused by the size gate before any of this counts.
    if (depth < 1 || depth > 16 || width == 0 || height == 0 || width > kMaxPictureSide
        || height > kMaxPictureSide || width * height > kMaxPictureDots)
        return {};
    const qint64 bitsPerDot = qint64(depth) * channels;
    const auto rowsBytes = [&](qint64 columns, qint64 rows) -> qint64 {
        if (columns <= 0 || rows <= 0)
            return 0; // an empty pass has no rows and so no filter bytes
        return rows * (1 + (columns * bitsPerDot + 7) / 8);
    };
    qint64 needed = 0;
    if (!interlaced) {
        needed = rowsBytes(width, height);
    } else {
        // The seven passes of the interlace: where each starts and how far it steps.
        static constexpr int kStart[7][2]
            = { { 0, 0 }, { 4, 0 }, { 0, 4 }, { 2, 0 }, { 0, 2 }, { 1, 0 }, { 0, 1 } };
        static constexpr int kStep[7][2]
            = { { 8, 8 }, { 8, 8 }, { 4, 8 }, { 4, 4 }, { 2, 4 }, { 2, 2 }, { 1, 2 } };
        for (int pass = 0; pass < 7; ++pass) {
            const qint64 columns = (width - kStart[pass][0] + kStep[pass][0] - 1) / kStep[pass][0];
            const qint64 rows = (height - kStart[pass][1] + kStep[pass][1] - 1) / kStep[pass][1];
            needed += rowsBytes(columns, rows);
        }
    }

    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return {};
    static constexpr qint64 kScratch = 64 * 1024;
    std::vector<Bytef> scratch(kScratch);
    qint64 inflated = 0;
    bool ended = false;
    qint64 pos = 8; // past the signature
    while (!ended && pos + 8 <= n) {
        const qint64 length = Big32(data, pos);
        const QByteArray type = data.mid(pos + 4, 4);
        const qint64 start = pos + 8;
        if (length > 0x7fffffff || type == "IEND")
            break;
        if (type == "IDAT") {
            const qint64 available = std::min(length, n - start);
            stream.next_in
                = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + start));
            stream.avail_in = uInt(available);
            bool full = false;
            while ((stream.avail_in > 0 || full) && !ended) {
                // Never asks for more than one byte past the need: what lies beyond is
                // never inflated.
                const qint64 room = std::min(kScratch, needed + 1 - inflated);
                stream.next_out = scratch.data();
                stream.avail_out = uInt(room);
                const int result = inflate(&stream, Z_NO_FLUSH);
                inflated += room - stream.avail_out;
                full = stream.avail_out == 0; // output may wait beyond what was room for
                if (inflated > needed) {
                    inflateEnd(&stream);
                    PictureProblem problem;
                    problem.kind = Kind::TooMuchWork;
                    problem.work = PictureProblem::Work::PngImageData;
                    problem.limit = needed;
                    problem.count = inflated;
                    problem.size = QSize(int(width), int(height));
                    return problem;
                }
                if (result == Z_BUF_ERROR)
                    break; // nothing more to do without the next chunk's data
                if (result != Z_OK)
                    ended = true; // the end, or damage that the decoder reports itself
            }
        }
        pos = start + length + 4; // data, then its checksum
    }
    inflateEnd(&stream);
    return {};
}

PngChunks ReadPngChunks(const QByteArray &data)
{
    PngChunks out;
    const qint64 n = data.size();
    constexpr qint64 kSignature = 8;
    constexpr qint64 kLargestChunk = 0x7fffffff; // a length's top bit is never set
    // Colour profiles of matrices and curves take a few kilobytes; tables for printers a few
    // megabytes. Past this, a profile is left out, as the JPEG decoder leaves one out.
    constexpr qint64 kMaxIccProfileBytes = 4 * 1024 * 1024;

    int colourType = -1;
    int depth = 0;
    bool leftOut = false;
    QList<QByteArray> seen; // the ancillary chunks kept: at most one of each
    std::vector<std::pair<qint64, qint64>> kept; // where each chunk kept starts, and its bytes
    const auto damaged = [&](Damage damage) {
        out.problem = Damaged(damage);
        return out;
    };

    qint64 pos = kSignature;
    while (pos < n) {
        if (n - pos < 12)
            return damaged(Damage::PngCutShort);
        const qint64 length = Big32(data, pos);
        if (length > kLargestChunk || length > n - pos - 12)
            return damaged(Damage::PngCutShort);
        const QByteArray type = data.mid(pos + 4, 4);
        const qint64 start = pos + 8;
        const qint64 next = start + length + 4; // data, then its checksum
        const auto isLetter
            = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        if (!std::all_of(type.begin(), type.end(), isLetter))
            return damaged(Damage::Undecodable);
        const bool critical = type[0] >= 'A' && type[0] <= 'Z';

        bool keep = false;
        if (type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND") {
            keep = true;
            if (type == "IHDR" && length == 13) {
                depth = int(U8(data, start + 8));
                colourType = int(U8(data, start + 9));
            }
        } else if (critical) {
            return damaged(Damage::Undecodable); // no decoder can draw what it does not know
        } else if (!seen.contains(type)) {
            // Each as long as the format has it, or a palette's worth of transparency.
            if (type == "tRNS")
                keep = length <= 256;
            else if (type == "gAMA")
                keep = length == 4;
            else if (type == "cHRM")
                keep = length == 32;
            else if (type == "sRGB")
                keep = length == 1;
            else if (type == "iCCP")
                keep = IccChunkWithin(data, start, length, kMaxIccProfileBytes);
            if (type == "tRNS" && keep && colourType == 2 && depth == 16 && length == 6) {
                out.keyed = true;
                for (int i = 0; i < 3; ++i)
                    out.keyRgb[i] = quint16(Big16(data, start + 2 * i));
                keep = false;
            }
            if (keep)
                seen << type;
        }
        if (keep)
            kept.emplace_back(pos, next - pos);
        else
            leftOut = true;
        pos = next;
        if (type == "IEND")
            break;
    }
    if (!leftOut) {
        out.forDecoder = data;
        return out;
    }
    out.forDecoder = data.left(kSignature);
    for (const auto &[at, bytes] : kept)
        out.forDecoder.append(data.constData() + at, bytes);
    return out;
}

PictureProblem CheckSize(QSize size)
{
    const qint64 dots = qint64(size.width()) * size.height();
    if (size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide
        && dots <= kMaxPictureDots)
        return {};
    PictureProblem problem;
    problem.kind = Kind::TooLarge;
    problem.size = size;
    return problem;
}

} // namespace PictureCheck
