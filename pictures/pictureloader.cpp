#include "pictureloader.h"

#include "jpegdecode.h"
#include "picturecheck.h"
#include "regularfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

using Kind = PictureProblem::Kind;
using Damage = PictureProblem::Damage;

// A 25-million-dot picture with 16 bits a channel decodes to 8 bytes a dot: 200 MB.
constexpr int kAllocationLimitMb = 256;

PictureProblem Problem(Kind kind)
{
    PictureProblem problem;
    problem.kind = kind;
    return problem;
}

PictureProblem Damaged(Damage damage)
{
    PictureProblem problem;
    problem.kind = Kind::Damaged;
    problem.damage = damage;
    return problem;
}

LoadedPicture Refused(PictureProblem problem, const QString &shownPath)
{
    problem.file = shownPath;
    return { QImage(), std::move(problem) };
}

PictureProblem Unreadable(const QString &why)
{
    PictureProblem problem = Problem(Kind::Unreadable);
    problem.detail = why;
    return problem;
}

// Reads the whole file, so that what is checked is exactly what is decoded. A file replaced
// since the list was read by a FIFO or a device cannot slip past or hang the read.
PictureProblem ReadWhole(const PictureFile &source, QByteArray &data)
{
    RegularFile read = RegularFile::Read(source.nativePath, kMaxPictureFileBytes);
    switch (read.problem) {
    case RegularFile::Problem::None:
        data = std::move(read.data);
        return {};
    case RegularFile::Problem::Missing:
        // Only a name from the list can have gone since it was read.
        return Problem(source.listed ? Kind::Gone : Kind::NoSuchFile);
    case RegularFile::Problem::NotAFile:
        return Problem(Kind::NotAFile);
    case RegularFile::Problem::Unreadable:
        return Unreadable(read.detail);
    case RegularFile::Problem::TooLarge: {
        PictureProblem problem = Problem(Kind::TooManyBytes);
        problem.bytes = read.size;
        return problem;
    }
    }
    return Problem(Kind::Unreadable);
}

enum class Format { Bmp, Gif, Jpeg, Png };

// Dots a run-length BMP skips are left undefined by the format and as leftover memory by
// the decoder; they are made transparent, as browsers show them.
QImage WithSkippedDotsClear(const QImage &decoded, const std::vector<bool> &painted)
{
    QImage image = decoded.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!painted[std::size_t(y) * width + x])
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

// One format-independent image for the panel and the conversion: alpha kept, not
// premultiplied, 8 bits a channel.
QImage Normalised(const QImage &decoded)
{
    return decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

LoadedPicture Decode(const QByteArray &data, const DecodeSize &decodeSize)
{
    if (data.isEmpty())
        return { {}, Problem(Kind::Empty) };

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray name = QImageReader::imageFormat(&buffer);
    if (name.isEmpty())
        return { {}, Problem(Kind::NotAPicture) };
    Format format;
    if (name == "bmp") {
        format = Format::Bmp;
    } else if (name == "gif") {
        format = Format::Gif;
    } else if (name == "jpeg") {
        format = Format::Jpeg;
    } else if (name == "png") {
        format = Format::Png;
    } else {
        PictureProblem problem = Problem(Kind::OtherFormat);
        problem.format = name.toUpper();
        return { {}, problem };
    }

    // libjpeg-turbo decodes, judges and bounds a JPEG by itself.
    if (format == Format::Jpeg) {
        QSize wanted;
        if (decodeSize) {
            QBuffer header;
            header.setData(data);
            header.open(QIODevice::ReadOnly);
            wanted = decodeSize(QImageReader(&header, "jpeg").size());
        }
        DecodedJpeg jpeg = DecodeJpeg(data, wanted);
        if (!jpeg.problem.IsNone())
            return { {}, jpeg.problem };
        return { Normalised(jpeg.image), {} };
    }

    buffer.seek(0);
    QImageReader reader(&buffer, name);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // the panel shows the dots as stored

    // Each format is checked from its header first: the size, before anything is allocated for
    // the dots or any data inflated (the decoder reads it for a PNG; a GIF's screen grows to
    // hold its first frame), then the data the decoder would let through cut short.
    const auto sizeProblem = [](QSize size) {
        if (!size.isValid() || size.isEmpty())
            return Damaged(Damage::NoValidSize);
        return PictureCheck::CheckSize(size);
    };
    PictureCheck::BmpHeader bmp;
    PictureCheck::BmpPixels bmpPixels;
    PictureProblem problem;
    switch (format) {
    case Format::Bmp:
        bmp = PictureCheck::ReadBmpHeader(data);
        problem = bmp.problem;
        if (problem.IsNone())
            problem = sizeProblem(bmp.size);
        if (problem.IsNone()) {
            bmpPixels = PictureCheck::CheckBmpPixels(data, bmp);
            problem = bmpPixels.problem;
        }
        break;
    case Format::Gif: {
        const PictureCheck::GifLayout gif = PictureCheck::CheckGif(data);
        problem = sizeProblem(gif.size);
        if (problem.IsNone())
            problem = gif.problem;
        break;
    }
    case Format::Png:
        problem = sizeProblem(reader.size());
        if (problem.IsNone())
            problem = PictureCheck::CheckPngImageData(data);
        break;
    case Format::Jpeg:
        break; // decoded and judged above
    }
    if (!problem.IsNone())
        return { {}, problem };

    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return { {}, Damaged(Damage::Undecodable) };
    if (!PictureCheck::CheckSize(decoded.size()).IsNone()
        || (format == Format::Bmp && decoded.size() != bmp.size))
        return { {}, Damaged(Damage::SizeMismatch) };

    if (!bmpPixels.painted.empty())
        return { WithSkippedDotsClear(decoded, bmpPixels.painted), {} };
    return { Normalised(decoded), {} };
}

} // namespace

PictureFile PictureFile::FromPath(const QString &path)
{
    return { QFileInfo(path).fileName(), QDir::toNativeSeparators(path), QFile::encodeName(path) };
}

LoadedPicture LoadPictureData(const QByteArray &data, const QString &shownPath,
                              const DecodeSize &decodeSize)
{
    // The limit is process-wide; loads are the only place the program decodes user files.
    // Set once, so loads on several threads do not race on it.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
        return true;
    }();
    Q_UNUSED(limited);

    LoadedPicture picture = Decode(data, decodeSize);
    if (!picture.Ok())
        return Refused(picture.problem, shownPath);
    return picture;
}

PictureProblem ReadPictureFile(const PictureFile &file, QByteArray &data)
{
    PictureProblem problem = ReadWhole(file, data);
    if (!problem.IsNone())
        problem.file = file.shownPath;
    return problem;
}

LoadedPicture LoadPicture(const PictureFile &file, const DecodeSize &decodeSize)
{
    QByteArray data;
    if (PictureProblem problem = ReadPictureFile(file, data); !problem.IsNone())
        return { QImage(), std::move(problem) };
    return LoadPictureData(data, file.shownPath, decodeSize);
}

LoadedPicture LoadPicture(const QString &path, const DecodeSize &decodeSize)
{
    return LoadPicture(PictureFile::FromPath(path), decodeSize);
}
