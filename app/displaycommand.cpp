#include "displaycommand.h"

#include "commandline.h"
#include "exitstatus.h"
#include "messages/findingtext.h"
#include "quitonsignal.h"

#include "display/displaywindow.h"
#include "display/framesaver.h"
#include "display/virtualdisplay.h"
#include "display/virtualport.h"
#include "engine/braille.h"
#include "engine/framesize.h"
#include "messages/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstring>
#include <memory>
#include <optional>

using CommandLine::PrintError;
using CommandLine::PrintLine;

namespace {

// The context of these words, named so that lupdate finds them.
struct DisplayCommand
{
    Q_DECLARE_TR_FUNCTIONS(DisplayCommand)
};

struct Options
{
    QSize size { FrameSize::kDefaultWidth, FrameSize::kDefaultHeight };
    int baud = 0;
    QString link;
    QString saveFolder;
    bool headless = false;
    bool inverted = false;
    bool show = false;
};

const QString kSize = CommandLine::FrameSizeOption().names().first();
const QString kBaud = QStringLiteral("baud");
const QString kLink = QStringLiteral("link");
const QString kSave = QStringLiteral("save");
const QString kHeadless = QStringLiteral("headless");
const QString kInvert = QStringLiteral("invert");
const QString kShow = QStringLiteral("show");

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(DisplayCommand::tr(
        "A stand-in for the display device on a pseudo-terminal: send to the device path it "
        "prints as to a serial port, and see what the device would show."));
    parser.addHelpOption();
    parser.addOptions({
        CommandLine::FrameSizeOption(),
        { kBaud,
          DisplayCommand::tr("Read no faster than a line at N baud carries (10 bits a byte)."),
          QStringLiteral("N") },
        { kLink,
          DisplayCommand::tr("Also make a symbolic link to the device at PATH; removed on exit."),
          QStringLiteral("PATH") },
        { kSave,
          DisplayCommand::tr("Save every complete frame as a new DIR/frame-0001.png, ..., "
                             "numbered on after the frames already there."),
          QStringLiteral("DIR") },
        { kHeadless, DisplayCommand::tr("No window: one line a frame on standard output.") },
        { kInvert,
          DisplayCommand::tr("Show a '1' as a dark dot (the sender's inverted mode), not a '0'.") },
        { kShow,
          DisplayCommand::tr("Also print each frame on standard output in braille characters, "
                             "2 x 4 dots each, a raised dot for a dark one.") },
    });
}

// Reads the options; nothing and a message when they are wrong.
std::optional<Options> Read(QCommandLineParser &parser, QString &problem)
{
    Options options;
    if (!parser.positionalArguments().isEmpty()) {
        problem = DisplayCommand::tr("Unexpected argument: %1.")
                      .arg(parser.positionalArguments().first());
        return std::nullopt;
    }
    if (parser.isSet(kSize)) {
        const auto size = CommandLine::ParseFrameSize(parser.value(kSize));
        if (!size) {
            problem = CommandLine::FrameSizeProblem(parser.value(kSize));
            return std::nullopt;
        }
        options.size = *size;
    }
    if (parser.isSet(kBaud)) {
        bool ok = false;
        options.baud = parser.value(kBaud).toInt(&ok);
        if (!ok || options.baud <= 0) {
            problem = DisplayCommand::tr(
                          "--baud takes a whole number of bits a second, such as 115200; it was "
                          "given \"%1\".")
                          .arg(parser.value(kBaud));
            return std::nullopt;
        }
    }
    options.link = parser.value(kLink);
    options.saveFolder = parser.value(kSave);
    options.headless = parser.isSet(kHeadless);
    options.inverted = parser.isSet(kInvert);
    options.show = parser.isSet(kShow);
    return options;
}

