// libFuzzer target: the picture loader on bytes in memory, every check and decoder behind it.
// Besides crashes and the sanitizers' findings, it stops on a loaded picture that breaks the
// loader's promises (null, or larger than the limits).

#include "pictures/pictureloader.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The image format plugins (GIF, JPEG) are found through the application object.
    static QCoreApplication app(*argc, *argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const LoadedPicture picture = LoadPictureData(bytes, QStringLiteral("fuzz"));
    if (picture.Ok()) {
        const QSize dots = picture.image.size();
        if (picture.image.isNull() || dots.width() > kMaxPictureSide
            || dots.height() > kMaxPictureSide
            || qint64(dots.width()) * dots.height() > kMaxPictureDots) {
            std::fprintf(stderr, "loaded a picture it should have refused: %d x %d\n", dots.width(),
                         dots.height());
            std::abort();
        }
    } else if (!picture.image.isNull() || picture.problem.file != QStringLiteral("fuzz")) {
        std::fprintf(stderr, "a refusal with a picture, or without the name\n");
        std::abort();
    }
    return 0;
}
