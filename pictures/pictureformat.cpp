#include "pictureformat.h"

#include <QIODevice>
#include <QImageReader>

QByteArray PictureFormat(QIODevice *device)
{
    // Built in to Qt first (no plugin loaded), then one plugin each.
    for (const char *format : { "bmp", "png", "jpeg", "gif", "webp", "svg" }) {
        device->seek(0);
        QImageReader reader(device, format);
        reader.setAutoDetectImageFormat(false);
        if (reader.canRead()) {
            device->seek(0);
            return format;
        }
    }
    device->seek(0);
    const QByteArray format = QImageReader::imageFormat(device);
    device->seek(0);
    return format;
}
