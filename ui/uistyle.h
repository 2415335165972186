#pragma once
#include <QColor>
#include <QString>

// Colours of the main window's controls, (red, green, blue).
inline const QColor kBorderColour(0, 0, 0); // the system's window-text colour: default borders
inline const QColor kWindowColour(64, 64, 64);
inline const QColor kLabelText(192, 192, 192);
inline const QColor kBarColour(128, 128, 128);
inline const QColor kBarBorder(224, 224, 224);
inline const QColor kTitleText(224, 224, 224);
inline const QColor kAccent(255, 128, 0);
// The control that has the keyboard's focus is framed in it: on the grey window it stands
// out as the captions in the accent colour do.
inline const QColor kFocusColour = kAccent;

// Style sheets of the flat controls: single-dot borders in the default border colour, no
// sunken or raised edges. An invalid background is transparent.
QString LabelSheet(const QColor &text, const QColor &back, bool bordered);
// A flat push button's ground and border as LabelSheet() draws a label's; no outline of its
// own when it has the focus (FocusFrame shows that).
QString ButtonSheet(const QColor &text, const QColor &back, bool bordered);
QString TextBoxSheet(const QColor &text, const QColor &back);
QString FileListSheet();
QString OptionSheet();
