#pragma once
#include "pictureproblem.h"

#include <QByteArray>
#include <QImage>

// A JPEG decoded by libjpeg-turbo, which also judges it: any warning the decoder gives (data
// cut short, corrupt entropy data, an impossible progression) refuses the file, and so does a
// progressive file of more than kMaxJpegScans scans, before any of it is decoded. image is
// Format_RGB32 or Format_Grayscale8, as stored (no turn by the orientation tag); null when refused.
// An embedded ICC profile that Qt reads and that fits the dots is the image's colour space, as
// a PNG's is; any other profile is ignored.
// wanted, when valid and smaller, lets the decoder scale down by 1/2, 1/4 or 1/8 while it
// decodes (far cheaper than decoding every dot): the result is the smallest such size that is
// at least wanted each way.
struct DecodedJpeg
{
    QImage image;
    PictureProblem problem;
};
DecodedJpeg DecodeJpeg(const QByteArray &data, QSize wanted = QSize());
