#pragma once
#include <string_view>

// The byte stream to the display device. Plain ASCII, one way only: the device never answers.
namespace LineProtocol {

// Starts a frame. The stream carries no frame size: the device knows it by itself.
inline constexpr std::string_view kStartCommand = "r\r";

// A CR alone ends a row line; the device expects no LF after it.
inline constexpr char kRowEnd = '\r';

inline constexpr int kNormalMode = 1; // a black dot is sent as '0'
inline constexpr int kInvertedMode = 2; // a black dot is sent as '1'

constexpr char DotChar(bool black, int colorMode)
{
    const bool one = colorMode == kInvertedMode ? black : !black;
    return one ? '1' : '0';
}

// Bytes of a whole frame: the start command and one line per row.
constexpr long FrameBytes(long width, long height)
{
    return long(kStartCommand.size()) + height * (width + 1);
}

} // namespace LineProtocol
