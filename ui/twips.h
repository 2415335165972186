#pragma once
#include "engine/colour.h"

#include <QColor>
#include <QRect>

// The window is laid out in twips, 1440 to the inch. On the standard 96-dots-per-inch
// screen the layout was made for, 15 twips are one dot; the main window's own scale
// (the progress bar's width) is points of 20 twips.
inline constexpr int kTwipsPerDot = 15;
inline constexpr int kTwipsPerPoint = 20;

// Twips to whole dots, to the nearest dot: several positions (20, 295, 935 twips ...) fall
// between two dots.
constexpr int Dots(int twips)
{
    return (twips + kTwipsPerDot / 2) / kTwipsPerDot;
}

constexpr QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Dots(left), Dots(top), Dots(width), Dots(height));
}

inline QColor ToQColor(Colour colour)
{
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

inline Colour FromQRgb(QRgb rgb)
{
    return Rgb(qRed(rgb), qGreen(rgb), qBlue(rgb));
}
