#include "resources/art.h"
#include "serial/seriallink.h"
#include "ui/form1.h"
#include "ui/splashwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Form1::kTitle));
    QApplication::setWindowIcon(QIcon(Art::Icon()));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Sends pictures over a serial line to a monochrome graphic display."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Serial device of the display (default: %1).")
                                      .arg(SerialLink::DefaultDevice()),
                                  QStringLiteral("DEVICE"), SerialLink::DefaultDevice());
    parser.addOption(port);
    parser.process(app);

    // The program ends by the main window's close box, not when the splash goes.
    QApplication::setQuitOnLastWindowClosed(false);

    Form1 window(parser.value(port));
    SplashWindow splash;
    QObject::connect(&splash, &SplashWindow::gone, &window, &QWidget::show);
    window.Initialise(&splash);
    return app.exec();
}
