// libFuzzer target: the picture loader on bytes in memory, every check and decoder behind it,
// and an animation's later frames as PictureFrames composes them. Besides crashes and the
// sanitizers' findings, it stops on a picture that breaks the loader's promises (null, or
// larger than the limits) and on a later frame of another size than the first.

#include "pictures/pictureframes.h"
#include "pictures/pictureloader.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Enough frames to reach every disposal and every way of joining images; a long animation
// only repeats them.
constexpr int kFramesLooked = 64;

[[noreturn]] void Broken(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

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
        Broken("a refusal with a picture, or without the name");
    }

    PictureFrames frames(bytes, QStringLiteral("fuzz"));
    QSize first;
    for (int i = 0; i < kFramesLooked; ++i) {
        const PictureFrames::Frame frame = frames.Next();
        if (frame.End())
            break;
        if (!frame.picture.Ok()) {
            if (frame.picture.problem.file != QStringLiteral("fuzz"))
                Broken("a refused frame without the name");
            break;
        }
        if (i == 0)
            first = frame.picture.image.size();
        else if (frame.picture.image.size() != first)
            Broken("a later frame of another size than the first");
        if (i == 0 && (frame.picture.image.size() != picture.image.size() || !picture.Ok()))
            Broken("a first frame that is not the picture loaded");
    }
    return 0;
}
