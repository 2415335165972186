#pragma once
#include <QString>

// What the settings file held that the program would not use, as facts; the words are made
// where they are shown (messages/).
struct PreferencesProblem
{
    enum class Kind {
        None,
        FileSetAside, // not a file of settings Qt reads: moved to movedTo, a fresh one written
        FileUnreadable, // the same, but it could not be moved; the settings start afresh
        DeviceNotAPath, // the device was too long for a path or held control characters
        DeviceNotADevice, // device names a file, a folder or anything but a character device
    };

    Kind kind = Kind::None;
    QString file; // the settings file
    QString movedTo;
    QString device; // only for DeviceNotADevice: a path of no control characters

    bool IsNone() const { return kind == Kind::None; }
    friend bool operator==(const PreferencesProblem &, const PreferencesProblem &) = default;
};
