#pragma once
#include "source.h"

// A layout as the frame: its file (or its JSON as given) read, its values read and merged,
// drawn upright and turned as the display is mounted. The files it was drawn from are told,
// for a watch, and when a clock in it shows something else.
DrawnSource DrawLayoutSource(const Source &source, const SourceFrame &frame);
