/*
 * Reduces a placed picture to one byte a dot as SourcePicture reads it, and builds from those
 * bytes either the image a display shows or the checksum of its dot characters. Both go through
 * the same bounded lookup, so a dot beyond the panel is white in each.
 */
#include "sentframe.h"

#include "send/sourcepicture.h"

#include <zlib.h>

namespace SentFrame {

namespace {

bool Black(const QByteArray &dots, int x, int y)
{
    // The bounds come before the index: x = 240 would otherwise read the first dot of the next
    // row.
    return x < SourcePicture::kWidth && y < SourcePicture::kHeight
        && dots.at(qsizetype(y) * SourcePicture::kWidth + x) != 0;
}

} // namespace

QByteArray BlackDots(const QImage &placed)
{
    SourcePicture source;
    source.SetPicture(placed);
    QByteArray dots(qsizetype(SourcePicture::kWidth) * SourcePicture::kHeight, '\0');
    for (int y = 0; y < SourcePicture::kHeight; ++y)
        for (int x = 0; x < SourcePicture::kWidth; ++x)
            dots[qsizetype(y) * SourcePicture::kWidth + x] = source.ReadDot(x, y) == kBlack ? 1 : 0;
    return dots;
}

QImage Picture(const QByteArray &blackDots, QSize frame)
{
    QImage picture(frame, QImage::Format_Mono);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    picture.fill(0);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (Black(blackDots, x, y))
                picture.setPixel(x, y, 1);
    return picture;
}

quint32 Checksum(const QByteArray &blackDots, QSize frame, ColorMode mode)
{
    QByteArray row(frame.width(), '\0');
    uLong crc = ::crc32(0, nullptr, 0);
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x)
            row[x] = LineProtocol::DotChar(Black(blackDots, x, y), mode);
        // Fed on row by row, the CRC equals that of all rows joined.
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(row.constData()), uInt(row.size()));
    }
    return quint32(crc);
}

} // namespace SentFrame
