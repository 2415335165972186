#pragma once
#include "source.h"

// A QR code as the whole frame: as large as fits, centred, drawn upright and turned as the
// display is mounted.
DrawnSource DrawQrSource(const Source &source, const SourceFrame &frame);
