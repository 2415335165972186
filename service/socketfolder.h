#pragma once
#include <QString>
#include <QStringList>

// Where a user's `morvane serve` listens for frames handed over: a socket a device, in a folder
// only the user may enter. A desktop session, a cron job and an ssh login find the same one,
// whether or not they have XDG_RUNTIME_DIR.
namespace SocketFolder {

struct Folder
{
    QString path; // empty when there is none safe to use
    // Why not: the folder concerned and the system's reason (another owner, open to others).
    QString problemPath;
    QString problem;
};

// The folder: $XDG_RUNTIME_DIR/morvane, else /run/user/UID/morvane when that is the user's,
// else /tmp/morvane-UID. make: created (0700) when missing; else a missing one is no folder.
Folder Find(bool make);

// The socket's path in `folder` for a device path.
QString SocketPath(const QString &folder, const QString &device);
// The lock that makes one service a device.
QString LockPath(const QString &folder, const QString &device);

// The sockets there are in the user's folder for services of the device, the one of its real
// path first: a service on /dev/ttyUSB0 is found by its link in /dev/serial/by-id as well.
QStringList SocketsThere(const QString &device);

// The names a device goes by: its path made absolute and, while it is there, the real path it
// leads to (a link's target, /dev/ttyUSB0 for /dev/serial/by-id/...). No name twice.
QStringList DeviceNames(const QString &device);

} // namespace SocketFolder
