#pragma once
#include "engine/streamdecoder.h"

#include <QString>

// A finding in the user's words, one line: where (byte offset, frame, row) and what.
// width is the frame's width in dots, which the row-length findings name.
QString FindingText(const Finding &finding, int width);
