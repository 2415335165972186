#include "commandline.h"
#include "decodecommand.h"
#include "displaycommand.h"
#include "displayscommand.h"
#include "exitstatus.h"
#include "portscommand.h"
#include "sendcommand.h"
#include "servecommand.h"

#include "messages/messages.h"
#include "messages/profilemessages.h"
#include "resources/art.h"
#include "resources/version.h"
#include "send/displayprofile.h"
#include "serial/seriallink.h"
#include "service/serviceline.h"
#include "ui/form1.h"
#include "ui/splashwindow.h"
#include "ui/windowinstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include <cstdio>
#include <cstring>

namespace {

class MainText
{
    Q_DECLARE_TR_FUNCTIONS(MainText)
};

// The commands that run without a window; each makes its own application object, so none
// of them needs a display. main() dispatches by this table and the window's help lists it.
struct Command
{
    const char *word;
    const char *synopsis; // the word and its arguments, as the help lists them
    const char *summary; // one line of help, translated in the context MainText
    int (*run)(int argc, char *argv[]);
};
constexpr Command kCommands[] = {
    { "send", "send PICTURE",
      QT_TRANSLATE_NOOP("MainText", "send one frame of a picture, no window needed"),
      RunSendCommand },
    { "ports", "ports",
      QT_TRANSLATE_NOOP("MainText", "list the serial ports and whether you may open them"),
      RunPortsCommand },
    { "decode", "decode STREAM",
      QT_TRANSLATE_NOOP("MainText", "turn a byte stream back into pictures"), RunDecodeCommand },
    { "display", "display",
      QT_TRANSLATE_NOOP("MainText", "a virtual display to send to, without hardware"),
      RunDisplayCommand },
    { "serve", "serve --port DEVICE",
      QT_TRANSLATE_NOOP("MainText", "own a display and show what every producer hands it"),
      RunServeCommand },
    { "displays", "displays",
      QT_TRANSLATE_NOOP("MainText", "list the displays kept under a name, for --display"),
      RunDisplaysCommand },
};

// What the command line asks of the window.
struct WindowRequest
{
    QString device; // empty: the window finds one
    QString picture; // an absolute path; empty: none
    std::optional<int> rowPause;
};

QStringList Arguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString VersionLine()
{
    return QStringLiteral("morvane %1").arg(QLatin1String(Version::kText));
}

// The window's help: what the program does, then a line for each command of kCommands.
QString Description()
{
    QString text = MainText::tr("Sends pictures over a serial line to a monochrome graphic "
                                "display.\n\nWithout a command the window starts. Commands "
                                "(morvane COMMAND --help for each):");
    qsizetype width = 0;
    for (const Command &command : kCommands)
        width = std::max(width, qsizetype(std::strlen(command.synopsis)));
    for (const Command &command : kCommands)
        text += QStringLiteral("\n  ") + QString::fromLatin1(command.synopsis).leftJustified(width)
            + QStringLiteral("  ") + MainText::tr(command.summary);
    return text;
}

const QString kPort = QStringLiteral("port");
const QString kDisplay = QStringLiteral("display");
const QString kRowDelay = QStringLiteral("row-delay");

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(Description());
    parser.addHelpOption();
    parser.addOption({ { QStringLiteral("v"), QStringLiteral("version") },
                       MainText::tr("Print the version and end.") });
    parser.addOption({ kPort,
                       MainText::tr("Serial device of the display (default: the one used last; "
                                    "else the one USB serial adapter present; else %1).")
                           .arg(SerialLink::DefaultDevice()),
                       QStringLiteral("DEVICE") });
    parser.addOption({ kDisplay,
                       MainText::tr("The display kept under NAME (morvane displays lists them): "
                                    "its port and row delay, where not given here."),
                       QStringLiteral("NAME") });
    parser.addOption({ kRowDelay,
                       MainText::tr("Pause after each row, in milliseconds (0, 1, 2, 5, 10 or "
                                    "20; default: as last chosen)."),
                       QStringLiteral("MS") });
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 MainText::tr("A picture to show in the source panel; a window "
                                              "already running takes it."),
                                 QStringLiteral("[PICTURE]"));
}

