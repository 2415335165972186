#pragma once
#include "picturecheck.h"

#include <QByteArray>
#include <QImage>

// A BMP of 16 or 32 bits a dot whose colour masks say which bits hold each channel, decoded
// channel by channel at its own depth: a 4-bit alpha of 15, a 1-bit alpha of 1 and a 10-bit
// red of 1023 are all full. Format_ARGB32 when there is an alpha mask, else Format_RGB32. A
// picture whose every alpha is 0 is shown opaque, as browsers show it: such files come from
// writers that leave the alpha bits unset. The header and the pixel data must have passed
// PictureCheck's checks.
QImage DecodeBmpBitFields(const QByteArray &data, const PictureCheck::BmpHeader &header);
