#pragma once
#include <QImage>
#include <QString>

// A picture as the source panel displays it: opaque, transparent dots blended over the
// panel's background, first frame of an animation, unscaled.
struct LoadedPicture
{
    QImage image;  // Format_RGB32; null when refused
    QString error; // why it was refused, naming the file; empty when loaded
    bool ok() const { return error.isEmpty(); }
};

// Decides by content (BMP, GIF, JPEG or PNG only), refuses empty, corrupt, truncated,
// oversized, unreadable or vanished files with a message.
LoadedPicture LoadPicture(const QString &filePath);
