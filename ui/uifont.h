#pragma once
#include <QFont>
#include <QString>

// The window's typeface: SimSun where installed, else a Song (serif) face that covers
// Chinese, else any face that covers Chinese, so the Chinese captions never show as boxes.
QString UiFontFamily();

// The typeface at a size in points, as the layout gives it (12, 11.25, 9.75, 8.25 ...).
QFont UiFont(double points, bool bold = false);

// Controls without a font of their own: the Chinese system's default, SimSun 9.
inline constexpr double kDefaultFontPoints = 9;
