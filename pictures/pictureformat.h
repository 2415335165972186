#pragma once
#include <QByteArray>

class QIODevice;

// The name Qt's image readers give the picture on device ("bmp", "png", "jpeg", …; empty when
// none reads it), as QImageReader::imageFormat() names it. The formats the loader takes are
// asked first, each of its own reader: Qt would load every image plugin it has to ask them
// before its built-in readers, a library each, which is most of the time to a first frame on
// the line. The device is read from its start and left there.
QByteArray PictureFormat(QIODevice *device);
