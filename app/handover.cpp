/*
 * Settles how a send goes through a service that owns the device. One function picks the device,
 * the next fits the request to the service's display, and the last turns the service's answer into
 * a message and an exit status. Fitting goes by the raw command line as well as the parsed
 * request, since only the former tells an option the user typed from a default. An option typed
 * with another value than the service's stops the send; the others silently take the service's.
 */
#include "handover.h"

#include "commandline.h"
#include "exitstatus.h"

#include "send/preferences.h"
#include "serial/seriallink.h"

#include <cstring>
#include <string_view>

using CommandLine::PrintError;

namespace {

// Whether an option was given on the command line (its default counts for nothing).
bool Given(int argc, char *argv[], std::string_view name)
{
    // Starts at 2, past the program's name and the command word.
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // What follows a bare "--" is positional, even when it looks like an option.
        if (argument == "--")
            break;
        if (argument.starts_with("--") && argument.substr(2).starts_with(name)) {
            // What follows the name must be nothing or a '=': for "size", both "--size" and
            // "--size=240x128" count, while "--sizes" leaves "s" and does not.
            const std::string_view rest = argument.substr(2 + name.size());
            if (rest.empty() || rest.front() == '=')
                return true;
        }
    }
    return false;
}

// The service's display options as `morvane serve` takes them.
QString ServiceOptions(const DisplayOptions &d)
{
    QString options
        = QStringLiteral("--size %1x%2 --settings %3 --rotate %4 --row-delay %5 --pace %6")
              .arg(d.frame.width())
              .arg(d.frame.height())
              .arg(d.settings)
              .arg(d.rotation)
              .arg(d.rowDelayMs)
              .arg(PaceModeName(d.pace));
    // The two switches take no value, so they are named only when on; the options above are
    // written out even at their defaults.
    if (d.invert)
        options += QStringLiteral(" --invert");
    if (d.mirror)
        options += QStringLiteral(" --mirror");
    return options;
}

// Compares the parsed settings, not their text, so two spellings that parse alike are the same.
// Text that does not parse equals nothing, not even itself.
bool SameSettings(const QString &a, const QString &b)
{
    const ParsedPortSettings first = ParsePortSettings(a);
    const ParsedPortSettings second = ParsePortSettings(b);
    return first.settings && second.settings && *first.settings == *second.settings;
}

// The display options given that ask for other than the service does.
QStringList Differing(const SendRequest &request, const DisplayOptions &d, int argc, char *argv[])
{
    QStringList differing;
    // With a service at rotation 180, a send without --rotate passes whatever the request holds,
    // while a typed "--rotate 0" is listed as differing.
    const auto check = [&](const char *name, bool same) {
        if (Given(argc, argv, name) && !same)
            differing << QStringLiteral("--") + QLatin1String(name);
    };
    // These names must be spelled as on the command line, or Given() misses them. The same seven
    // values are copied in TakeServiceDisplay(): one copied there but not checked here would
    // override the user's option without a word.
    check("size", request.frame == d.frame);
    check("settings", SameSettings(request.settings, d.settings));
    check("invert", request.invert == d.invert);
    check("rotate", request.choice.rotation == d.rotation);
    check("mirror", request.choice.mirror == d.mirror);
    check("row-delay", request.rowDelayMs == d.rowDelayMs);
    check("pace", request.pace == d.pace);
    return differing;
}

} // namespace

QString DeviceToOpen(const SendRequest &request)
{
    // Not value_or(): its argument is worked out even when a port is named, and listing the
    // ports walks every tty the system has.
    if (request.port)
        return *request.port;
    return SerialLink::StartDevice(Preferences::RememberedDevice());
}

bool TakeServiceDisplay(SendRequest &request, const QString &device, const DisplayOptions &d,
                        int argc, char *argv[])
{
    // Checked before anything is written, so a refused request is left as it was.
    if (const QStringList differing = Differing(request, d, argc, argv); !differing.isEmpty()) {
        PrintError(SendText::tr("morvane serve owns %1 and sends with %2: leave out %3, or give "
                                "the service's.")
                       .arg(device, ServiceOptions(d), differing.join(QLatin1Char(' '))));
        return false;
    }
    // Copies all of them, given or not, so that the picture is then prepared for the display as
    // the service drives it.
    request.frame = d.frame;
    request.settings = d.settings;
    request.invert = d.invert;
    request.choice.rotation = d.rotation;
    request.choice.mirror = d.mirror;
    request.rowDelayMs = d.rowDelayMs;
    request.pace = d.pace;
    return true;
}

// `quiet` holds back only the notes of the three answers that end in kDone; every other outcome is
// told regardless.
int HandedOver(const std::optional<HandOver::Reply> &reply, const QString &device, bool quiet)
{
    // No reply means the service went away first, so there is no answer to read below.
    if (!reply) {
        PrintError(SendText::tr("The service on %1 ended before the frame was sent.").arg(device));
        return ExitStatus::kDeviceGone;
    }
    using Answer = HandOver::Answer;
    switch (reply->answer) {
    case Answer::Sent:
        if (!quiet)
            PrintError(SendText::tr("Handed to the service on %1: sent as its frame %2, dots "
                                    "crc32 %3.")
                           .arg(device)
                           .arg(reply->frame)
                           .arg(reply->crc));
        return ExitStatus::kDone;
    // Counts as success: the display already has the dots that were asked for.
    case Answer::Shown:
        if (!quiet)
            PrintError(SendText::tr("Handed to the service on %1: the display shows these dots "
                                    "already, so nothing was sent.")
                           .arg(device));
        return ExitStatus::kDone;
    // Also a success, although this frame never reached the display: a newer one took over.
    case Answer::Replaced:
        if (!quiet)
            PrintError(SendText::tr("Handed to the service on %1: a newer frame from another "
                                    "producer took its place before it went out.")
                           .arg(device));
        return ExitStatus::kDone;
    // The service still holds the frame, but the status is kDeviceGone, as nothing is on the
    // display yet.
    case Answer::Gone:
        PrintError(SendText::tr("The device %1 is gone: the service keeps the frame and sends it "
                                "when the device is back.")
                       .arg(device));
        return ExitStatus::kDeviceGone;
    case Answer::Ending:
        PrintError(
            SendText::tr("The service on %1 is ending: the frame was not sent.").arg(device));
        return ExitStatus::kPort;
    // Both carry the service's own explanation in reply->message, which is passed on as it came.
    case Answer::NoFrame:
    case Answer::Refused:
        PrintError(
            SendText::tr("The service on %1 refused the frame: %2").arg(device, reply->message));
        return ExitStatus::kPort;
    }
    // The switch has no default, so a compiler can warn of an Answer left out; a value outside the
    // listed ones ends here as a failure.
    return ExitStatus::kPort;
}
