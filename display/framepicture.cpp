/*
 * Turns a decoded frame into a one-bit picture, in which the mode decides what is dark, or into a
 * CRC-32 of its dots as stored, whatever the mode.
 */
#include "framepicture.h"

#include <array>

QImage FramePicture(const DecodedFrame &frame, ColorMode mode)
{
    QImage picture(frame.width, frame.height, QImage::Format_Mono);
    picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    // Index 0 is white, so only dark dots need setting below.
    picture.fill(0);
    const char dark = DarkDot(mode);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.Dot(x, y) == dark)
                picture.setPixel(x, y, 1);
    return picture;
}

quint32 DotsChecksum(const DecodedFrame &frame)
{
    // Built once, on the first call: each entry is one byte's value carried through eight bit
    // steps, so the loop below takes a whole byte at a time.
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : frame.dots)
        crc = table[(crc ^ quint8(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
