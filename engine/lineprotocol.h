#pragma once
#include <string_view>

// The byte stream to the display device. Plain ASCII, one way only: the device never answers.
namespace LineProtocol {

// Starts a frame. The stream carries no frame size: the device knows it by itself.
inline constexpr std::string_view kStartCommand = "r\r";

// A CR alone ends a row line; the device expects no LF after it.
inline constexpr char kRowEnd = '\r';

inline constexpr char kZero = '0';
inline constexpr char kOne = '1';

} // namespace LineProtocol

// Which character stands for a black dot. The values are the mode buttons' numbers.
enum class ColorMode { Normal = 1, Inverted = 2 };

namespace LineProtocol {

constexpr char DotChar(bool black, ColorMode mode)
{
    const bool one = mode == ColorMode::Inverted ? black : !black;
    return one ? kOne : kZero;
}

// Bytes of a whole frame: the start command and one line per row.
constexpr long FrameBytes(long width, long height)
{
    return long(kStartCommand.size()) + height * (width + 1);
}

} // namespace LineProtocol
