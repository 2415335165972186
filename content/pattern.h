#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

#include <optional>

// Frames that help wire up and check a display, each dot pure black or pure white.
namespace Content {

enum class Pattern {
    Checker, // a checkerboard of single dots, the top-left dot black
    Stripes, // vertical stripes one dot wide, the left column black
    Border, // a one-dot black border, white inside
    Grid, // a line every 8 dots, from the top-left dot
    Ramp, // black at the left to white at the right, ordered dither (as much white as light)
    Corners, // a different mark in each corner: a turned or mirrored display shows at once
    Black,
    White,
};

inline constexpr Pattern kPatterns[]
    = { Pattern::Checker, Pattern::Stripes, Pattern::Border, Pattern::Grid,
        Pattern::Ramp,    Pattern::Corners, Pattern::Black,  Pattern::White };

// The words of the command line: checker, stripes, border, grid, ramp, corners, black, white.
QString PatternText(Pattern pattern);
std::optional<Pattern> ParsePattern(QStringView text);

// The pattern at `size` dots, Format_RGB32. Corners: top left a filled square, top right an
// outlined one, bottom left a cross, bottom right a triangle filling the corner.
QImage DrawPattern(Pattern pattern, QSize size);

} // namespace Content

namespace Content {

// Patterns and text are drawn upright, as the display is read, then turned and mirrored as a
// picture is (clockwise; the mirror after the turn). UprightSize() is the size to draw at for
// a frame of `frame` dots: its sides swapped for a quarter turn.
QSize UprightSize(QSize frame, int rotation);
QImage Mounted(const QImage &upright, int rotation, bool mirror);

} // namespace Content
