#pragma once
#include <cstdint>

// A 24-bit colour with red in the lowest byte, then green, then blue; 0 is black.
// kNoColour is what reading a dot outside a panel's drawing area gives. Here are only the
// colours the engine reads or writes; the window's own are in ui/windowcolours.h.
using Colour = std::int32_t;

constexpr Colour Rgb(int red, int green, int blue)
{
    return Colour(red & 0xff) | Colour(green & 0xff) << 8 | Colour(blue & 0xff) << 16;
}
constexpr int RedOf(Colour c)
{
    return c & 0xff;
}
constexpr int GreenOf(Colour c)
{
    return (c >> 8) & 0xff;
}
constexpr int BlueOf(Colour c)
{
    return (c >> 16) & 0xff;
}

inline constexpr Colour kNoColour = -1;
inline constexpr Colour kBlack = Rgb(0, 0, 0);

inline constexpr Colour kPreviewBlack = Rgb(0, 0, 255); // a black source dot
inline constexpr Colour kPreviewOther = Rgb(255, 0, 0); // any other source dot
inline constexpr Colour kLightFlash = Rgb(192, 64, 0); // a row line is going out
