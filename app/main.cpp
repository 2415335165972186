#include "resources/art.h"
#include "serial/seriallink.h"
#include "ui/form1.h"
#include "ui/splashwindow.h"

#include <QApplication>
#include <QByteArrayView>
#include <QCommandLineParser>
#include <QIcon>

namespace {

QCommandLineOption PortOption()
{
    return QCommandLineOption(QStringLiteral("port"),
                              QStringLiteral("Serial device of the display (default: %1).")
                                  .arg(SerialLink::DefaultDevice()),
                              QStringLiteral("DEVICE"), SerialLink::DefaultDevice());
}

void Describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Sends pictures over a serial line to a monochrome graphic display."));
    parser.addHelpOption();
    parser.addOption(PortOption());
}

bool AsksForHelp(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help is answered without a window system, so it works where there is no display.
    if (AsksForHelp(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("morvane"));
        QCommandLineParser parser;
        Describe(parser);
        parser.process(app); // prints the help and ends the program
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Form1::kTitle));
    QApplication::setWindowIcon(QIcon(Art::Icon()));
    // The program ends by the main window's close box, not when the splash goes.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    Describe(parser);
    parser.process(app);

    Form1 window(parser.value(PortOption()));
    SplashWindow splash;
    QObject::connect(&splash, &SplashWindow::gone, &window, &QWidget::show);
    window.Initialise(&splash);
    return app.exec();
}
