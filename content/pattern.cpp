/*
 * Draws black-and-white test images and translates patterns to and from their words. DrawPattern
 * turns each pattern into a yes-or-no question, whether the dot at x, y is black, and Dots asks it
 * for the whole image; the ramp alone first builds a plane of grey values and dithers it. For a
 * turned display the order matters: take the size from UprightSize, draw at that size, then pass
 * the image to Mounted with the same rotation.
 */
#include "pattern.h"

#include "convert/conversion.h"
#include "convert/kernels.h"

#include <algorithm>
#include <functional>

namespace Content {

namespace {

QImage Dots(QSize size, const std::function<bool(int x, int y)> &black)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = black(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return image;
}

QImage Ramp(QSize size)
{
    const int w = size.width();
    Convert::Kernels::LightPlane plane { w, size.height(),
                                         std::vector<float>(std::size_t(w) * size.height()) };
    // Light rises evenly from 0 to 1 along a row: 5 dots wide gives 0, 0.25, 0.5, 0.75, 1. A
    // single column is black, which avoids dividing by zero.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < w; ++x)
            plane.light[std::size_t(y) * w + x] = w > 1 ? float(x) / float(w - 1) : 0.f;
    const std::vector<bool> white = Convert::Kernels::Bayer(plane);
    // The dither's flags mean white while Dots asks for black, hence the negation.
    return Dots(size, [&](int x, int y) { return !white[std::size_t(y) * w + x]; });
}

// Four marks that no turn or mirror maps onto each other, so the corner each one shows up in
// tells how the display is mounted.
bool CornerMark(int x, int y, QSize size)
{
    const int w = size.width();
    const int h = size.height();
    // A mark takes a fifth of the shorter side, within 1 to 24 dots: 240 x 128 gives 25, held to
    // 24, with strokes of 3; 40 x 30 gives 6 with strokes of 1. On an image one dot wide or high
    // corners coincide, and the first test that matches below decides.
    const int side = std::clamp(std::min(w, h) / 5, 1, 24);
    const int stroke = std::max(1, side / 8);
    const bool left = x < side;
    const bool right = x >= w - side;
    const bool top = y < side;
    const bool bottom = y >= h - side;
    if (top && left)
        return true;
    if (top && right) {
        const int u = x - (w - side);
        return y < stroke || y >= side - stroke || u < stroke || u >= side - stroke;
    }
    if (bottom && left) {
        const int v = y - (h - side);
        // One test for each diagonal of the square. With side 6 and stroke 1, x = 1, v = 4 is
        // black because the two add up to 5.
        return std::abs(x - v) < stroke || std::abs(x + v - (side - 1)) < stroke;
    }
    if (bottom && right) {
        const int u = x - (w - side);
        const int v = y - (h - side);
        // The right angle sits in the image's outer corner: with side 6 the top row has one black
        // dot, at u = 5, and the bottom row all six.
        return u + v >= side - 1;
    }
    return false;
}

} // namespace

QString PatternText(Pattern pattern)
{
    switch (pattern) {
    case Pattern::Checker:
        return QStringLiteral("checker");
    case Pattern::Stripes:
        return QStringLiteral("stripes");
    case Pattern::Border:
        return QStringLiteral("border");
    case Pattern::Grid:
        return QStringLiteral("grid");
    case Pattern::Ramp:
        return QStringLiteral("ramp");
    case Pattern::Corners:
        return QStringLiteral("corners");
    case Pattern::Black:
        return QStringLiteral("black");
    case Pattern::White:
        break;
    }
    return QStringLiteral("white");
}

// Compares with PatternText's own words, so the two cannot disagree. Case counts, and a pattern
// left out of kPatterns would not be recognised.
std::optional<Pattern> ParsePattern(QStringView text)
{
    for (Pattern pattern : kPatterns) {
        if (text == PatternText(pattern))
            return pattern;
    }
    return std::nullopt;
}

QImage DrawPattern(Pattern pattern, QSize size)
{
    // A width or height of zero or less gives a null image, so the drawing code below can count on
    // at least one dot.
    if (size.isEmpty())
        return QImage();
    const int w = size.width();
    const int h = size.height();
    switch (pattern) {
    case Pattern::Checker:
        return Dots(size, [](int x, int y) { return (x + y) % 2 == 0; });
    case Pattern::Stripes:
        return Dots(size, [](int x, int) { return x % 2 == 0; });
    case Pattern::Border:
        return Dots(size,
                    [w, h](int x, int y) { return x == 0 || y == 0 || x == w - 1 || y == h - 1; });
    case Pattern::Grid:
        return Dots(size, [](int x, int y) { return x % 8 == 0 || y % 8 == 0; });
    case Pattern::Ramp:
        return Ramp(size);
    case Pattern::Corners:
        return Dots(size, [size](int x, int y) { return CornerMark(x, y, size); });
    case Pattern::Black:
        return Dots(size, [](int, int) { return true; });
    case Pattern::White:
        break;
    }
    return Dots(size, [](int, int) { return false; });
}

} // namespace Content

namespace Content {

QSize UprightSize(QSize frame, int rotation)
{
    // Only 90 and 270 swap the sides; other values, -90 included, leave the frame as it is.
    return rotation == 90 || rotation == 270 ? frame.transposed() : frame;
}

QImage Mounted(const QImage &upright, int rotation, bool mirror)
{
    Convert::Choice choice;
    choice.rotation = rotation;
    choice.mirror = mirror;
    // Swapping twice restores the frame: for 240 x 128 at 90 the upright image is 128 x 240, and
    // its swapped size is 240 x 128 again.
    return Convert::Place(upright, choice, UprightSize(upright.size(), rotation));
}

} // namespace Content
