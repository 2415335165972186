#pragma once
#include "engine/streamdecoder.h"

#include <QString>

// A finding in the user's words, one line: where (byte offset, frame, row) and what.
// width is the frame's width in dots, which the row-length findings name.
QString FindingText(const Finding &finding, int width);

// A frame that could not be saved at path, and why (an errno value); saving stops with it.
QString SaveFailureText(const QString &path, int osError);
