/*
 * Turns a problem found in a display profile into a translated sentence that says what is wrong
 * and what to write instead. ProfileMessage picks the sentence by the problem's kind and fills in
 * its details; for a bad value it ends the sentence with the hint Takes gives for that key.
 * Nothing is kept between calls, and a problem of kind None gives an empty string.
 */
#include "profilemessages.h"

#include "engine/framesize.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Its name is the context the translations are filed under, so renaming it loses them until the
// translation files follow.
class ProfileMessages
{
    Q_DECLARE_TR_FUNCTIONS(ProfileMessages)
};

// What a key takes, said after a value it does not.
QString Takes(const QString &key)
{
    if (key == QLatin1String("port"))
        return ProfileMessages::tr("give the display's serial device, such as /dev/ttyUSB0");
    if (key == QLatin1String("settings"))
        return ProfileMessages::tr("give baud rate, parity, data bits and stop bits, such as "
                                   "115200,n,8,1");
    // Each arg() fills the lowest marker left, so the order of the calls must match %1 to %6.
    if (key == QLatin1String("size"))
        return ProfileMessages::tr("give WxH, W from %1 to %2 and H from %3 to %4, such as %5x%6")
            .arg(FrameSize::kMinWidth)
            .arg(FrameSize::kMaxWidth)
            .arg(FrameSize::kMinHeight)
            .arg(FrameSize::kMaxHeight)
            .arg(FrameSize::kDefaultWidth)
            .arg(FrameSize::kDefaultHeight);
    if (key == QLatin1String("invert") || key == QLatin1String("mirror"))
        return ProfileMessages::tr("give true or false");
    if (key == QLatin1String("rotate"))
        return ProfileMessages::tr("give 0, 90, 180 or 270");
    // This range is written into the words, unlike the size's, so it must be changed by hand with
    // the limit.
    if (key == QLatin1String("row-delay"))
        return ProfileMessages::tr("give milliseconds from 0 to 1000");
    if (key == QLatin1String("pace"))
        return ProfileMessages::tr("give nominal or line");
    if (key == QLatin1String("http"))
        return ProfileMessages::tr("give a port, or an address and a port, such as 8080");
    // Every key not named above ends here, so a new key that takes anything but a path needs its
    // own branch.
    return ProfileMessages::tr("give a file's path");
}

} // namespace

QString ProfileMessage(const DisplayProfile::Problem &problem)
{
    using Kind = DisplayProfile::Problem::Kind;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::BadName:
        return ProfileMessages::tr("\"%1\" is no display's name: a name is letters, digits, '-', "
                                   "'_' and '.'.")
            .arg(problem.name);
    // value(0) gives an empty folder rather than failing when the list is empty. With a first
    // folder of /etc/shows and the name hall, the path is /etc/shows/hall.conf.
    case Kind::NotFound:
        return ProfileMessages::tr("There is no display \"%1\": make %2 ('morvane displays' lists "
                                   "the displays there are).")
            .arg(problem.name,
                 QDir(problem.folders.value(0)).filePath(problem.name + QStringLiteral(".conf")));
    case Kind::Unreadable:
        return ProfileMessages::tr("The display file %1 cannot be read: write it as lines of "
                                   "key=value.")
            .arg(problem.file);
    // One arg() call fills all four markers at once, so a value that itself holds "%4" is shown as
    // written. The hint from Takes has no full stop because this sentence adds it.
    case Kind::BadValue:
        return ProfileMessages::tr("The display file %1: %2=%3 is not valid; %4.")
            .arg(problem.file, problem.key, problem.value, Takes(problem.key));
    case Kind::UnknownKey:
        return ProfileMessages::tr("The display file %1: the key \"%2\" is not known; a display "
                                   "file takes %3.")
            .arg(problem.file, problem.key, DisplayProfile::Keys().join(QStringLiteral(", ")));
    case Kind::NoPort:
        return ProfileMessages::tr("The display file %1 names no port: add port= and the "
                                   "display's serial device.")
            .arg(problem.file);
    }
    return {};
}
