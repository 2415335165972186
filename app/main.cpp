#include "decodecommand.h"
#include "exitstatus.h"
#include "portscommand.h"
#include "sendcommand.h"

#include "commandline.h"
#include "displaycommand.h"
#include "messages/messages.h"
#include "resources/art.h"
#include "resources/version.h"
#include "serial/seriallink.h"
#include "ui/form1.h"
#include "ui/splashwindow.h"
#include "ui/windowinstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>

#include <algorithm>
#include <optional>

#include <cstdio>
#include <cstring>

namespace {

class MainText
{
    Q_DECLARE_TR_FUNCTIONS(MainText)
};

// The commands that run without a window; each makes its own application object, so none
// of them needs a display.
struct Command
{
    const char *word;
    int (*run)(int argc, char *argv[]);
};
constexpr Command kCommands[] = {
    { "send", RunSendCommand },
    { "ports", RunPortsCommand },
    { "decode", RunDecodeCommand },
    { "display", RunDisplayCommand },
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

void Describe(QCommandLineParser &parser, const QCommandLineOption &port)
{
    parser.setApplicationDescription(
        MainText::tr("Sends pictures over a serial line to a monochrome graphic display.\n\n"
                     "Without a command the window starts. Commands (morvane COMMAND --help for "
                     "each):\n"
                     "  send PICTURE   send one frame of a picture, no window needed\n"
                     "  ports          list the serial ports and whether you may open them\n"
                     "  decode STREAM  turn a byte stream back into pictures\n"
                     "  display        a virtual display to send to, without hardware"));
    parser.addHelpOption();
    parser.addOption({ { QStringLiteral("v"), QStringLiteral("version") },
                       MainText::tr("Print the version and end.") });
    parser.addOption(port);
}

} // namespace

int main(int argc, char *argv[])
{
    // commands
    if (argc > 1) {
        for (const Command &command : kCommands) {
            if (std::strcmp(argv[1], command.word) == 0)
                return command.run(argc, argv);
        }
    }

    // The options are read before the window system starts, so that a wrong option or a
    // question is answered without a display.
    QString device;
    QString picture;
    std::optional<int> rowPause;
    QCommandLineParser parser;
    bool helpAll = false;
    {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("morvane"));
        Messages::InstallTranslations();
        const QCommandLineOption port(
            QStringLiteral("port"),
            MainText::tr("Serial device of the display (default: the one used last; else the one "
                         "USB serial adapter present; else %1).")
                .arg(SerialLink::DefaultDevice()),
            QStringLiteral("DEVICE"));
        const QCommandLineOption rowDelay(QStringLiteral("row-delay"),
                                          MainText::tr("Pause after each row, in milliseconds "
                                                       "(0, 1, 2, 5, 10 or 20; default: as last "
                                                       "chosen)."),
                                          QStringLiteral("MS"));
        Describe(parser, port);
        parser.addOption(rowDelay);
        parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                     MainText::tr("A picture to show in the source panel; a "
                                                  "window already running takes it."),
                                     QStringLiteral("[PICTURE]"));
        // One word that names a path is a picture to open (a file manager's "Open with"); any
        // other word is a command mistyped.
        const bool parsed = parser.parse(Arguments(argc, argv));
        const QStringList words = parser.positionalArguments();
        if (parsed && words.size() == 1
            && (QFileInfo::exists(words.first()) || words.first().contains(u'/')
                || words.first().contains(u'.')))
            picture = QFileInfo(words.first()).absoluteFilePath();
        if (!parsed || words.size() > 1 || (words.size() == 1 && picture.isEmpty())) {
            const QString problem = parser.errorText().isEmpty()
                ? MainText::tr("Unknown command: %1").arg(parser.positionalArguments().first())
                : parser.errorText();
            CommandLine::PrintUsageError({}, problem);
            return ExitStatus::kUsage;
        }
        if (parser.isSet(QStringLiteral("help"))) {
            std::fputs(qPrintable(CommandLine::CommandHelp(parser, {})), stdout);
            return ExitStatus::kDone;
        }
        helpAll = parser.isSet(QStringLiteral("help-all"));
        if (!helpAll && parser.isSet(QStringLiteral("version"))) {
            std::printf("%s\n", qPrintable(VersionLine()));
            return ExitStatus::kDone;
        }
        device = parser.value(port); // empty: the window finds one
        // Only one window can own the port: a picture goes to the window already running.
        if (!helpAll && !picture.isEmpty() && WindowInstance::HandOver(picture))
            return ExitStatus::kDone;
        if (!helpAll && parser.isSet(rowDelay)) {
            bool ok = false;
            const int ms = parser.value(rowDelay).toInt(&ok);
            if (!ok
                || std::find(std::begin(kRowPauses), std::end(kRowPauses), ms)
                    == std::end(kRowPauses)) {
                CommandLine::PrintUsageError({},
                                             MainText::tr("The row delay \"%1\" is not "
                                                          "valid: give 0, 1, 2, 5, 10 or 20.")
                                                 .arg(parser.value(rowDelay)));
                return ExitStatus::kUsage;
            }
            rowPause = ms;
        }
    }
    // Qt's own options are those of a window, which needs no display to be listed.
    if (helpAll)
        CommandLine::ShowHelpAll(parser, {}, true);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Form1::kTitle));
    QApplication::setApplicationVersion(QLatin1String(Version::kText));
    QApplication::setWindowIcon(QIcon(Art::Icon()));
    Messages::InstallTranslations();
    // The program ends by the main window's close box, not when the splash goes.
    QApplication::setQuitOnLastWindowClosed(false);

    // ~/.config/Morvane/Morvane.conf
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvane"),
                    QStringLiteral("Morvane"));
    Form1 window(device, PictureFolder::DefaultPath(), &store);
    SplashWindow splash;
    QObject::connect(&splash, &SplashWindow::gone, &window, &QWidget::show);
    window.Initialise(&splash);
    if (rowPause)
        window.SetRowPause(*rowPause);
    if (!picture.isEmpty())
        window.LoadPictureFile(PictureFile::FromPath(picture));
    WindowInstance instance;
    QObject::connect(&instance, &WindowInstance::pictureOpened, &window, [&](const QString &path) {
        window.LoadPictureFile(PictureFile::FromPath(path));
        if (!splash.isVisible()) {
            window.show();
            window.raise();
            window.activateWindow();
        }
    });
    instance.Listen();
    return app.exec();
}
