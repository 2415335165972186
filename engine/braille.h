#pragma once
#include "lineprotocol.h"
#include "streamdecoder.h"

#include <functional>
#include <string>

// A frame as Unicode braille, for a terminal: each character shows 2 x 4 dots, a raised dot
// for each dot that shows dark. 240 x 128 dots make 32 lines of 120 characters.
namespace Braille {

inline constexpr int kDotsAcross = 2;
inline constexpr int kDotsDown = 4;

// The lines in UTF-8, each ended by '\n'. dark(x, y) is asked once for each dot inside the
// frame; a character's dots past the frame's right or bottom edge stay flat.
std::string Lines(int width, int height, const std::function<bool(int x, int y)> &dark);

// A decoded frame as the device shows it: dark where the dot is the character the mode sends
// for black. Unwritten dots are not dark.
std::string Lines(const DecodedFrame &frame, ColorMode mode);

} // namespace Braille
