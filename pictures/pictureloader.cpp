#include "pictureloader.h"

#include "engine/colour.h"
#include "picturecheck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A 25-million-dot picture with 16 bits a channel decodes to 8 bytes a dot: 200 MB.
constexpr int kAllocationLimitMb = 256;

LoadedPicture Refused(const QString &filePath, const QString &reason)
{
    return { QImage(),
             QStringLiteral("Cannot load the picture \"%1\": %2.")
                 .arg(QDir::toNativeSeparators(filePath), reason) };
}

QString Gone()
{
    return QStringLiteral("the file is no longer there (it was moved or deleted after the list "
                          "was read); press RE to read the picture folder again");
}

QString NotAFile()
{
    return QStringLiteral("it is a folder or a special file, not a picture file; pick a picture "
                          "file");
}

QString Unreadable(const QString &why)
{
    return QStringLiteral("the file cannot be read (%1); check that you may read it").arg(why);
}

QString TooManyBytes(qint64 bytes)
{
    return QStringLiteral("the file holds %1 MB, more than the %2 MB a picture may have; make "
                          "it smaller first")
        .arg(bytes / (1024 * 1024))
        .arg(kMaxPictureFileBytes / (1024 * 1024));
}

QString Damaged(const QString &why)
{
    return QStringLiteral("the file is damaged (%1); save it again from the program that made it")
        .arg(why);
}

// Reads the whole file, so that what is checked is exactly what is decoded. Empty when
// read; else why not.
QString ReadWhole(const QString &filePath, QByteArray &data)
{
#ifdef Q_OS_UNIX
    // Opened without waiting: opening a FIFO or a device for reading can block until a
    // writer comes; what is opened is then checked to be a regular file, so a file replaced
    // since the list was read cannot slip past.
    const int fd = ::open(QFile::encodeName(filePath).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Gone();
        return Unreadable(QString::fromStdString(std::generic_category().message(error)));
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return NotAFile();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Unreadable(file.errorString());
    }
#else
    const QFileInfo info(filePath);
    if (!info.exists())
        return Gone();
    if (!info.isFile())
        return NotAFile();
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? Unreadable(file.errorString()) : Gone();
#endif
    // What the file held when opened; a file still growing is read no further, and the
    // checks below see it as cut short.
    const qint64 size = file.size();
    if (size > kMaxPictureFileBytes)
        return TooManyBytes(size);
    data = file.read(size);
    if (file.error() != QFileDevice::NoError)
        return Unreadable(file.errorString());
    return {};
}

QString TooLarge(QSize size)
{
    const qint64 dots = qint64(size.width()) * size.height();
    if (size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide
        && dots <= kMaxPictureDots)
        return {};
    return QStringLiteral("the picture is %1 x %2 dots, larger than the %3 dots a side and %4 "
                          "million dots in all that can be loaded; make it smaller first")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxPictureSide)
        .arg(kMaxPictureDots / 1'000'000);
}

// The picture as the panel draws it: over the panel's background, as an opaque image.
QImage AsDisplayed(const QImage &decoded)
{
    if (!decoded.hasAlphaChannel())
        return decoded.convertToFormat(QImage::Format_RGB32);
    QImage shown(decoded.size(), QImage::Format_RGB32);
    shown.fill(qRgb(RedOf(kPanelBackground), GreenOf(kPanelBackground), BlueOf(kPanelBackground)));
    QPainter painter(&shown);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, decoded);
    painter.end();
    return shown;
}

} // namespace

LoadedPicture LoadPicture(const QString &filePath)
{
    QByteArray data;
    if (const QString problem = ReadWhole(filePath, data); !problem.isEmpty())
        return Refused(filePath, problem);
    if (data.isEmpty())
        return Refused(filePath, QStringLiteral("the file is empty; pick another picture"));

    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return Refused(filePath,
                       QStringLiteral("the file holds no picture (no BMP, GIF, JPEG or PNG data)"));
    if (format != "bmp" && format != "gif" && format != "jpeg" && format != "png")
        return Refused(
            filePath,
            QStringLiteral("it is a picture in %1 format, and only BMP, GIF, JPEG and PNG "
                           "pictures can be loaded; save it in one of those formats")
                .arg(QString::fromLatin1(format.toUpper())));

    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(false); // the panel shows the dots as stored

    // The size comes from the header alone, before anything is allocated for the dots.
    QSize size;
    PictureCheck::BmpHeader bmp;
    PictureCheck::GifLayout gif;
    if (format == "bmp") {
        bmp = PictureCheck::ReadBmpHeader(data);
        if (bmp.unsupported)
            return Refused(filePath,
                           QStringLiteral("%1 that cannot be loaded; save it again as a 24-bit "
                                          "BMP or as PNG")
                               .arg(bmp.problem));
        if (!bmp.problem.isEmpty())
            return Refused(filePath, Damaged(bmp.problem));
        size = bmp.size;
    } else if (format == "gif") {
        gif = PictureCheck::CheckGif(data);
        size = gif.size;
    } else if (format == "png") {
        size = PictureCheck::PngSize(data);
    } else {
        size = reader.size();
    }
    if (!size.isValid() || size.isEmpty())
        return Refused(filePath, Damaged(QStringLiteral("its header gives no valid size")));
    if (const QString problem = TooLarge(size); !problem.isEmpty())
        return Refused(filePath, problem);

    PictureCheck::BmpPixels bmpPixels;
    QString structure;
    if (format == "bmp") {
        bmpPixels = PictureCheck::CheckBmpPixels(data, bmp);
        structure = bmpPixels.problem;
    } else if (format == "gif") {
        structure = gif.problem;
    } else if (format == "jpeg") {
        structure = PictureCheck::CheckJpeg(data);
    } else {
        structure = PictureCheck::CheckPng(data);
    }
    if (!structure.isEmpty())
        return Refused(filePath, Damaged(structure));

    // The limit is process-wide; this is the only place the program decodes user files.
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return Refused(filePath, Damaged(QStringLiteral("its dots cannot be decoded")));
    if (!TooLarge(decoded.size()).isEmpty() || (format == "bmp" && decoded.size() != bmp.size))
        return Refused(filePath, Damaged(QStringLiteral("its header and its dots disagree")));

    // Dots a run-length BMP skips are left undefined by the format and as leftover memory by
    // the decoder; they are shown as transparent, the panel's background, as browsers do.
    if (!bmpPixels.painted.empty()) {
        decoded = decoded.convertToFormat(QImage::Format_ARGB32);
        const int width = decoded.width();
        for (int y = 0; y < decoded.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(decoded.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (!bmpPixels.painted[std::size_t(y) * width + x])
                    row[x] = qRgba(0, 0, 0, 0);
            }
        }
    }

    return { AsDisplayed(decoded), QString() };
}