QString OsError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString PortProblem(const VirtualPort &port, const QString &link)
{
    switch (port.LastProblem()) {
    case VirtualPort::Problem::OpenPty:
        return DisplayCommand::tr("Could not open a pseudo-terminal: %1.")
            .arg(OsError(port.OsError()));
    case VirtualPort::Problem::LinkExists:
        return DisplayCommand::tr(
                   "Could not make the link %1: something else is there; choose another path "
                   "or remove it.")
            .arg(link);
    case VirtualPort::Problem::LinkInUse:
        return DisplayCommand::tr(
                   "Could not make the link %1: it leads to %2, which is still in use (by another "
                   "display, perhaps); choose another path, or remove the link if nothing of "
                   "yours uses %2.")
            .arg(link, port.ExistingTarget());
    case VirtualPort::Problem::Link:
        return DisplayCommand::tr("Could not make the link %1: %2.")
            .arg(link, OsError(port.OsError()));
    case VirtualPort::Problem::None:
        break;
    }
    return {};
}

QString FrameLine(const DecodedFrame &frame, qint64 milliseconds, quint32 checksum)
{
    const QString state = frame.complete ? DisplayCommand::tr("complete")
                                         : DisplayCommand::tr("cut short after %1 of %2 rows")
                                               .arg(frame.rowsEnded)
                                               .arg(frame.height);
    return DisplayCommand::tr("frame %1: %2x%3, %4, %5 s, findings %6, dots crc32 %7")
        .arg(frame.number)
        .arg(frame.width)
        .arg(frame.height)
        .arg(state)
        .arg(double(milliseconds) / 1000, 0, 'f', 3)
        .arg(frame.findings)
        .arg(checksum, 8, 16, QLatin1Char('0'));
}

// A window needs a window system; say so instead of letting Qt abort.
bool HasWindowSystem()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Reads the options with a passing application object (for the words in the user's language)
// before the real one exists, so a wrong one never needs a window system. The exit status
// when the command ends there (a wrong option, --help); helpAll for --help-all.
std::optional<int> ReadArguments(int argc, char *argv[], CommandLine::Preamble &preamble,
                                 std::optional<Options> &options)
{
    QCoreApplication probe(argc, argv);
    CommandLine::SetUpApplication();
    Describe(preamble.Parser());
    if (const std::optional<int> status = preamble.Parse(argc, argv, true))
        return status;
    QString problem;
    options = Read(preamble.Parser(), problem);
    if (preamble.HelpAllAsked())
        return std::nullopt;
    if (!options)
        return preamble.Usage(problem);
    if (!options->headless && !HasWindowSystem())
        return preamble.Usage(
            DisplayCommand::tr("There is no display to show a window on; add --headless."));
    return std::nullopt;
}

// Opens the pseudo-terminal and the link to it; false, said, when either cannot be made.
bool OpenPort(VirtualPort &port, const Options &options)
{
    if (!port.Open()) {
        PrintError(PortProblem(port, options.link));
        return false;
    }
    port.SetBaud(options.baud);
    if (!options.link.isEmpty() && !port.MakeLink(options.link)) {
        PrintError(PortProblem(port, options.link));
        return false;
    }
    return true;
}

// Makes the folder the frames are saved in and finds the frames already there; false, said,
// when it cannot be used.
bool OpenSaveFolder(VirtualDisplay &display, const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        PrintError(
            DisplayCommand::tr(
                "Could not make the folder %1 to save frames in; choose another with --save.")
                .arg(folder));
        return false;
    }
    if (!display.SetSaveFolder(folder)) {
        PrintError(DisplayCommand::tr("Could not read the folder %1 to save frames in: %2.")
                       .arg(folder, OsError(display.Saver().OsError())));
        return false;
    }
    return true;
}

// Where to send to, and where the saved frames go on from.
void PrintWhere(const VirtualPort &port, const VirtualDisplay &display, const QString &saveFolder)
{
    PrintLine(DisplayCommand::tr("Virtual display on %1 — send with: morvane --port %1")
                  .arg(port.DevicePath()));
    if (!port.LinkPath().isEmpty())
        PrintLine(DisplayCommand::tr("Also at %1").arg(port.LinkPath()));
    if (const qint64 highest = display.Saver().HighestFound(); highest > 0)
        PrintLine(
            DisplayCommand::tr("%1 already holds frames up to %2; new ones follow on from %3.")
                .arg(saveFolder, FrameSaver::FileName(highest), FrameSaver::FileName(highest + 1)));
}

