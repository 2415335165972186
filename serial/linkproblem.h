#pragma once
#include "portsettings.h"
#include "porturl.h"

#include <QString>

// What went wrong with the serial line, as facts; the window and the command line make the
// words.
struct LinkProblem
{
    enum class Kind {
        None,
        BadSettings, // the settings string was refused before the port was touched: settings
        NotFound, // no such device
        NoPermission, // the user may not open it (not in the dialout group)
        Busy, // another program holds it
        NotSerialPort, // the device is no serial port: osError
        CannotOpen, // any other failure to open: osError
        Refused, // the device refused a field: field, wanted, osError
        NotTaken, // the driver dropped a field: field, wanted, actual
        Gone, // the device went away (unplugged, hung up): osError
        NotOpen, // a write to a closed port
        WriteRefused, // the port did not take the bytes: osError
        BadUrl, // the port is named by a URL that reaches no port: url
        NoAnswer, // a URL's host did not answer in time
        NoComPort, // the server at an rfc2217:// URL does not set the line (no COM-PORT control)
        NoReply, // the server did not answer a setting in time: field, wanted
        NoLineSettings, // socket:// carries only the bytes: the line is set on the server
    };
    Kind kind = Kind::None;
    QString device;
    // The port stays closed after this problem: it happened while opening (as against
    // applying settings to a port that stays open with what it had).
    bool whileOpening = false;
    QString osError; // the system's or the driver's own words
    SettingsProblem settings;
    PortField field = PortField::BaudRate;
    QString wanted; // the field as asked
    QString actual; // the field as the driver keeps it
    QString kept; // Refused or NotTaken on an open port: the settings the port keeps
    PortUrlProblem url;
};
