/*
 * Builds PNG, BMP, GIF, JPEG and WebP files in memory, mostly byte by byte, so that a test can
 * choose sizes, claims and stream contents an ordinary image writer would not give. The Put
 * helpers append numbers in the byte order each format wants, the chunk and segment helpers frame
 * them, and the public functions join the pieces into one QByteArray. Pictures are often given as
 * masks, rows of characters that MaskColour turns into colours and GifDots or GifFromMask into
 * palette indices. No state is kept between calls; a fixture that cannot be encoded, deflated or
 * written ends the program through qFatal.
 */
#include "fixtures.h"

#include <QFile>
#include <QtEndian>

#include <QBuffer>
#include <QHash>

#include <zlib.h>

namespace Fixture {
namespace {

// Low byte first, as BMP, GIF and RIFF store numbers: 0x0102 gives 02 01. Bits above the sixteenth
// are dropped.
void Put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void Put32(QByteArray &out, quint32 value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

// High byte first, as PNG and ICC store numbers: 13 gives 00 00 00 0d.
void PutBig32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

void PutBig16(QByteArray &out, quint32 value)
{
    out.append(char((value >> 8) & 0xff));
    out.append(char(value & 0xff));
}

// Starting zlib's crc32 from 0 gives the checksum PNG asks for.
quint32 Crc32(const QByteArray &bytes)
{
    return quint32(
        crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// A PNG chunk: length, type, data, checksum over type and data.
void PutChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    // Type and data are joined first because the checksum runs over both, while the length written
    // before them counts the data alone.
    const QByteArray typed = QByteArray(type) + data;
    PutBig32(out, quint32(data.size()));
    out.append(typed);
    PutBig32(out, Crc32(typed));
}

// Bits written most significant first, as JPEG entropy data runs: a 0xff byte is followed by
// a stuffed 0x00, and the last byte is padded with one bits.
class JpegBits
{
public:
    // Takes the lowest count bits of value, the highest of them first. A count of 0 writes
    // nothing, which EndOfBandRuns relies on for a run of one block.
    void put(quint32 value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit) {
            m_byte = quint8(m_byte << 1 | ((value >> bit) & 1));
            if (++m_filled == 8)
                flushByte();
        }
    }
    QByteArray finish()
    {
        // Stops once flushByte has set the fill count back to 0, so data that already ends on a
        // byte boundary gets no padding.
        while (m_filled != 0)
            put(1, 1);
        // The bytes are moved out, so the writer is done after this call.
        return std::move(m_out);
    }

private:
    void flushByte()
    {
        // Without the stuffed zero a decoder would take 0xff and the byte after it for a marker in
        // the middle of the scan.
        m_out.append(char(m_byte));
        if (m_byte == 0xff)
            m_out.append(char(0));
        m_byte = 0;
        m_filled = 0;
    }

    QByteArray m_out;
    quint8 m_byte = 0;
    int m_filled = 0;
};

void PutJpegSegment(QByteArray &out, quint8 marker, const QByteArray &body)
{
    out.append(char(0xff));
    out.append(char(marker));
    // The length counts its own two bytes but not the marker: a body of 65 bytes is written as 67.
    // Being 16 bits, it limits a body to 65533 bytes.
    PutBig16(out, quint32(body.size() + 2));
    out.append(body);
}

// A scan header for the one component: spectral band and successive approximation bits.
QByteArray JpegScanHeader(int first, int last, int high, int low)
{
    QByteArray body;
    body.append(char(1)); // one component
    body.append(char(1)); // component 1
    body.append(char(0)); // DC and AC tables 0
    body.append(char(first));
    body.append(char(last));
    // Two 4-bit numbers share this byte: high 13 and low 12 give 0xdc.
    body.append(char(high << 4 | low));
    return body;
}

// AC data that ends the band in every block: end-of-band runs of up to 32767 blocks, each
// coded as the symbol of its run's bit count (code = that count, 4 bits) and the extra bits.
QByteArray EndOfBandRuns(qint64 blocks)
{
    JpegBits bits;
    while (blocks > 0) {
        // 32767 is the longest run the largest symbol can tell: 2^14 blocks plus 14 extra bits.
        // More blocks take further runs.
        const qint64 run = std::min<qint64>(blocks, 32767);
        // Finds the largest count with 2^count no greater than run. A run of 5 gives count 2, so
        // the code is 0010 and the extra bits are 01, for 5 - 4.
        int count = 0;
        while ((qint64(1) << (count + 1)) <= run)
            ++count;
        bits.put(quint32(count), 4);
        bits.put(quint32(run - (qint64(1) << count)), count);
        blocks -= run;
    }
    return bits.finish();
}

// The two BMP headers: file header and 40-byte info header.
QByteArray BmpHeaders(int width, int height, int bitsPerDot, int compression, int colours,
                      qint64 pixelBytes)
{
    // Each palette entry takes 4 bytes, so two colours put the dots at byte 62.
    const quint32 pixelOffset = 14 + 40 + 4 * colours;
    QByteArray out("BM");
    Put32(out, quint32(pixelOffset + pixelBytes));
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, 40);
    Put32(out, quint32(width));
    // A negative height, which marks rows stored top down, goes through the cast as its two's
    // complement bits.
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, quint32(bitsPerDot));
    Put32(out, quint32(compression));
    Put32(out, quint32(pixelBytes));
    // The resolution across and down, in dots per metre, about 72 to the inch.
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, quint32(colours));
    Put32(out, 0);
    return out;
}

