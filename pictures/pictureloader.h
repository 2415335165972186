#pragma once
#include <QImage>
#include <QString>

// A picture as the source panel displays it: opaque, transparent dots blended over the
// panel's background, first frame of an animation, unscaled.
struct LoadedPicture
{
    QImage image; // Format_RGB32; null when refused
    QString error; // why it was refused, naming the file; empty when loaded
    bool ok() const { return error.isEmpty(); }
};

// The largest picture loaded, checked against its header before anything is decoded, so
// that no file can make loading slow or exhaust memory. 25 million dots hold an ordinary
// photo; a side stays below the 32767 dots a painter can address.
inline constexpr int kMaxPictureSide = 30000;
inline constexpr qint64 kMaxPictureDots = 25'000'000;
inline constexpr qint64 kMaxPictureFileBytes = 128 * 1024 * 1024;

// Decides by content (BMP, GIF, JPEG or PNG only), refuses empty, corrupt, truncated,
// oversized, unreadable or vanished files with a message.
LoadedPicture LoadPicture(const QString &filePath);
