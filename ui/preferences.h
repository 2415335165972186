#pragma once
#include "convert/conversion.h"
#include "engine/lineprotocol.h"

#include <QString>

class QSettings;

// What the window remembers between runs, in the desktop's usual place for settings
// (~/.config/Morvane/Morvane.conf).
struct Preferences
{
    QString device; // empty: none remembered
    QString settings; // the settings string last applied
    ColorMode mode = ColorMode::Normal;
    Convert::Choice conversion;
    int rowPauseMs = 0;

    static Preferences Load(const QSettings &store);
    void Save(QSettings &store) const;
};

// The row pauses offered, in milliseconds.
inline constexpr int kRowPauses[] = { 0, 1, 2, 5, 10, 20 };
