#include "waitforfile.h"

#include "exitstatus.h"
#include "quitonsignal.h"
#include "sendoptions.h"

#include "commandline.h"
#include "pictures/picturewatch.h"
#include "pictures/regularfile.h"

#include <QEventLoop>
#include <QFile>

int WaitForFile(const QString &path, bool quiet, const std::function<bool()> &ready)
{
    if (!RegularFile::Missing(QFile::encodeName(path)))
        return ExitStatus::kDone;
    // Caught before the line is said: whoever waits for it may stop the wait at once.
    QuitOnSignal signal;
    if (!quiet)
        CommandLine::PrintError(
            SendText::tr("Waiting for %1: there is no such file yet.").arg(path));
    PictureWatch watch(path);
    QEventLoop loop;
    bool interrupted = false;
    QObject::connect(&watch, &PictureWatch::Settled, &loop, [&] {
        if (ready())
            loop.quit();
        else
            watch.Unloadable();
    });
    QObject::connect(&watch, &PictureWatch::Broken, &loop, &QEventLoop::quit);
    QObject::connect(&signal, &QuitOnSignal::Caught, &loop, [&] {
        interrupted = true;
        loop.quit();
    });
    // Made between the look above and the watch's start: offered now.
    if (!RegularFile::Missing(QFile::encodeName(path)))
        watch.Offer();
    loop.exec();
    if (interrupted) {
        CommandLine::PrintError(
            SendText::tr("Interrupted while waiting for %1; nothing was sent.").arg(path));
        return ExitStatus::kInterrupted;
    }
    return ExitStatus::kDone;
}
