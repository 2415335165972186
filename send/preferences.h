#pragma once
#include "preferencesproblem.h"

#include "convert/conversion.h"
#include "displayoptions.h"
#include "engine/lineprotocol.h"
#include "engine/pacer.h"

#include <QList>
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
    Convert::Tone tone;
    int rowPauseMs = 0; // 0..kMaxRowDelayMs, as --row-delay takes it
    PaceMode pace = PaceMode::Nominal;
    QString picture; // the picture file last shown, to show again at the next start
    // What Load() found in the file and would not use; the file has been put right since.
    QList<PreferencesProblem> problems;

    // Every value is checked as if typed, a device as one the port may open; a value that
    // fails is left at its default, and the file is rewritten without it. A file Qt cannot
    // read, or that is not text, is moved aside to <file>.bad and a fresh one written.
    static Preferences Load(QSettings &store);
    // Writes the choices; a device that could not be a serial port is not remembered.
    void Save(QSettings &store) const;

    // The device the window remembers in the user's settings file, checked as Load() checks
    // it; empty when there is none or it would be refused. Only reads: the command line uses
    // it and leaves the window's file as it is.
    static QString RememberedDevice();

    // The settings file the window uses (~/.config/Morvane/Morvane.conf).
    static QString FilePath();
    // A settings file that is no regular file (a FIFO, a device: Qt would wait on it for ever,
    // or read without end) is moved to <file>.bad before QSettings opens it; the next Load()
    // tells of it. Call before the settings are opened.
    static void SetAsideUnlessRegular(const QString &path = FilePath());
};

// The longest path the system opens, in bytes.
inline constexpr qsizetype kMaxDevicePathBytes = 4096;
