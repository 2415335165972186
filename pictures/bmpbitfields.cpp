/*
 * Decodes BMP dots whose channels are given by bit masks into a 32-bit QImage. Each mask becomes a
 * Channel, which cuts its bits out of a dot and scales them to 0..255; the rows are then read in
 * file order and written top row first. Whether any alpha was set is known only after the last
 * dot, so opaqueness is settled in a second pass.
 */
#include "bmpbitfields.h"

#include <QtEndian>

#include <bit>

namespace {

// One channel's bits in a dot, and how its values map onto 0..255.
struct Channel
{
    // An absent mask gets shift 0, because countr_zero(0) is 32 and shifting 32 bits that far is
    // undefined.
    explicit Channel(quint32 mask)
        : mask(mask)
        , shift(mask ? std::countr_zero(mask) : 0)
        , largest(mask >> shift)
    { }
    int Of(quint32 dot) const
    {
        if (largest == 0)
            return 0;
        // 64 bits keep value * 255 from overflowing under a wide mask. Adding half of largest
        // rounds to nearest: with mask 0x7c00, 16 of 31 gives (4080 + 15) / 31 = 132.
        const quint64 value = (dot & mask) >> shift;
        return int((value * 255 + largest / 2) / largest);
    }

    quint32 mask;
    int shift;
    // Must stay declared after shift, which its initializer reads.
    quint64 largest;
};

} // namespace

QImage DecodeBmpBitFields(const QByteArray &data, const PictureCheck::BmpHeader &header)
{
    const int width = header.size.width();
    const int height = header.size.height();
    const int bytesPerDot = header.bitsPerDot / 8;
    // Rows are padded to 4 bytes: 3 dots of 16 bits take 6 bytes but fill 8.
    const qint64 rowBytes = (qint64(width) * header.bitsPerDot + 31) / 32 * 4;
    const Channel red(header.redMask), green(header.greenMask), blue(header.blueMask),
        alpha(header.alphaMask);
    const bool hasAlpha = header.alphaMask != 0;

    QImage image(header.size, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const auto *bytes = reinterpret_cast<const quint8 *>(data.constData()) + header.pixelStart;
    bool anyAlpha = false;
    for (int stored = 0; stored < height; ++stored) {
        const quint8 *in = bytes + stored * rowBytes;
        // Unless topDown is set, the first stored row is the bottom one.
        const int y = header.topDown ? stored : height - 1 - stored;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += bytesPerDot) {
            const quint32 dot = bytesPerDot == 4 ? qFromLittleEndian<quint32>(in)
                                                 : qFromLittleEndian<quint16>(in);
            const int a = hasAlpha ? alpha.Of(dot) : 255;
            anyAlpha |= a != 0;
            out[x] = qRgba(red.Of(dot), green.Of(dot), blue.Of(dot), a);
        }
    }
    // The alpha bits are filled in first, since Format_RGB32 expects them to be 0xff and
    // reinterpretAsFormat changes no dots.
    if (hasAlpha && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
    }
    return image;
}