// One word that names a path is a picture to open (a file manager's "Open with"); any other
// word is a command mistyped. The picture's absolute path, or nothing.
QString PictureArgument(const QStringList &words)
{
    if (words.size() == 1
        && (QFileInfo::exists(words.first()) || words.first().contains(u'/')
            || words.first().contains(u'.')))
        return QFileInfo(words.first()).absoluteFilePath();
    return {};
}

// --row-delay: one of the pauses the window offers.
std::optional<int> RowPause(const QString &text)
{
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || std::find(std::begin(kRowPauses), std::end(kRowPauses), ms) == std::end(kRowPauses))
        return std::nullopt;
    return ms;
}

// Reads the window's options before the window system starts, so that a wrong option or a
// question is answered without a display. The exit status when the program ends here.
std::optional<int> ReadWindowOptions(int argc, char *argv[], QCommandLineParser &parser,
                                     WindowRequest &request, bool &helpAll)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("morvane"));
    Messages::InstallTranslations();
    Describe(parser);
    const bool parsed = parser.parse(Arguments(argc, argv));
    const QStringList words = parser.positionalArguments();
    if (parsed)
        request.picture = PictureArgument(words);
    if (!parsed || words.size() > 1 || (words.size() == 1 && request.picture.isEmpty())) {
        const QString problem = parser.errorText().isEmpty()
            ? MainText::tr("Unknown command: %1").arg(words.first())
            : CommandLine::ParseError(parser);
        CommandLine::PrintUsageError({}, problem);
        return ExitStatus::kUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(CommandLine::CommandHelp(parser, {})), stdout);
        return ExitStatus::kDone;
    }
    helpAll = parser.isSet(QStringLiteral("help-all"));
    if (helpAll)
        return std::nullopt;
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s\n", qPrintable(VersionLine()));
        return ExitStatus::kDone;
    }
    request.device = CommandLine::PortPath(parser.value(kPort));
    if (parser.isSet(kDisplay)) {
        const DisplayProfile::Read display = DisplayProfile::Load(parser.value(kDisplay));
        if (!display.Ok()) {
            CommandLine::PrintUsageError({}, ProfileMessage(display.problem));
            return ExitStatus::kUsage;
        }
        if (request.device.isEmpty())
            request.device = display.display.device;
        if (std::find(std::begin(kRowPauses), std::end(kRowPauses), display.display.rowDelayMs)
            != std::end(kRowPauses))
            request.rowPause = display.display.rowDelayMs;
    }
    // Only one window can own the port: a picture goes to the window already running.
    if (!request.picture.isEmpty() && WindowInstance::HandOver(request.picture))
        return ExitStatus::kDone;
    if (parser.isSet(kRowDelay)) {
        request.rowPause = RowPause(parser.value(kRowDelay));
        if (!request.rowPause) {
            CommandLine::PrintUsageError({},
                                         MainText::tr("The row delay \"%1\" is not valid: give "
                                                      "0, 1, 2, 5, 10 or 20.")
                                             .arg(parser.value(kRowDelay)));
            return ExitStatus::kUsage;
        }
    }
    return std::nullopt;
}

// ">>" of a window whose port a `morvane serve` owns: the panel's dots go to the service.
// Whether this start opens the window: not when a window of the user's already runs and takes
// the picture (or, without one, is called to the front).
bool BecomesTheWindow(WindowInstance &instance, const QString &picture)
{
    QString problem;
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (instance.Listen()) {
        case WindowInstance::Listening::Own:
            return true;
        case WindowInstance::Listening::Taken:
            if (WindowInstance::HandOver(picture))
                return false;
            // The window ended meanwhile, or does not answer: its name is tried once more.
            problem = MainText::tr("a window of yours holds it but does not answer");
            continue;
        case WindowInstance::Listening::Failed:
            problem = instance.ListenError();
            break;
        }
        break;
    }
    CommandLine::PrintError(
        MainText::tr("Warning: the window's socket %1 could not be made (%2); a second start "
                     "will open a second window.")
            .arg(WindowInstance::ServerName(), problem));
    return true;
}

