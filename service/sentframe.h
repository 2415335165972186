#pragma once
#include "engine/lineprotocol.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

// The dots of a frame as the send engine reads them from the source panel, and the frame they
// give on the device: what the service compares, shows and names by checksum.
namespace SentFrame {

// One byte a dot of the source panel's 240 x 128, row by row: 1 where the engine sends black.
// Two placed pictures with the same dots send the same bytes.
QByteArray BlackDots(const QImage &placed);

// The frame those dots give on a display of `frame` dots (beyond the panel every dot is
// white), one pixel a dot, black where the dot shows dark.
QImage Picture(const QByteArray &blackDots, QSize frame);

// CRC-32 (zlib's) of the frame's dot characters as sent in `mode`, row by row without the CRs:
// what `morvane decode` and `morvane display --headless` print for it.
quint32 Checksum(const QByteArray &blackDots, QSize frame, ColorMode mode);

} // namespace SentFrame
