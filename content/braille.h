#pragma once
#include "engine/lineprotocol.h"

#include <QImage>
#include <QSize>
#include <QString>

// A frame as the terminal can show it: Unicode braille, 2 x 4 dots a character.
namespace Content {

// The frame's `frame` dots from the top-left of `image` as braille lines, each ended by a
// line break: a raised dot where the device shows a dark dot, that is where the dot goes out
// as '0' in the mode (normal: a black dot; inverted: a white one). Only pure, opaque black
// counts as black, as the send engine reads it; dots past the image are white.
QString Braille(const QImage &image, QSize frame, ColorMode mode);

} // namespace Content
