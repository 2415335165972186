#include "fixtures.h"

#include <QBuffer>

namespace Fixture {
namespace {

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

void PutBig32(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xff));
}

quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffff;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// The two BMP headers: file header and 40-byte info header.
QByteArray BmpHeaders(int width, int height, int bitsPerDot, int compression, int colours,
                      qint64 pixelBytes)
{
    const quint32 pixelOffset = 14 + 40 + 4 * colours;
    QByteArray out("BM");
    Put32(out, quint32(pixelOffset + pixelBytes));
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, 40);
    Put32(out, quint32(width));
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, quint32(bitsPerDot));
    Put32(out, quint32(compression));
    Put32(out, quint32(pixelBytes));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, quint32(colours));
    Put32(out, 0);
    return out;
}

void PutBgr0(QByteArray &out, QRgb colour)
{
    out.append(char(qBlue(colour)));
    out.append(char(qGreen(colour)));
    out.append(char(qRed(colour)));
    out.append(char(0));
}

} // namespace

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
    QImage image(int(mask.first().size()), int(mask.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, MaskColour(mask[y][x]));
    }
    return image.convertToFormat(format);
}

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
            const QRgb colour = MaskColour(mask[y][x]);
            row[x] = mask[y][x] == u'd' ? QRgba64::fromRgba64(16, 16, 16, 0xffff)
                                        : QRgba64::fromArgb32(colour);
        }
    }
    const QByteArray bytes = Encode(image, "png");
    // The header chunk's bit depth: the fixture is only worth having at 16 bits.
    if (quint8(bytes[24]) != 16)
        qFatal("fixture: the PNG writer did not write 16 bits a channel");
    return bytes;
}

QByteArray PngHeaderOnly(int width, int height)
{
    QByteArray chunk("IHDR");
    PutBig32(chunk, quint32(width));
    PutBig32(chunk, quint32(height));
    chunk.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, usual compression, no interlace
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    PutBig32(out, 13);
    out.append(chunk);
    PutBig32(out, Crc32(chunk));
    return out;
}

QByteArray Bmp1Bit(const QStringList &mask)
{
    const int width = int(mask.first().size());
    const int height = int(mask.size());
    const int rowBytes = (width + 31) / 32 * 4;
    QByteArray out = BmpHeaders(width, height, 1, 0, 2, qint64(rowBytes) * height);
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
    const int rowBytes = (width * 24 + 31) / 32 * 4;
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
    const qint64 rowBytes = (qint64(width) * bitsPerDot + 31) / 32 * 4;
    return BmpHeaders(width, height, bitsPerDot, 0, 0, rowBytes * height);
}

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

} // namespace Fixture
