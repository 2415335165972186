#pragma once
#include "source.h"

// Pictures as sources: read, decoded only as large as the conversion needs, converted and
// placed in the frame. Safe on any thread.
DrawnSource DrawPictureFile(const Source &source, const SourceFrame &frame);
DrawnSource DrawPictureBytes(const Source &source, const SourceFrame &frame);
// A picture already decoded (an animation's frame), converted and placed.
DrawnSource DrawDecoded(const QImage &decoded, const SourceFrame &frame);
