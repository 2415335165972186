#include "pictureloader.h"

#include "bmpbitfields.h"
#include "jpegdecode.h"
#include "picturecheck.h"
#include "pictureformat.h"
#include "regularfile.h"
#include "svgdecode.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

enum class Format { Bmp, Gif, Jpeg, Png, Webp, Svg };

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

// A composed GIF frame as a picture: Format_RGB32 when every dot is opaque.
QImage WithoutAlphaIfOpaque(const QImage &composed)
{
    const int width = composed.width();
    for (int y = 0; y < composed.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(composed.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (qAlpha(row[x]) != 255)
                return composed;
        }
    }
    return composed.convertToFormat(QImage::Format_RGB32);
}

// A 16-bit RGB PNG's transparent colour, applied to the dots as decoded without it: exact,
// at the 16 bits the colour is given in.
QImage WithKeyClear(const QImage &decoded, const quint16 (&key)[3])
{
    QImage image = decoded.convertToFormat(QImage::Format_RGBA64);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgba64 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x].red() == key[0] && row[x].green() == key[1] && row[x].blue() == key[2])
                row[x] = QRgba64::fromRgba64(0, 0, 0, 0);
        }
    }
    return image;
}

// The decoder writes into a picture made here, so that any dot it leaves unwritten is a
// defined one (transparent, or white where the format has no alpha) and never whatever the
// memory held. Qt's decoders fill a picture of the right size and format in place.
QImage Blank(QSize size, QImage::Format format)
{
    if (format == QImage::Format_Invalid || size.isEmpty())
        return {};
    QImage image(size, format);
    if (image.isNull())
        return image;
    const bool clear = image.hasAlphaChannel() || image.format() == QImage::Format_Indexed8
        || image.depth() == 1;
    std::memset(image.bits(), clear ? 0 : 0xff, std::size_t(image.sizeInBytes()));
    return image;
}

FirstFrame Decode(const QByteArray &data, const DecodeSize &decodeSize)
{
    const auto refused = [](PictureProblem problem) {
        FirstFrame out;
        out.picture.problem = std::move(problem);
        return out;
    };
    const auto loaded = [](QImage image) {
        FirstFrame out;
        out.picture.image = std::move(image);
        return out;
    };
    if (data.isEmpty())
        return refused(Problem(Kind::Empty));

    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray name = PictureFormat(&buffer);
    if (name.isEmpty())
        return refused(Problem(Kind::NotAPicture));
    Format format;
    if (name == "bmp") {
        format = Format::Bmp;
    } else if (name == "gif") {
        format = Format::Gif;
    } else if (name == "jpeg") {
        format = Format::Jpeg;
    } else if (name == "png") {
        format = Format::Png;
    } else if (name == "webp") {
        format = Format::Webp; // Qt's plugin: checked here from its header as PNG is
    } else if (name == "svg") {
        format = Format::Svg;
    } else {
        PictureProblem problem = Problem(Kind::OtherFormat);
        problem.format = name.toUpper();
        return refused(problem);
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
            return refused(jpeg.problem);
        return loaded(Normalised(jpeg.image));
    }

    // Qt SVG draws it, at the size asked for, from the document without outside references.
    if (format == Format::Svg) {
        DecodedSvg svg = DecodeSvg(data, decodeSize);
        if (!svg.problem.IsNone())
            return refused(svg.problem);
        return loaded(Normalised(svg.image));
    }

    // Each format is checked from its header first: the size, before anything is allocated for
    // the dots or any data inflated (the decoder reads it for a PNG; a GIF's screen grows to
    // hold its first frame), then the data the decoder would let through cut short.
    const auto sizeProblem = [](QSize size) {
        if (!size.isValid() || size.isEmpty())
            return Damaged(Damage::NoValidSize);
        return PictureCheck::CheckSize(size);
    };

    // GIF frames are composed here, as browsers show them, within each frame's own dots.
    if (format == Format::Gif) {
        const PictureCheck::GifLayout gif = PictureCheck::CheckGif(data);
        PictureProblem problem = sizeProblem(gif.size);
        if (problem.IsNone())
            problem = gif.problem;
        if (!problem.IsNone())
            return refused(problem);
        FirstFrame out;
        out.gif = std::make_unique<GifFrames>(data, gif.size);
        GifFrames::Frame first = out.gif->Next();
        if (!first.problem.IsNone())
            return refused(first.problem);
        out.picture.image = WithoutAlphaIfOpaque(first.image);
        out.delayMs = first.delayMs;
        return out;
    }

    // A PNG reaches the decoder as the chunks that make its dots, each within the file.
    PictureCheck::PngChunks png;
    if (format == Format::Png) {
        png = PictureCheck::ReadPngChunks(data);
        if (!png.problem.IsNone())
            return refused(png.problem);
        buffer.close();
        buffer.setData(png.forDecoder);
        buffer.open(QIODevice::ReadOnly);
    }
    buffer.seek(0);
    QImageReader reader(&buffer, name);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // the panel shows the dots as stored

    PictureCheck::BmpHeader bmp;
    PictureCheck::BmpPixels bmpPixels;
    PictureProblem problem;
    if (format == Format::Bmp) {
        bmp = PictureCheck::ReadBmpHeader(data);
        problem = bmp.problem;
        if (problem.IsNone())
            problem = sizeProblem(bmp.size);
        if (problem.IsNone()) {
            bmpPixels = PictureCheck::CheckBmpPixels(data, bmp);
            problem = bmpPixels.problem;
        }
    } else {
        problem = sizeProblem(reader.size());
        if (problem.IsNone() && format == Format::Png)
            problem = PictureCheck::CheckPngImageData(png.forDecoder);
    }
    if (!problem.IsNone())
        return refused(problem);

    // Masked channels of any depth are read here; Qt scales a channel of fewer or more than
    // 8 bits wrongly.
    if (format == Format::Bmp && bmp.BitFields())
        return loaded(DecodeBmpBitFields(data, bmp));

    const QSize size = format == Format::Bmp ? bmp.size : reader.size();
    QImage decoded = Blank(size, reader.imageFormat());
    if (!reader.read(&decoded) || decoded.isNull())
        return refused(Damaged(Damage::Undecodable));
    if (!PictureCheck::CheckSize(decoded.size()).IsNone()
        || (format == Format::Bmp && decoded.size() != bmp.size))
        return refused(Damaged(Damage::SizeMismatch));

    if (!bmpPixels.painted.empty())
        return loaded(WithSkippedDotsClear(decoded, bmpPixels.painted));
    if (png.keyed)
        return loaded(Normalised(WithKeyClear(decoded, png.keyRgb)));
    return loaded(Normalised(decoded));
}

} // namespace

PictureFile PictureFile::FromPath(const QString &path)
{
    return { QFileInfo(path).fileName(), QDir::toNativeSeparators(path), QFile::encodeName(path) };
}

FirstFrame LoadFirstFrame(const QByteArray &data, const QString &shownPath,
                          const DecodeSize &decodeSize)
{
    // The limit is process-wide; loads are the only place the program decodes user files.
    // Set once, so loads on several threads do not race on it.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMb);
        return true;
    }();
    Q_UNUSED(limited);

    FirstFrame first = Decode(data, decodeSize);
    if (!first.picture.Ok())
        first.picture.problem.file = shownPath;
    return first;
}

LoadedPicture LoadPictureData(const QByteArray &data, const QString &shownPath,
                              const DecodeSize &decodeSize)
{
    return LoadFirstFrame(data, shownPath, decodeSize).picture;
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