class WindowHandOver
{
public:
    bool operator()(const QString &device, const QImage &dots,
                    const std::function<void(const QString &)> &done)
    {
        m_line = ServiceLine::Find(device, 1000);
        if (!m_line)
            return false;
        QObject::connect(
            m_line.get(), &ServiceLine::Answered, m_line.get(),
            [device, done](const HandOver::Reply &reply) { done(Words(reply, device)); });
        QObject::connect(m_line.get(), &ServiceLine::Broken, m_line.get(), [device, done] {
            done(MainText::tr("The service that owns %1 ended before the frame was sent.")
                     .arg(device));
        });
        m_line->Hand(dots);
        return true;
    }

private:
    static QString Words(const HandOver::Reply &reply, const QString &device)
    {
        switch (reply.answer) {
        case HandOver::Answer::Sent:
        case HandOver::Answer::Shown:
        case HandOver::Answer::Replaced:
            return {};
        case HandOver::Answer::Gone:
            return MainText::tr("The device %1 is gone: the service that owns it keeps the frame "
                                "and sends it when the device is back.")
                .arg(device);
        case HandOver::Answer::Ending:
            return MainText::tr("The service that owns %1 is ending: the frame was not sent.")
                .arg(device);
        case HandOver::Answer::NoFrame:
        case HandOver::Answer::Refused:
            break;
        }
        return MainText::tr("The service that owns %1 refused the frame: %2")
            .arg(device, reply.message);
    }

    std::unique_ptr<ServiceLine> m_line;
};

int RunWindow(int argc, char *argv[], const WindowRequest &request)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Form1::kTitle));
    QApplication::setApplicationVersion(QLatin1String(Version::kText));
    QApplication::setWindowIcon(QIcon(Art::Icon()));
    Messages::InstallTranslations();
    // The program ends by the main window's close box, not when the splash goes.
    QApplication::setQuitOnLastWindowClosed(false);

    // ~/.config/Morvane/Morvane.conf; one that is no file would hold QSettings up for ever.
    Preferences::SetAsideUnlessRegular();
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                    QStringLiteral("Morvane"));
    // The name is taken before anything can wait for the user (the first start's notice): a
    // second start meanwhile hands its picture over instead of opening a second window.
    WindowInstance instance;
    if (!BecomesTheWindow(instance, request.picture))
        return ExitStatus::kDone;
    Form1 window(request.device, PictureFolder::DefaultPath(), &store);
    SplashWindow splash;
    bool started = false;
    QStringList handedEarly; // while the window was still starting, taken once it has
    WindowHandOver handOver;
    window.SetHandOverHook(std::ref(handOver));
    QObject::connect(&instance, &WindowInstance::PictureOpened, &window, [&](const QString &path) {
        if (!started) {
            handedEarly << path;
            return;
        }
        window.OpenFile(path);
        if (!splash.isVisible()) {
            window.show();
            window.raise();
            window.activateWindow();
        }
    });
    QObject::connect(&instance, &WindowInstance::StartedAgain, &window, [&] {
        if (started && !splash.isVisible()) {
            window.show();
            window.raise();
            window.activateWindow();
        }
    });
    QObject::connect(&splash, &SplashWindow::Gone, &window, &QWidget::show);
    window.Initialise(&splash);
    if (request.rowPause)
        window.SetRowPause(*request.rowPause);
    if (!request.picture.isEmpty())
        window.OpenFile(request.picture);
    started = true;
    for (const QString &path : std::as_const(handedEarly))
        window.OpenFile(path);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1) {
        for (const Command &command : kCommands) {
            if (std::strcmp(argv[1], command.word) == 0)
                return command.run(argc, argv);
        }
    }
    QCommandLineParser parser;
    WindowRequest request;
    bool helpAll = false;
    if (const std::optional<int> status = ReadWindowOptions(argc, argv, parser, request, helpAll))
        return *status;
    // Qt's own options are those of a window, which needs no display to be listed.
    if (helpAll)
        CommandLine::ShowHelpAll(parser, {}, true);
    return RunWindow(argc, argv, request);
}
