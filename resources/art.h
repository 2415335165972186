#pragma once
#include <QString>

// Resource paths of the pictures drawn by makeart.
namespace Art {
QString SplashPicture(); // 24-bit bitmap, 874 x 377
QString Icon(); // 64 x 64
} // namespace Art
