/*
 * Fills a send request from a display profile, keeping what the command line set itself. A profile
 * that cannot be loaded returns its message before the request is touched.
 */
#include "profileoptions.h"

#include "messages/profilemessages.h"
#include "send/displayprofile.h"

QString ApplyDisplayProfile(const QCommandLineParser &parser, SendRequest &request)
{
    const DisplayProfile::Read read = DisplayProfile::Load(parser.value(QStringLiteral("display")));
    if (!read.Ok())
        return ProfileMessage(read.problem);
    const DisplayOptions &d = read.display;
    // Tests presence, not value: an option given with its default value still wins over the
    // profile.
    const auto given = [&](const char *name) { return parser.isSet(QLatin1String(name)); };
    if (!given("port"))
        request.port = d.device;
    if (!given("settings"))
        request.settings = d.settings;
    if (!given("size"))
        request.frame = d.frame;
    if (!given("invert"))
        request.invert = d.invert;
    if (!given("rotate"))
        request.choice.rotation = d.rotation;
    if (!given("mirror"))
        request.choice.mirror = d.mirror;
    if (!given("row-delay"))
        request.rowDelayMs = d.rowDelayMs;
    if (!given("pace"))
        request.pace = d.pace;
    return {};
}
