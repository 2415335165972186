#pragma once
#include "displayoptions.h"

#include <QList>
#include <QString>
#include <QStringList>

// Displays kept under a name: ~/.config/morvane/displays/NAME.conf (INI), or the same under
// /etc/xdg for a system service. `--display NAME` selects one for serve, send and the window;
// options given beside it win over its values.
//
//   port=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0
//   settings=115200,n,8,1
//   size=240x128
//   invert=false
//   rotate=180
//   mirror=false
//   row-delay=0
//   http=8080
//   token-file=/etc/morvane/hall.token
namespace DisplayProfile {

// Why a profile gives no display, as facts; the words are made where they are shown.
struct Problem
{
    enum class Kind {
        None,
        BadName, // name: not a name a profile may have (letters, digits, '-', '_', '.')
        NotFound, // name; folders: where it was looked for
        Unreadable, // file: Qt reads no INI there
        BadValue, // file, key, value
        UnknownKey, // file, key
        NoPort, // file: no port key
    };
    Kind kind = Kind::None;
    QString name {};
    QString file {};
    QString key {};
    QString value {};
    QStringList folders {};
    bool IsNone() const { return kind == Kind::None; }
};

struct Read
{
    DisplayOptions display; // name set to the profile's
    QString tokenFile; // empty: none given
    QString file; // the file it was read from
    Problem problem;
    bool Ok() const { return problem.IsNone(); }
};

// The keys a profile takes, in the order `morvane displays` shows them.
QStringList Keys();

// Where profiles are looked for, the user's own first.
QStringList Folders();

// The profile of that name: the first file of that name in Folders().
Read Load(const QString &name);

// Every profile there is, by name (a name in the user's folder hides the same one after it).
QList<Read> All();

} // namespace DisplayProfile
