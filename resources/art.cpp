/*
 * Names the built-in pictures by their paths in Qt's resources.
 */
#include "art.h"

namespace Art {
QString SplashPicture()
{
    return QStringLiteral(":/art/splash.bmp");
}
QString Icon()
{
    return QStringLiteral(":/art/morvane.png");
}
} // namespace Art
