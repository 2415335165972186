/*
 * Turns a line's settings into text and back, as four comma-separated fields: baud rate, parity,
 * data bits, stop bits. ParsePortSettings() splits the text and checks the fields in that order,
 * and the first one that fails ends the parse through Refused(). FormatPortSettings() joins the
 * fields in the same order with FieldText(), whose one-field form also serves for comparing and
 * reporting single fields.
 */
#include "portsettings.h"

#include <QStringList>

#include <limits>

namespace {

bool AllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Compared with ASCII digits on purpose: QChar::isDigit() would also accept the digits of
        // other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

std::optional<qint32> ParseBaudRate(const QString &text)
{
    // Digits only: no sign, no fraction, no exponent.
    if (!AllDigits(text))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok);
    // ok is false when the number overflows 64 bits; the last test keeps the cast below from
    // wrapping. So 2147483647 passes and 2147483648 is refused, as is 0, while "09600" reads as
    // 9600.
    if (!ok || value == 0 || value > qulonglong(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(value);
}

std::optional<QSerialPort::Parity> ParseParity(const QString &text)
{
    // Exactly one character, so "none" is refused rather than read as its first letter, and at(0)
    // below always has something to read. Case does not matter: "E" and "e" are both even parity.
    if (text.size() != 1)
        return std::nullopt;
    switch (text.at(0).toLower().unicode()) {
    case 'n':
        return QSerialPort::NoParity;
    case 'e':
        return QSerialPort::EvenParity;
    case 'o':
        return QSerialPort::OddParity;
    case 'm':
        return QSerialPort::MarkParity;
    case 's':
        return QSerialPort::SpaceParity;
    default:
        return std::nullopt;
    }
}

// Compared as whole text, not as a number, so "08" is refused.
std::optional<QSerialPort::DataBits> ParseDataBits(const QString &text)
{
    if (text == QLatin1String("5"))
        return QSerialPort::Data5;
    if (text == QLatin1String("6"))
        return QSerialPort::Data6;
    if (text == QLatin1String("7"))
        return QSerialPort::Data7;
    if (text == QLatin1String("8"))
        return QSerialPort::Data8;
    return std::nullopt;
}

std::optional<QSerialPort::StopBits> ParseStopBits(const QString &text)
{
    if (text == QLatin1String("1"))
        return QSerialPort::OneStop;
    if (text == QLatin1String("2"))
        return QSerialPort::TwoStop;
    return std::nullopt;
}

// A refusal carries no settings, only the reason and the text at fault; fieldCount stays 0 unless
// the number of fields was the reason.
ParsedPortSettings Refused(SettingsProblem::Kind kind, const QString &text, int fieldCount = 0)
{
    return { std::nullopt, { kind, text, fieldCount } };
}

} // namespace

// The texts are those ParsePortSettings() reads, apart from "1.5" and "?", which it refuses: they
// only let an odd value be shown.
QString FieldText(const PortSettings &settings, PortField field)
{
    switch (field) {
    case PortField::BaudRate:
        return QString::number(settings.baudRate);
    case PortField::Parity:
        switch (settings.parity) {
        case QSerialPort::NoParity:
            return QStringLiteral("n");
        case QSerialPort::EvenParity:
            return QStringLiteral("e");
        case QSerialPort::OddParity:
            return QStringLiteral("o");
        case QSerialPort::MarkParity:
            return QStringLiteral("m");
        case QSerialPort::SpaceParity:
            return QStringLiteral("s");
        }
        return QStringLiteral("?");
    case PortField::DataBits:
        return QString::number(int(settings.dataBits));
    case PortField::StopBits:
        switch (settings.stopBits) {
        case QSerialPort::OneStop:
            return QStringLiteral("1");
        case QSerialPort::OneAndHalfStop:
            return QStringLiteral("1.5");
        case QSerialPort::TwoStop:
            return QStringLiteral("2");
        }
        return QStringLiteral("?");
    }
    return {};
}

ParsedPortSettings ParsePortSettings(const QString &text)
{
    using Kind = SettingsProblem::Kind;
    // Tested before the split, which would turn an empty text into one empty field and have it
    // reported as a wrong field count.
    if (text.trimmed().isEmpty())
        return Refused(Kind::Empty, text);
    const QStringList fields = text.split(QLatin1Char(','));
    // Empty parts count as fields: "9600,n,8" has 3, and "9600,n,8,1," has 5 because of its last
    // comma.
    if (fields.size() != 4)
        return Refused(Kind::FieldCount, text, int(fields.size()));
    // Blanks around a field are allowed, so "9600, n, 8, 1" parses; a refusal then quotes the
    // field without them.
    const QString baudText = fields.at(0).trimmed();
    const QString parityText = fields.at(1).trimmed();
    const QString dataBitsText = fields.at(2).trimmed();
    const QString stopBitsText = fields.at(3).trimmed();

    const auto baudRate = ParseBaudRate(baudText);
    if (!baudRate)
        return Refused(Kind::BaudRate, baudText);
    const auto parity = ParseParity(parityText);
    if (!parity)
        return Refused(Kind::Parity, parityText);
    const auto dataBits = ParseDataBits(dataBitsText);
    if (!dataBits)
        return Refused(Kind::DataBits, dataBitsText);
    // QSerialPort would quietly use 1 stop bit here, since termios has no 1.5.
    if (stopBitsText == QLatin1String("1.5"))
        return Refused(Kind::OneAndHalfStop, stopBitsText);
    const auto stopBits = ParseStopBits(stopBitsText);
    if (!stopBits)
        return Refused(Kind::StopBits, stopBitsText);
    // Filled by position, so this order has to follow the order of the members in PortSettings.
    return { PortSettings { *baudRate, *parity, *dataBits, *stopBits }, {} };
}

QString FormatPortSettings(const PortSettings &settings)
{
    return QStringList { FieldText(settings, PortField::BaudRate),
                         FieldText(settings, PortField::Parity),
                         FieldText(settings, PortField::DataBits),
                         FieldText(settings, PortField::StopBits) }
        .join(QLatin1Char(','));
}

QString DefaultSettingsText()
{
    // Formatted from a default-constructed PortSettings, so the text follows the struct's defaults
    // and needs no second copy of them.
    return FormatPortSettings(PortSettings {});
}