// A BMP palette entry holds blue, green, red and a zero byte, the reverse of the order in a GIF
// palette.
void PutBgr0(QByteArray &out, QRgb colour)
{
    out.append(char(qBlue(colour)));
    out.append(char(qGreen(colour)));
    out.append(char(qRed(colour)));
    out.append(char(0));
}

} // namespace

// Any character not listed, '.' among them, is white. 'd' is the same black as '#' here and
// differs only in Png16; 't' is fully clear black and 'h' half clear.
QRgb MaskColour(QChar dot)
{
    switch (dot.toLatin1()) {
    case '#':
    case 'd':
        return qRgb(0, 0, 0);
    case 'r':
        return qRgb(255, 0, 0);
    case 'n':
        return qRgb(1, 1, 1);
    case 't':
        return qRgba(0, 0, 0, 0);
    case 'h':
        return qRgba(0, 0, 0, 128);
    default:
        return qRgb(255, 255, 255);
    }
}

QImage FromMask(const QStringList &mask, QImage::Format format)
{
    // Drawn as ARGB32 first, since setPixel takes a palette index instead of a colour in an
    // indexed format, and the clear dots need their alpha. The mask must have a row, and no row
    // may be shorter than the first.
    QImage image(int(mask.first().size()), int(mask.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, MaskColour(mask[y][x]));
    }
    return image.convertToFormat(format);
}

// Goes through Qt's own writers, so the format needs its image plugin; where the writer refuses,
// the test program ends instead of going on with empty bytes.
QByteArray Encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        qFatal("fixture: cannot write %s", format);
    return bytes;
}

QByteArray Png16(const QStringList &mask)
{
    QImage image(int(mask.first().size()), int(mask.size()), QImage::Format_RGBX64);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // 'd' becomes 16 of 65535 in each channel, less than one step of an 8-bit channel
            // (257), so it is darker than 8 bits can tell from black.
            const QRgb colour = MaskColour(mask[y][x]);
            row[x] = mask[y][x] == u'd' ? QRgba64::fromRgba64(16, 16, 16, 0xffff)
                                        : QRgba64::fromArgb32(colour);
        }
    }
    // The depth checked below stands at byte 24: 8 bytes of signature, 4 of length, 4 of type,
    // then 4 each of width and height.
    const QByteArray bytes = Encode(image, "png");
    // The header chunk's bit depth: the fixture is only worth having at 16 bits.
    if (quint8(bytes[24]) != 16)
        qFatal("fixture: the PNG writer did not write 16 bits a channel");
    return bytes;
}

// With claimedLength at 0 or above, the length field says that number whatever the data holds; a
// negative one keeps the true length. The checksum stays right either way, as it does not cover
// the length.
QByteArray PngChunk(const char *type, const QByteArray &data, qint64 claimedLength)
{
    QByteArray out;
    PutChunk(out, type, data);
    if (claimedLength >= 0) {
        QByteArray length;
        PutBig32(length, quint32(claimedLength));
        out.replace(0, 4, length);
    }
    return out;
}

// Gives the signature and header chunk alone; the caller adds the data and end chunks, for
// instance from PngRowsAndEnd with the same size, depth and interlace.
QByteArray PngStart(int width, int height, int depth, int colourType, bool interlaced)
{
    QByteArray header;
    PutBig32(header, quint32(width));
    PutBig32(header, quint32(height));
    header.append(char(depth));
    header.append(char(colourType));
    // The length is passed because both bytes are zero and would otherwise end the string at once.
    header.append("\x00\x00", 2); // the usual compression and filters
    header.append(char(interlaced ? 1 : 0));
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    PutChunk(out, "IHDR", header);
    return out;
}

