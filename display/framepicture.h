#pragma once
#include "engine/streamdecoder.h"

#include <QImage>

// Which character of the stream shows as a dark dot: the one the sender's mode sends for black.
constexpr char DarkDot(ColorMode mode)
{
    return LineProtocol::DotChar(true, mode);
}

// The frame as the device shows it, one pixel a dot: black where the dot is dark, white
// elsewhere (unwritten dots too).
QImage FramePicture(const DecodedFrame &frame, ColorMode mode);

// CRC-32 (as zlib computes it) of the frame's dot characters, row by row: the same for the
// same frame whatever the polarity shown, and easy to compute from the stream elsewhere.
quint32 DotsChecksum(const DecodedFrame &frame);
