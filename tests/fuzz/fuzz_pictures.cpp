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
#include <vector>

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
    std::vector<QImage> whole;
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
        whole.push_back(frame.picture.image);
    }

    // Composed only within a part of the screen (what a caller shows), each later frame is
    // that part of the whole frame.
    if (whole.size() < 2)
        return 0;
    const QRect part(int(size % 7) - 1, int(size % 5) - 1, int(size % 240) + 1,
                     int(size % 128) + 1);
    const QRect kept = part & QRect(QPoint(0, 0), first);
    PictureFrames clipped(bytes, QStringLiteral("fuzz"), {}, [&](QSize) { return part; });
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const PictureFrames::Frame frame = clipped.Next();
        const QImage expected = i == 0 || kept.isEmpty() ? whole[i] : whole[i].copy(kept);
        if (!frame.picture.Ok() || frame.picture.image != expected)
            Broken("a frame composed within a part that is not that part of the whole");
    }
    return 0;
}