// Findings counted but not yet told, one line a kind.
void PrintUntold(FindingTally &tally, int width)
{
    for (const FindingTally::Untold &untold : tally.TakeUntold())
        PrintError(UntoldText(untold, width));
}

// Without a window: a line a frame on standard output, the findings on standard error, the
// first few of each kind a frame one by one and the rest counted when the frame ends.
void PrintFrames(VirtualDisplay &display, FindingTally &tally)
{
    QObject::connect(&display, &VirtualDisplay::FrameEnded,
                     [&display, &tally](const DecodedFrame &frame, qint64 ms, quint32 checksum) {
                         PrintLine(FrameLine(frame, ms, checksum));
                         PrintUntold(tally, display.Memory().width);
                     });
    QObject::connect(&display, &VirtualDisplay::Found, [&display, &tally](const Finding &finding) {
        if (tally.Tell(finding))
            PrintError(FindingText(finding, display.Memory().width));
    });
}

// Each frame in braille on standard output, an empty line after it (after the frame's line
// when headless), dark where the display shows a dark dot.
void ShowFrames(VirtualDisplay &display, ColorMode mode)
{
    QObject::connect(&display, &VirtualDisplay::FrameEnded,
                     [mode](const DecodedFrame &frame, qint64, quint32) {
                         PrintLine(QString::fromStdString(Braille::Lines(frame, mode)));
                     });
}

} // namespace

int RunDisplayCommand(int argc, char *argv[])
{
    std::optional<Options> options;
    CommandLine::Preamble preamble(QStringLiteral("display"));
    if (const std::optional<int> status = ReadArguments(argc, argv, preamble, options))
        return *status;
    // A window's options, or with --headless none but the core's.
    if (preamble.HelpAllAsked())
        preamble.ShowHelpAll(!options || !options->headless);

    std::unique_ptr<QCoreApplication> app = options->headless
        ? std::make_unique<QCoreApplication>(argc, argv)
        : std::make_unique<QApplication>(argc, argv);
    Messages::InstallTranslations();
    QuitOnSignal quit;
    QObject::connect(&quit, &QuitOnSignal::Caught, app.get(), &QCoreApplication::quit);

    VirtualPort port;
    if (!OpenPort(port, *options))
        return ExitStatus::kFile;
    VirtualDisplay display(options->size.width(), options->size.height(),
                           options->inverted ? ColorMode::Inverted : ColorMode::Normal);
    if (!options->saveFolder.isEmpty() && !OpenSaveFolder(display, options->saveFolder))
        return ExitStatus::kFile;
    QObject::connect(&port, &VirtualPort::Received, &display, &VirtualDisplay::Feed);
    QObject::connect(&display, &VirtualDisplay::SaveFailed, [](const QString &path, int error) {
        PrintError(SaveFailureText(path, error));
    });
    PrintWhere(port, display, options->saveFolder);

    std::unique_ptr<DisplayWindow> window;
    FindingTally tally;
    if (options->headless)
        PrintFrames(display, tally);
    if (options->show)
        ShowFrames(display, options->inverted ? ColorMode::Inverted : ColorMode::Normal);
    if (!options->headless) {
        window = std::make_unique<DisplayWindow>(display, port.DevicePath());
        // Qt would open a window at no more than two thirds of the screen; the dots at their
        // default scale come first.
        window->resize(window->sizeHint());
        window->show();
    }
    // Only a failure of the event loop itself ends it with another status than kDone.
    const int status = app->exec();
    PrintUntold(tally, display.Memory().width);
    if (status != ExitStatus::kDone)
        return status;
    // Frames were lost: a script that asked for them must not take the run for a good one.
    return display.SavingFailed() ? ExitStatus::kFile : ExitStatus::kDone;
}
