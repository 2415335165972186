#pragma once
#include <QColor>

// Colours of the main window's controls, (red, green, blue).
inline const QColor kBorderColour(0, 0, 0); // the system's window-text colour: default borders
inline const QColor kWindowColour(64, 64, 64);
inline const QColor kLabelText(192, 192, 192);
inline const QColor kBarColour(128, 128, 128);
inline const QColor kBarBorder(224, 224, 224);
inline const QColor kTitleText(224, 224, 224);
inline const QColor kAccent(255, 128, 0);
