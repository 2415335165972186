#pragma once
#include "engine/framesize.h"
#include "engine/pacer.h"
#include "serial/portsettings.h"

#include <QSize>
#include <QString>

// The longest pause after each row, in milliseconds, that a send takes: the window's menu,
// --row-delay and a profile's row-delay alike.
inline constexpr int kMaxRowDelayMs = 1000;

// One display as the line and the frame reach it: what `serve` owns, and what a profile
// (~/.config/morvane/displays/NAME.conf) keeps under a name for serve, send and the window.
struct DisplayOptions
{
    QString name; // the profile's name; empty when given by options alone
    QString device;
    QString settings = DefaultSettingsText();
    QSize frame { FrameSize::kDefaultWidth, FrameSize::kDefaultHeight };
    bool invert = false;
    int rotation = 0; // clockwise, as the display is mounted: 0, 90, 180 or 270
    bool mirror = false; // seen from behind
    int rowDelayMs = 0; // 0..kMaxRowDelayMs
    PaceMode pace = PaceMode::Nominal;
    QString http; // serve's HTTP door, [ADDR:]PORT; empty: none
};
