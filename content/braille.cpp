/*
 * Renders a frame as braille text, using the line protocol's own dot-to-character rule.
 */
#include "braille.h"

#include "engine/braille.h"

namespace Content {

QString Braille(const QImage &image, QSize frame, ColorMode mode)
{
    const QImage dots = image.convertToFormat(QImage::Format_ARGB32);
    const auto dark = [&](int x, int y) {
        // Outside the image black is false, so inverted mode raises those dots.
        const bool black = dots.valid(x, y) && dots.pixel(x, y) == qRgba(0, 0, 0, 255);
        return LineProtocol::DotChar(black, mode) == LineProtocol::kZero;
    };
    return QString::fromStdString(Braille::Lines(frame.width(), frame.height(), dark));
}

} // namespace Content
