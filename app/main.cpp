#include "commandline.h"
#include "commands.h"
#include "exitstatus.h"

#include "messages/messages.h"
#include "messages/profilemessages.h"
#include "resources/art.h"
#include "resources/version.h"
#include "send/displayprofile.h"
#include "send/preferences.h"
#include "serial/netport.h"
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

// What the command line asks of the window.
struct WindowRequest
{
    QString device; // empty: the window finds one
    QString picture; // an absolute path; empty: none
    std::optional<int> rowPause;
};

QString VersionLine()
{
    return QStringLiteral("morvane %1").arg(QLatin1String(Version::kText));
}

const QString kPort = QStringLiteral("port");
const QString kDisplay = QStringLiteral("display");
const QString kRowDelay = QStringLiteral("row-delay");
const QString kList = QStringLiteral("list");

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(CommandsDescription());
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
                       MainText::tr("Pause after each row, in milliseconds (0 to %1; default: as "
                                    "last chosen).")
                           .arg(kMaxRowDelayMs),
                       QStringLiteral("MS") });
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 MainText::tr("A picture to show in the source panel; a window "
                                              "already running takes it."),
                                 QStringLiteral("[PICTURE]"));
    // For the shell completions and the checks: the words of a list typed once, here.
    QCommandLineOption list(kList, QString(), QStringLiteral("WHAT"));
    list.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(list);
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

// Reads the window's options before the window system starts, so that a wrong option or a
// question is answered without a display. The exit status when the program ends here.
std::optional<int> ReadWindowOptions(int argc, char *argv[], CommandLine::Preamble &preamble,
                                     WindowRequest &request)
{
    QCoreApplication app(argc, argv);
    CommandLine::SetUpApplication();
    QCommandLineParser &parser = preamble.Parser();
    Describe(parser);
    if (const std::optional<int> status = preamble.Parse(argc, argv, true))
        return status;
    const QStringList words = parser.positionalArguments();
    request.picture = PictureArgument(words);
    if (words.size() > 1 || (words.size() == 1 && request.picture.isEmpty()))
        return preamble.Usage(MainText::tr("Unknown command: %1").arg(words.first()));
    if (preamble.HelpAllAsked())
        return std::nullopt;
    if (parser.isSet(kList)) {
        const std::optional<QStringList> listing = Listing(parser.value(kList));
        if (!listing)
            return preamble.Usage(MainText::tr("Unknown list: %1").arg(parser.value(kList)));
        for (const QString &word : *listing)
            CommandLine::PrintLine(word);
        return ExitStatus::kDone;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s\n", qPrintable(VersionLine()));
        return ExitStatus::kDone;
    }
    request.device = CommandLine::PortPath(parser.value(kPort));
    if (parser.isSet(kDisplay)) {
        const DisplayProfile::Read display = DisplayProfile::Load(parser.value(kDisplay));
        if (!display.Ok())
            return preamble.Usage(ProfileMessage(display.problem));
        if (request.device.isEmpty())
            request.device = display.display.device;
        request.rowPause = display.display.rowDelayMs; // checked as --row-delay is
    }
    // Only one window can own the port: a picture goes to the window already running.
    if (!request.picture.isEmpty() && WindowInstance::HandOver(request.picture))
        return ExitStatus::kDone;
    if (parser.isSet(kRowDelay)) {
        request.rowPause = CommandLine::ParseRowDelay(parser.value(kRowDelay));
        if (!request.rowPause)
            return preamble.Usage(CommandLine::RowDelayProblem(parser.value(kRowDelay)));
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
    ProvideNetPorts();
    if (argc > 1) {
        if (const Command *command = FindCommand(argv[1]))
            return command->run(argc, argv);
    }
    CommandLine::Preamble preamble({});
    WindowRequest request;
    if (const std::optional<int> status = ReadWindowOptions(argc, argv, preamble, request))
        return *status;
    // Qt's own options are those of a window, which needs no display to be listed.
    if (preamble.HelpAllAsked())
        preamble.ShowHelpAll(true);
    return RunWindow(argc, argv, request);
}
