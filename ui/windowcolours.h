#pragma once
#include "send/sourcepicture.h"

// The window's own colours; the engine's (the preview's dots, the light's flash) are in
// engine/colour.h.
inline constexpr Colour kLightRest = Rgb(64, 64, 64); // the activity light between rows
inline constexpr Colour kPanelBackground = SourcePicture::kBackground;