QByteArray Deflated(const QByteArray &bytes)
{
    // compressBound gives the worst case, so the output has room for data that does not shrink.
    // compress then sets packedSize to what it wrote, and the rest is cut off.
    QByteArray packed(qsizetype(compressBound(uLong(bytes.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    if (compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size()))
        != Z_OK)
        qFatal("fixture: cannot deflate");
    packed.resize(qsizetype(packedSize));
    return packed;
}

// Samples come in plain picture order, row by row with a dot's channels side by side, also for an
// interlaced file; the passes pick them out. Any depth other than 16 writes one byte a sample.
QByteArray PngRowsAndEnd(int width, int height, int depth, int channels, bool interlaced,
                         const QList<quint16> &samples)
{
    // The seven passes of the interlace, or one pass of every dot.
    static constexpr int kStart[7][2]
        = { { 0, 0 }, { 4, 0 }, { 0, 4 }, { 2, 0 }, { 0, 2 }, { 1, 0 }, { 0, 1 } };
    static constexpr int kStep[7][2]
        = { { 8, 8 }, { 8, 8 }, { 4, 8 }, { 4, 4 }, { 2, 4 }, { 2, 2 }, { 1, 2 } };
    QByteArray raw;
    for (int pass = 0; pass < (interlaced ? 7 : 1); ++pass) {
        const int x0 = interlaced ? kStart[pass][0] : 0;
        const int y0 = interlaced ? kStart[pass][1] : 0;
        const int dx = interlaced ? kStep[pass][0] : 1;
        const int dy = interlaced ? kStep[pass][1] : 1;
        // Without this a narrow picture would get filter bytes for rows with no dots: at width 1
        // the passes starting at columns 4, 2 and 1 are left out. A pass starting below the last
        // row needs no test, as its row loop never runs.
        if (x0 >= width)
            continue; // an empty pass has no rows
        for (int y = y0; y < height; y += dy) {
            // Each row opens with its filter type; 0 leaves the samples as they are.
            raw.append(char(0));
            for (int x = x0; x < width; x += dx) {
                for (int c = 0; c < channels; ++c) {
                    // For width 4 and 3 channels, the first channel of dot 1 in row 2 is sample (2
                    // * 4 + 1) * 3 = 27.
                    const quint16 sample = samples[(qsizetype(y) * width + x) * channels + c];
                    if (depth == 16)
                        PutBig16(raw, sample);
                    else
                        raw.append(char(sample));
                }
            }
        }
    }
    QByteArray out;
    PutChunk(out, "IDAT", Deflated(raw));
    PutChunk(out, "IEND", {});
    return out;
}

// A well-formed header for 8-bit RGB whose data chunk is empty, so a large size costs no memory to
// claim.
QByteArray PngHeaderOnly(int width, int height)
{
    QByteArray out = PngStart(width, height, 8, 2);
    PutChunk(out, "IDAT", {});
    PutChunk(out, "IEND", {});
    return out;
}

// The zeros are both the filter bytes and the black dots. A positive extraBytes makes the inflated
// data longer than the rows need, a negative one shorter, while the header stays the same.
QByteArray BlackPng(int width, int height, bool interlaced, int extraBytes)
{
    // Each row: a filter byte (0, none) and three zero bytes a dot; the seven passes of the
    // interlace each hold the dots from a start in steps, and an empty pass holds no rows.
    qint64 bytes = 0;
    if (!interlaced) {
        // A plain picture of 10 x 2 dots takes 2 * (1 + 30) = 62 bytes.
        bytes = qint64(height) * (1 + 3 * width);
    } else {
        const int start[7][2]
            = { { 0, 0 }, { 4, 0 }, { 0, 4 }, { 2, 0 }, { 0, 2 }, { 1, 0 }, { 0, 1 } };
        const int step[7][2]
            = { { 8, 8 }, { 8, 8 }, { 4, 8 }, { 4, 4 }, { 2, 4 }, { 2, 2 }, { 1, 2 } };
        for (int pass = 0; pass < 7; ++pass) {
            // Rounds up, so a step cut off by the edge still counts: width 10 in the second pass
            // gives (10 - 4 + 7) / 8 = 1 column, the one at 4. Width 1 gives 4 / 8 = 0.
            const int columns
                = std::max(0, (width - start[pass][0] + step[pass][0] - 1) / step[pass][0]);
            const int rows
                = std::max(0, (height - start[pass][1] + step[pass][1] - 1) / step[pass][1]);
            // Rows alone are not enough, for a pass with no columns would still add a filter byte
            // for each of them.
            if (columns > 0 && rows > 0)
                bytes += qint64(rows) * (1 + 3 * columns);
        }
    }
    const QByteArray raw(bytes + extraBytes, '\0');
    QByteArray packed(qsizetype(compressBound(uLong(raw.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    if (compress(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()))
        != Z_OK)
        qFatal("fixture: cannot deflate");
    packed.resize(qsizetype(packedSize));
    QByteArray out = PngStart(width, height, 8, 2, interlaced);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

// Packs inflatedBytes zeros without holding them all: one block of 1 MiB is fed again and again,
// and only the packed result grows. The header's size is independent of that amount, so the data
// can inflate to far more than the rows need.
QByteArray InflatingPng(int width, int height, qint64 inflatedBytes)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK)
        qFatal("fixture: cannot deflate");
    const QByteArray zeros(1024 * 1024, '\0');
    QByteArray packed;
    QByteArray room(256 * 1024, '\0');
    qint64 left = inflatedBytes;
    int result = Z_OK;
    do {
        const qint64 now = std::min<qint64>(left, zeros.size());
        // zlib's input pointer is not const by default, hence the cast; deflate only reads through
        // it.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(now);
        left -= now;
        // Z_FINISH may come only with the last input, as no more can follow it. For inflatedBytes
        // of 0 the first turn is already the last.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer may mean more is waiting, so deflate is called again with the same
        // flush until it leaves room over.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(room.data());
            stream.avail_out = uInt(room.size());
            result = deflate(&stream, flush);
            // The part of room filled in this turn; what lies behind it is from an earlier turn.
            packed.append(room.constData(), room.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (left > 0 || result != Z_STREAM_END);
    deflateEnd(&stream);

    QByteArray out = PngStart(width, height, 8, 2);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

QByteArray Bmp1Bit(const QStringList &mask)
{
    const int width = int(mask.first().size());
    const int height = int(mask.size());
    // BMP rows are padded to 4 bytes: 10 dots take 4 bytes, 33 dots take 8.
    const int rowBytes = (width + 31) / 32 * 4;
    QByteArray out = BmpHeaders(width, height, 1, 0, 2, qint64(rowBytes) * height);
    // The order of the palette gives the bits their meaning: 0 is white and 1 is black. Rows start
    // as zeros, so only '#' is drawn and every other mask character comes out white.
    PutBgr0(out, qRgb(255, 255, 255));
    PutBgr0(out, qRgb(0, 0, 0));
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            if (mask[y][x] == u'#')
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QByteArray Bmp24TopDown(const QStringList &mask)
{
    const int width = int(mask.first().size());
    const int height = int(mask.size());
    // Three bytes a dot, padded to a multiple of 4: 3 dots are 9 bytes in a row of 12.
    const int rowBytes = (width * 24 + 31) / 32 * 4;
    // The negative height says that the top row comes first, which is why the loop below runs
    // downwards, unlike the one in Bmp1Bit.
    QByteArray out = BmpHeaders(width, -height, 24, 0, 0, qint64(rowBytes) * height);
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb colour = MaskColour(mask[y][x]);
            row.append(char(qBlue(colour)));
            row.append(char(qGreen(colour)));
            row.append(char(qRed(colour)));
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        out.append(row);
    }
    return out;
}

QByteArray BmpHeaderOnly(int width, int height, int bitsPerDot)
{
    // Worked out in 64 bits so that a huge claimed size does not overflow here; the header fields
    // keep the low 32 bits of it. No palette or dots follow.
    const qint64 rowBytes = (qint64(width) * bitsPerDot + 31) / 32 * 4;
    return BmpHeaders(width, height, bitsPerDot, 0, 0, rowBytes * height);
}

// Compression 1 is the 8-bit run-length form and anything else is written with 4 bits a dot. The
// stream goes in as given, so its end-of-line and end-of-picture codes are the caller's to add.
QByteArray BmpRle(int width, int height, int compression, const QList<QRgb> &palette,
                  const QByteArray &stream)
{
    const int bits = compression == 1 ? 8 : 4;
    QByteArray out
        = BmpHeaders(width, height, bits, compression, int(palette.size()), stream.size());
    for (QRgb colour : palette)
        PutBgr0(out, colour);
    out.append(stream);
    return out;
}

QByteArray BmpBitFields(int width, int height, int bitsPerDot, const QList<quint32> &masks,
                        int infoSize, int compression, const QList<quint32> &dots)
{
    const int rowBytes = (width * bitsPerDot + 31) / 32 * 4;
    // Only after a 40-byte header do the masks stand apart: three of them (12 bytes), or four with
    // alpha (16 bytes) for compression 6. A longer header holds them within its own size.
    const int maskBytes = infoSize == 40 ? (compression == 6 ? 16 : 12) : 0;
    const quint32 pixelOffset = quint32(14 + infoSize + maskBytes);
    QByteArray out("BM");
    Put32(out, quint32(pixelOffset + rowBytes * height));
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, quint32(infoSize));
    Put32(out, quint32(width));
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, quint32(bitsPerDot));
    Put32(out, quint32(compression));
    Put32(out, quint32(rowBytes * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The masks, after the short header or as the longer header's next fields; a longer
    // header's remaining fields (colour space, end points, gamma, intent, profile) are zero.
    const int masksWritten = infoSize == 40 ? maskBytes / 4 : std::min(4, (infoSize - 40) / 4);
    for (int i = 0; i < masksWritten; ++i)
        Put32(out, masks.value(i));
    // Fills up to where the dots begin. A 108-byte header has 14 + 40 + 16 = 70 bytes written by
    // now and an offset of 122, so 52 zeros follow; after a 40-byte header nothing is added.
    out.append(QByteArray(qsizetype(pixelOffset) - out.size(), '\0'));
    // Rows are stored in the order of dots. With a positive height BMP reads them from the bottom,
    // so the first row given is the lowest of the picture.
    for (int y = 0; y < height; ++y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const quint32 dot = dots[qsizetype(y) * width + x];
            if (bitsPerDot == 16)
                Put16(row, dot);
            else
                Put32(row, dot);
        }
        row.append(QByteArray(rowBytes - row.size(), '\0'));
        out.append(row);
    }
    return out;
}

// Here indices run from the top row down, and the loop turns them over for the file. An index must
// fit in bitsPerDot, or it would spill into the dot to its left.
QByteArray BmpIndexed(int width, int height, int bitsPerDot, const QList<QRgb> &palette,
                      const QList<int> &indices)
{
    const int rowBytes = (width * bitsPerDot + 31) / 32 * 4;
    QByteArray out
        = BmpHeaders(width, height, bitsPerDot, 0, int(palette.size()), qint64(rowBytes) * height);
    for (QRgb colour : palette)
        PutBgr0(out, colour);
    for (int y = height - 1; y >= 0; --y) { // bottom row first
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < width; ++x) {
            // The leftmost dot takes the highest bits of a byte. At 4 bits, dot 0 is shifted by 4
            // and dot 1 by 8 - 4 - 4 = 0, both in byte 0.
            const int bit = x * bitsPerDot;
            const int index = indices[y * width + x];
            row[bit / 8] = char(row[bit / 8] | index << (8 - bitsPerDot - bit % 8));
        }
        out.append(row);
    }
    return out;
}

namespace {

// LZW with 2-bit dots: 3-bit codes, clear code 4, end code 5. A clear code before every
// second dot keeps the decoder's table from growing, so every code stays 3 bits and each dot
// is its own code. Returned as sub-blocks after the first code size, ending with an empty one.
QByteArray GifImageData(const QList<int> &dots)
{
    QByteArray out(1, char(2));
    QByteArray codes;
    quint32 pending = 0;
    int pendingBits = 0;
    const auto putCode = [&](quint32 code) {
        // Codes fill each byte from its lowest bit up. Dots 1 and 0 give the codes 4, 1, 0, 5,
        // which come out as the bytes 0c 0a.
        pending |= code << pendingBits;
        pendingBits += 3;
        while (pendingBits >= 8) {
            codes.append(char(pending & 0xff));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    for (int i = 0; i < dots.size(); ++i) {
        if (i % 2 == 0)
            putCode(4);
        putCode(quint32(dots[i]));
    }
    putCode(5);
    if (pendingBits > 0)
        codes.append(char(pending & 0xff));
    // A sub-block's length is one byte, so 300 bytes of codes go out as blocks of 255 and 45.
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

// A palette of 2 or 4 colours as the file holds it, and its size in the flags' terms.
QByteArray GifPalette(const QList<QRgb> &palette, int &sizeBits)
{
    // Three colours are filled up to four with black, and colours past the fourth are left out,
    // since the dots here have only 2 bits.
    const int entries = palette.size() <= 2 ? 2 : 4;
    // The flags hold n for 2^(n + 1) entries, so 0 means 2 colours and 1 means 4.
    sizeBits = entries == 2 ? 0 : 1;
    QByteArray out;
    for (int i = 0; i < entries; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    return out;
}

} // namespace

QByteArray GifOf(QSize screen, const QList<QRgb> &palette, const QList<GifImage> &images,
                 bool loops)
{
    QByteArray out("GIF89a");
    Put16(out, quint32(screen.width()));
    Put16(out, quint32(screen.height()));
    int sizeBits = 0;
    const QByteArray global = GifPalette(palette, sizeBits);
    // The top bit says that a global palette follows, and the lowest three bits give its size.
    out.append(char(0xf0 | sizeBits));
    out.append(char(0)); // background colour index: browsers show clear dots instead
    out.append(char(0));
    out.append(global);
    // The length is given because the block holds zero bytes; its last number, the loop count, is
    // 0 for no end.
    if (loops)
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifImage &image : images) {
        // Disposal, delay and the transparent index live only in this block, so an image without
        // it loses all three, whatever its fields say.
        if (image.control) {
            out.append("\x21\xf9\x04", 3);
            // Disposal sits from bit 2 up and transparency in bit 0: disposal 2 with a transparent
            // index gives 9.
            out.append(char((image.disposal & 7) << 2 | (image.transparent >= 0 ? 1 : 0)));
            Put16(out, quint32(image.delay));
            out.append(char(std::max(image.transparent, 0)));
            out.append(char(0));
        }
        out.append(char(0x2c));
        Put16(out, quint32(image.placed.x()));
        Put16(out, quint32(image.placed.y()));
        Put16(out, quint32(image.placed.width()));
        Put16(out, quint32(image.placed.height()));
        int localBits = 0;
        const QByteArray local = image.localPalette.isEmpty()
            ? QByteArray()
            : GifPalette(image.localPalette, localBits);
        // The top bit announces the image's own palette: four own colours in an interlaced image
        // give 0x80 | 1 | 0x40 = 0xc1.
        out.append(char((local.isEmpty() ? 0 : 0x80 | localBits) | (image.interlaced ? 0x40 : 0)));
        out.append(local);
        // The caller gives the rows from top to bottom in both cases. For an interlaced image of
        // 10 rows they are stored as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        QList<int> stored = image.dots;
        if (image.interlaced) {
            // Every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
            stored.clear();
            const int width = image.placed.width();
            static constexpr int kStart[4] = { 0, 4, 2, 1 };
            static constexpr int kStep[4] = { 8, 8, 4, 2 };
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = kStart[pass]; y < image.placed.height(); y += kStep[pass])
                    stored.append(image.dots.mid(qsizetype(y) * width, width));
            }
        }
        out.append(GifImageData(stored));
    }
    out.append(char(0x3b));
    return out;
}

namespace {

// An image of scattered palette indices 0 to 3 (some of them the transparent 3), the same for
// the same seed.
GifImage Scattered(QRect placed, quint32 seed, int disposal, int delay = 10)
{
    GifImage image;
    image.placed = placed;
    image.disposal = disposal;
    image.delay = delay;
    image.transparent = 3;
    for (int i = 0; i < placed.width() * placed.height(); ++i) {
        // Unsigned arithmetic wraps, so a seed gives the same dots on every platform. The index is
        // the top two bits, as the low bits of such a sequence repeat quickly.
        seed = seed * 1664525u + 1013904223u;
        image.dots << int(seed >> 30);
    }
    return image;
}

} // namespace

// Ten images that between them use disposals 1 (leave), 2 (clear) and 3 (put back what was there),
// over parts of the screen as small as one dot. The screen must be more than 2 dots each way, or
// the image inset by one dot on each side has no size.
QByteArray ChangingGif(QSize screen)
{
    const int w = screen.width();
    const int h = screen.height();
    const QList<QRgb> palette
        = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128), qRgb(200, 40, 40) };
    QList<GifImage> images;
    GifImage first = Scattered(QRect(0, 0, w, h), 1, 1);
    // The first image covers the screen with no clear dots, so index 3 shows here as the palette's
    // fourth colour.
    first.transparent = -1;
    // The eighth image lies wholly outside the screen, at w + 4 and h + 4, and the fifth has a
    // delay of 0.
    images << first << Scattered(QRect(w / 3, h / 4, 3, 2), 2, 2)
           << Scattered(QRect(0, 0, 2, 3), 3, 3) << Scattered(QRect(w - 3, h - 2, 3, 2), 4, 1)
           << Scattered(QRect(w / 2, 0, 5, h), 5, 3, 0) << Scattered(QRect(0, h / 2, w, 1), 6, 2)
           << Scattered(QRect(w - 1, 0, 1, 1), 7, 1) << Scattered(QRect(w + 4, h + 4, 2, 2), 8, 1)
           << Scattered(QRect(1, 1, w - 2, h - 2), 9, 2)
           << Scattered(QRect(w / 5, h / 3, 4, 4), 10, 1);
    return GifOf(screen, palette, images, true);
}

// Unlike GifImageData, this is full LZW with strings and growing codes, for palettes of up to 256
// colours. With clearWhenFull the table starts again once it holds 4096 codes; otherwise the full
// table stays in use to the end.
QByteArray GifPacked(QSize size, const QList<QRgb> &palette, const QList<int> &dots,
                     bool clearWhenFull)
{
    int paletteBits = 1;
    while ((1 << paletteBits) < palette.size())
        ++paletteBits;
    // GIF allows no code size below 2, even for two colours. Five colours need 3 bits, so the
    // palette has 8 entries, the clear code is 8, the end code 9, and codes start at 4 bits.
    const int rootBits = std::max(2, paletteBits);
    QByteArray out("GIF89a");
    Put16(out, quint32(size.width()));
    Put16(out, quint32(size.height()));
    out.append(char(0xf0 | (paletteBits - 1)));
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < (1 << paletteBits); ++i) {
        const QRgb colour = palette.value(i);
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    out.append(char(0x2c));
    // Left and top, two 16-bit zeros written as one.
    Put32(out, 0);
    Put16(out, quint32(size.width()));
    Put16(out, quint32(size.height()));
    out.append(char(0));
    out.append(char(rootBits));

    // The encoder adds each string one code ahead of the decoder, so it widens its codes one
    // entry later than the decoder's table reaches the next power of two.
    const int clear = 1 << rootBits;
    QByteArray codes;
    quint32 pending = 0;
    int pendingBits = 0;
    int bits = rootBits + 1;
    // Writes with the width that bits has at the moment of the call, so a change of width must
    // come after the last code of the old one.
    const auto put = [&](int code) {
        pending |= quint32(code) << pendingBits;
        pendingBits += bits;
        while (pendingBits >= 8) {
            codes.append(char(pending & 0xff));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    QHash<quint32, int> table;
    // The clear code and the end code after it are taken, so the first string gets the code after
    // those.
    int next = clear + 2;
    put(clear);
    // There must be at least one dot, as the first one starts the first string.
    int prefix = dots.first();
    for (qsizetype i = 1; i < dots.size(); ++i) {
        // A code is below 4096 and a dot below 256, so the pair fits in 20 bits and no two pairs
        // share a key.
        const quint32 key = quint32(prefix) << 8 | quint32(dots[i]);
        if (const auto found = table.constFind(key); found != table.constEnd()) {
            // The string with this dot is known already, so nothing is written and the search goes
            // on for a longer one.
            prefix = found.value();
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table.insert(key, next++);
            // With 3-bit codes the strings 6, 7 and 8 are added before next reaches 9 and codes
            // turn to 4 bits. GIF codes stop at 12 bits.
            if (next == (1 << bits) + 1 && bits < 12)
                ++bits;
        } else if (clearWhenFull) {
            // The clear code still goes out at the old width; only then do the table, the next
            // code and the width return to their start.
            put(clear);
            table.clear();
            next = clear + 2;
            bits = rootBits + 1;
        }
        prefix = dots[i];
    }
    // The string still being matched when the dots run out has not been written yet.
    put(prefix);
    put(clear + 1);
    if (pendingBits > 0)
        codes.append(char(pending & 0xff));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    out.append(char(0x3b));
    return out;
}

// Nothing compares the two sizes: the mask should have as many rows and columns as placed. The
// other fields keep their defaults, so a 't' is clear only once the caller sets the transparent
// index.
GifImage GifAt(QRect placed, const QStringList &mask)
{
    GifImage image;
    image.placed = placed;
    image.dots = GifDots(mask);
    return image;
}

// The indices expect a palette of black, white, red and the clear colour, in that order; any other
// character counts as white.
QList<int> GifDots(const QStringList &mask)
{
    QList<int> dots;
    for (const QString &row : mask) {
        for (QChar dot : row)
            dots << (dot == u'#' ? 0 : dot == u'r' ? 2 : dot == u't' ? 3 : 1);
    }
    return dots;
}

// A simpler GifOf: images cover the whole screen, share one palette of four colours and stay in
// place when the next is drawn. Colours not given are black, and the loop block is added only for
// more than one frame.
QByteArray Gif(int width, int height, const QList<QRgb> &palette, const QList<GifFrame> &frames)
{
    QByteArray out("GIF89a");
    Put16(out, quint32(width));
    Put16(out, quint32(height));
    out.append(char(0xf1)); // a global palette of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : 0;
        out.append(char(qRed(colour)));
        out.append(char(qGreen(colour)));
        out.append(char(qBlue(colour)));
    }
    if (frames.size() > 1)
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever

    for (const GifFrame &frame : frames) {
        out.append("\x21\xf9\x04", 3); // graphic control: 0.1 s, transparency
        // Both values carry disposal 1, which leaves the frame standing; 0x05 also switches on the
        // transparent index.
        out.append(char(frame.transparent >= 0 ? 0x05 : 0x04));
        Put16(out, 10);
        out.append(char(frame.transparent >= 0 ? frame.transparent : 0));
        out.append(char(0));
        out.append(char(0x2c)); // the frame covers the whole screen
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, quint32(width));
        Put16(out, quint32(height));
        out.append(char(0));

        // LZW with 2-bit dots: 3-bit codes, clear code 4, end code 5. A clear code before
        // every second dot keeps the decoder's table from growing, so every code stays
        // 3 bits and each dot is its own code.
        out.append(char(2));
        QByteArray codes;
        quint32 pending = 0;
        int pendingBits = 0;
        const auto putCode = [&](quint32 code) {
            pending |= code << pendingBits;
            pendingBits += 3;
            while (pendingBits >= 8) {
                codes.append(char(pending & 0xff));
                pending >>= 8;
                pendingBits -= 8;
            }
        };
        for (int i = 0; i < frame.dots.size(); ++i) {
            if (i % 2 == 0)
                putCode(4);
            putCode(quint32(frame.dots[i]));
        }
        putCode(5);
        if (pendingBits > 0)
            codes.append(char(pending & 0xff));
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

// Uses the same indices as GifDots, but one 't' anywhere also makes index 3 clear for the whole
// frame.
GifFrame GifFromMask(const QStringList &mask)
{
    GifFrame frame;
    for (const QString &row : mask) {
        for (QChar dot : row) {
            switch (dot.toLatin1()) {
            case '#':
                frame.dots << 0;
                break;
            case 'r':
                frame.dots << 2;
                break;
            case 't':
                frame.dots << 3;
                frame.transparent = 3;
                break;
            default:
                frame.dots << 1;
                break;
            }
        }
    }
    return frame;
}

// Makes a small file that is slow to decode: each AC scan goes over all the blocks again, yet says
// only that they hold nothing new. With all coefficients at 0 the picture is an even mid grey.
QByteArray ProgressiveJpeg(int width, int height, int acScans, Progression progression)
{
    QByteArray out("\xff\xd8", 2);
    PutJpegSegment(out, 0xdb, QByteArray(1, '\0') + QByteArray(64, '\1')); // all steps 1
    QByteArray frame;
    frame.append(char(8));
    PutBig16(frame, quint32(height));
    PutBig16(frame, quint32(width));
    frame.append("\x01\x01\x11\x00", 4); // one component, 1 x 1 sampling, table 0
    PutJpegSegment(out, 0xc2, frame); // progressive
    // DC table: one code, '0', for a difference of 0. AC table: 4-bit codes 0 to 14 for the
    // end-of-band runs of 2^0 to 2^14 blocks.
    QByteArray tables;
    tables.append(char(0x00));
    tables.append(QByteArray("\x01") + QByteArray(15, '\0'));
    tables.append(char(0x00));
    tables.append(char(0x10));
    // Fifteen codes of length 4 and none of another length. JPEG hands out codes in counting
    // order, so the code equals the run's bit count, as EndOfBandRuns expects.
    tables.append(QByteArray(3, '\0') + QByteArray(1, char(15)) + QByteArray(12, '\0'));
    for (int run = 0; run <= 14; ++run)
        tables.append(char(run << 4));
    PutJpegSegment(out, 0xc4, tables);

    // Blocks cut off by the edge count whole: 10 x 10 dots take 2 * 2 = 4 blocks.
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    // The DC scan has to come first, as a progressive file may send AC scans only after it.
    PutJpegSegment(out, 0xda, JpegScanHeader(0, 0, 0, 0));
    JpegBits dc;
    for (qint64 block = 0; block < blocks; ++block)
        dc.put(0, 1);
    out.append(dc.finish());

    // The runs fit first passes and refinements alike, because no coefficient ever becomes
    // non-zero and so no correction bits are due. One copy serves for each scan.
    const QByteArray runs = EndOfBandRuns(blocks);
    for (int scan = 0; scan < acScans; ++scan) {
        if (progression == Progression::Repeated) {
            PutJpegSegment(out, 0xda, JpegScanHeader(1, 63, 0, 0));
        } else {
            // Each coefficient takes 14 scans: scan 0 sends coefficient 1 at bit 13, scan 1
            // refines it from 13 to 12, scan 13 from 1 to 0, and scan 14 begins coefficient 2. The
            // last one, 63, ends with 882 scans.
            const int coefficient = 1 + scan / 14;
            const int step = scan % 14; // 0: the first pass at bit 13, then bits 12 to 0
            const int high = step == 0 ? 0 : 14 - step;
            PutJpegSegment(out, 0xda, JpegScanHeader(coefficient, coefficient, high, 13 - step));
        }
        out.append(runs);
    }
    out.append("\xff\xd9", 2);
    return out;
}

QList<IccPart> IccParts(const QByteArray &profile, int count)
{
    QList<IccPart> parts;
    // Rounds up so that count parts hold the whole profile: 10 bytes in 3 parts are 4, 4 and 2.
    // The last parts can be empty, as for 5 bytes in 4 parts.
    const qsizetype size = (profile.size() + count - 1) / count;
    for (int i = 0; i < count; ++i)
        parts << IccPart { i + 1, count, profile.mid(i * size, size) };
    return parts;
}

QByteArray JpegWithIcc(const QByteArray &jpeg, const QList<IccPart> &parts)
{
    qsizetype at = 2; // past the start marker
    // A JFIF segment must stay right behind the start marker, so the profile goes after it. Its
    // length counts its own two bytes, hence only the marker's 2 are added: a length of 16 gives
    // 20.
    if (jpeg.size() > at + 4 && quint8(jpeg[at]) == 0xff && quint8(jpeg[at + 1]) == 0xe0)
        at += 2 + (quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]));
    QByteArray segments;
    for (const IccPart &part : parts) {
        QByteArray body("ICC_PROFILE", 12); // with its closing zero
        // Sequence and count are written as the part holds them, and the parts in list order, so a
        // caller can shuffle, repeat or leave out some.
        body.append(char(part.sequence));
        body.append(char(part.count));
        PutJpegSegment(segments, 0xe2, body + part.bytes);
    }
    return jpeg.left(at) + segments + jpeg.mid(at);
}

QByteArray GreyIccProfile(double gamma)
{
    // ICC numbers have 16 bits after the point: 1.0 becomes 65536 and 0.9642 becomes 63190.
    const auto fixed = [](double v) { return quint32(qint32(qRound(v * 65536))); };
    const QList<double> d50 = { 0.9642, 1.0, 0.8249 };
    QByteArray whitePoint("XYZ \0\0\0\0", 8);
    for (double v : d50)
        PutBig32(whitePoint, fixed(v));
    QByteArray curve("curv\0\0\0\0", 8);
    PutBig32(curve, 1); // one entry: a gamma, 8.8 fixed point
    // A gamma of 2.2 is stored as 563.
    PutBig16(curve, quint32(qRound(gamma * 256)));
    PutBig16(curve, 0); // to a 4-byte boundary

    constexpr int kHeader = 128;
    constexpr int kTable = 4 + 2 * 12;
    QByteArray table;
    PutBig32(table, 2);
    table.append("wtpt");
    // Offsets count from the start of the profile: the white point is at 128 + 28 = 156 and, being
    // 20 bytes, puts the curve at 176.
    PutBig32(table, kHeader + kTable);
    PutBig32(table, quint32(whitePoint.size()));
    table.append("kTRC");
    PutBig32(table, quint32(kHeader + kTable + whitePoint.size()));
    // The curve's true size, 8 + 4 + 2, without the two bytes that pad it to 16.
    PutBig32(table, 14);

    QByteArray header;
    PutBig32(header, quint32(kHeader + kTable + whitePoint.size() + curve.size()));
    PutBig32(header, 0); // no preferred colour management module
    PutBig32(header, 0x02100000); // version 2.1
    header.append("mntrGRAYXYZ ");
    header.append(QByteArray(12, '\0')); // date
    header.append("acsp");
    header.append(QByteArray(24, '\0')); // platform, flags, maker, model, attributes
    PutBig32(header, 0); // perceptual
    for (double v : d50)
        PutBig32(header, fixed(v));
    // The fields so far take 80 bytes, so 48 zeros complete the header the offsets above count on.
    header.append(QByteArray(kHeader - header.size(), '\0'));
    return header + table + whitePoint + curve;
}

QString WriteFixture(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    // The file lies in the caller's temporary directory, so the path holds only as long as dir
    // does. A short write ends the program too, so a cut-off fixture is never handed to a test.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

namespace {

// A RIFF chunk: its type, its size (little-endian), its data, a pad byte to an even size.
QByteArray RiffChunk(const char *type, const QByteArray &data)
{
    QByteArray out(type, 4);
    // The size leaves out the pad byte: 5 bytes of data are written as size 5 but take 8 + 5 + 1 =
    // 14 bytes.
    Put32(out, quint32(data.size()));
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

void Put24(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 3; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// The chunks after "WEBP" of a WebP file, made into a whole file.
QByteArray RiffWebp(const QByteArray &chunks)
{
    QByteArray out("RIFF");
    // Counts "WEBP" and the chunks, but not the 8 bytes of "RIFF" and this size.
    Put32(out, quint32(4 + chunks.size()));
    return out + "WEBP" + chunks;
}

} // namespace

QByteArray Webp(const QStringList &mask)
{
    // At quality 100 Qt's WebP writer is lossless, which keeps the colours exact and gives the
    // VP8L chunk the functions below count on.
    return Encode(FromMask(mask, QImage::Format_ARGB32), "webp", 100);
}

QByteArray AnimatedWebp(QSize canvas, const QList<QStringList> &frames)
{
    constexpr char kAnimation = 0x02;
    constexpr char kAlpha = 0x10;
    QByteArray header(1, char(kAnimation | kAlpha));
    header += QByteArray(3, '\0');
    // Canvas and frame sizes are stored less one, in 24 bits.
    Put24(header, quint32(canvas.width() - 1));
    Put24(header, quint32(canvas.height() - 1));
    QByteArray animation;
    Put32(animation, 0xffffffff); // background: white
    Put16(animation, 0); // loop for ever
    QByteArray chunks = RiffChunk("VP8X", header) + RiffChunk("ANIM", animation);
    for (const QStringList &mask : frames) {
        // A still WebP's one chunk (VP8L) after its 12 bytes of RIFF header.
        const QByteArray still = Webp(mask).mid(12);
        // A frame's chunk holds 16 bytes of position, size, time and flags, then the still
        // picture's chunk with its own header. Frames lie at the top left and take their size from
        // their mask, not from the canvas.
        QByteArray frame;
        Put24(frame, 0); // x / 2
        Put24(frame, 0); // y / 2
        Put24(frame, quint32(mask.first().size() - 1));
        Put24(frame, quint32(mask.size() - 1));
        Put24(frame, 100); // ms
        frame += char(0x02); // no blending: the frame's dots replace the canvas's
        chunks += RiffChunk("ANMF", frame + still);
    }
    return RiffWebp(chunks);
}

QByteArray WebpClaiming(int width, int height)
{
    QByteArray webp = Webp({ "#." });
    // VP8L: the chunk's header (8 bytes) from byte 12, its signature byte, then 14 bits of
    // width - 1 and 14 of height - 1, little-endian.
    constexpr int kSizeAt = 12 + 8 + 1;
    // Of these 32 bits the low 28 are the size; the four above, for alpha and version, are kept
    // when it is replaced.
    const quint32 bits = qFromLittleEndian<quint32>(webp.constData() + kSizeAt);
    // 100 x 50 gives 99 | 49 << 14 = 802915. Width and height must be from 1 to 16384, or they
    // would run into the neighbouring bits. The dots behind stay those of a 2 x 1 picture.
    const quint32 size = quint32(width - 1) | quint32(height - 1) << 14;
    qToLittleEndian((bits & ~0x0fffffffu) | size, webp.data() + kSizeAt);
    return webp;
}

} // namespace Fixture
