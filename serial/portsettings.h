#pragma once
#include <QSerialPort>
#include <QString>

#include <optional>

// The four fields of a settings string such as "115200,n,8,1". The defaults are the
// stored configuration that the port opens with.
struct PortSettings
{
    qint32 baudRate = 115200;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;

    bool operator==(const PortSettings &) const = default;
};

enum class PortField { BaudRate, Parity, DataBits, StopBits };

// One field as it appears in a settings string: "9600", "n", "8", "1".
QString FieldText(const PortSettings &settings, PortField field);

// Why a settings string was refused: the wrong part and its text.
struct SettingsProblem
{
    enum class Kind {
        None,
        Empty, // nothing typed
        FieldCount, // not four comma-separated fields; fieldCount says how many
        BaudRate,
        Parity,
        DataBits,
        OneAndHalfStop, // termios has no 1.5 stop bits
        StopBits,
    };
    Kind kind = Kind::None;
    QString text; // the whole string for Empty and FieldCount, else the wrong field
    int fieldCount = 0;
};

// Either the settings or, for a refused text, what is wrong with it.
struct ParsedPortSettings
{
    std::optional<PortSettings> settings;
    SettingsProblem problem;
};

// Strict: four comma-separated fields, spaces around a field allowed, letters in either
// case. Baud rate a whole number from 1 to 2147483647 (whether the device takes it is
// for the device to say), parity n, e, o, m or s, data bits 5 to 8, stop bits 1 or 2.
ParsedPortSettings ParsePortSettings(const QString &text);

// "9600,n,8,1"
QString FormatPortSettings(const PortSettings &settings);

// The settings every port opens with, as a settings string: "115200,n,8,1".
QString DefaultSettingsText();
