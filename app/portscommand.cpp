/*
 * Collects what Qt reports about the machine's serial ports and prints it as text lines or as a
 * JSON array. Arguments are read first, and a wrong one or --help ends the command there.
 * Otherwise the ports become a list of PortEntry values, and both printers work from that list
 * alone. Access is tested once, while an entry is built, so the two outputs agree on it. A port
 * that may not be opened is reported but does not change the exit status.
 */
#include "portscommand.h"

#include "exitstatus.h"

#include "commandline.h"
#include "messages/messages.h"
#include "serial/seriallink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPortInfo>

#include <optional>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Gives the free functions here a tr() whose translation context is "PortsText"; renaming it would
// detach existing translations.
class PortsText
{
    Q_DECLARE_TR_FUNCTIONS(PortsText)
};

struct PortEntry
{
    QString device;
    QString description;
    QString manufacturer;
    QString serialNumber;
    QString usb; // "0403:6001", empty when not a USB device
    // Describe leaves why empty when this is true and fills it otherwise. The printers decide by
    // this flag.
    bool mayOpen = false;
    QString why; // when it may not be opened
};

// Pads with zeros to four lower-case digits: 0x403 becomes "0403".
QString Hex4(quint16 value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

PortEntry Describe(const QSerialPortInfo &info)
{
    PortEntry entry;
    entry.device = info.systemLocation();
    entry.description = info.description();
    entry.manufacturer = info.manufacturer();
    entry.serialNumber = info.serialNumber();
    // Half a pair identifies nothing, so usb stays empty unless both numbers are known.
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        entry.usb
            = Hex4(info.vendorIdentifier()) + QLatin1Char(':') + Hex4(info.productIdentifier());
    // The result is read as an errno value, with 0 meaning the port may be opened. EACCES gets
    // advice the user can act on, other errors the system's own text.
    const int error = SerialLink::AccessError(entry.device);
    if (error == 0) {
        entry.mayOpen = true;
    } else if (error == EACCES) {
        entry.why = PortsText::tr("your user must be in the \"dialout\" group (sudo usermod -aG "
                                  "dialout $USER, then log out and in again)");
    } else {
        entry.why = QString::fromLocal8Bit(std::strerror(error));
    }
    return entry;
}

const QString kJson = QStringLiteral("json");

// Reads the arguments; the exit status when the command ends there (a wrong one, --help).
std::optional<int> ReadArguments(int argc, char *argv[], CommandLine::Preamble &preamble)
{
    QCommandLineParser &parser = preamble.Parser();
    parser.setApplicationDescription(
        PortsText::tr("Lists the serial ports of this machine and whether you may open them."));
    parser.addOption({ kJson, PortsText::tr("Print a JSON array, for scripts.") });
    parser.addHelpOption();
    if (const std::optional<int> status = preamble.Parse(argc, argv))
        return status;
    if (!parser.positionalArguments().isEmpty())
        return preamble.Usage(PortsText::tr("\"ports\" takes no arguments."));
    return std::nullopt;
}

void PrintJson(const QList<PortEntry> &entries)
{
    QJsonArray array;
    for (const PortEntry &e : entries) {
        // The keys are the same for every port: usb and problem turn null rather than go missing,
        // so scripts need not test for them.
        array.append(QJsonObject {
            { QStringLiteral("device"), e.device },
            { QStringLiteral("description"), e.description },
            { QStringLiteral("manufacturer"), e.manufacturer },
            { QStringLiteral("serialNumber"), e.serialNumber },
            { QStringLiteral("usb"), e.usb.isEmpty() ? QJsonValue() : QJsonValue(e.usb) },
            { QStringLiteral("mayOpen"), e.mayOpen },
            { QStringLiteral("problem"), e.mayOpen ? QJsonValue() : QJsonValue(e.why) },
        });
    }
    // Indented output already ends in a newline, and fputs adds none.
    std::fputs(QJsonDocument(array).toJson(QJsonDocument::Indented).constData(), stdout);
}

// The port's line of the list, and why it may not be opened on a line of its own.
QString EntryLine(const PortEntry &e)
{
    QStringList facts;
    // Unknown facts are dropped before joining, so no stray comma appears: serial A1 and USB
    // 0403:6001 without a manufacturer give " (serial A1, USB 0403:6001)".
    for (const QString &fact :
         { e.manufacturer,
           e.serialNumber.isEmpty() ? QString() : PortsText::tr("serial %1").arg(e.serialNumber),
           e.usb.isEmpty() ? QString() : QStringLiteral("USB ") + e.usb })
        if (!fact.isEmpty())
            facts << fact;
    QString line = e.device;
    if (!e.description.isEmpty())
        line += QStringLiteral(" — ") + e.description;
    if (!facts.isEmpty())
        line += QStringLiteral(" (") + facts.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!e.mayOpen)
        line += QLatin1Char('\n') + PortsText::tr("  you may not open it: %1").arg(e.why);
    return line;
}

} // namespace

int RunPortsCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CommandLine::SetUpApplication();
    CommandLine::Preamble preamble(QStringLiteral("ports"));
    if (const std::optional<int> status = ReadArguments(argc, argv, preamble))
        return *status;
    const QCommandLineParser &parser = preamble.Parser();

    QList<PortEntry> entries;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        entries << Describe(info);
    // Comes before the check for an empty list, so a script gets an empty array instead of the
    // message for people.
    if (parser.isSet(kJson)) {
        PrintJson(entries);
        return ExitStatus::kDone;
    }
    if (entries.isEmpty()) {
        CommandLine::PrintError(PortsText::tr("No serial ports were found. Connect the device; "
                                              "a USB adapter shows as /dev/ttyUSB0 or "
                                              "/dev/ttyACM0."));
        return ExitStatus::kDone;
    }
    for (const PortEntry &e : entries)
        CommandLine::PrintLine(EntryLine(e));
    return ExitStatus::kDone;
}
