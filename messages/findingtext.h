#pragma once
#include "engine/findingtally.h"
#include "engine/streamdecoder.h"

#include <QString>

// A finding in the user's words, one line: where (byte offset, frame, row) and what.
// width is the frame's width in dots, which the row-length findings name.
QString FindingText(const Finding &finding, int width);

// Findings of one kind in one frame past the first few, as one line: how many, and of what.
QString UntoldText(const FindingTally::Untold &untold, int width);

// A frame that could not be saved at path, and why (an errno value); saving stops with it.
QString SaveFailureText(const QString &path, int osError);
