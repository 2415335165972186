/*
 * Turns a picture file, picture bytes or a decoded image into a placed frame. The loaders get a
 * callback from Decoding() that picks the decode size; Placed() then passes a failure on or hands
 * the image to DrawDecoded(), where all three ways meet.
 */
#include "picturesource.h"

#include "pictures/pictureframes.h"
#include "pictures/pictureloader.h"

#include <QFile>

namespace {

DrawnSource Placed(const LoadedPicture &picture, const SourceFrame &frame)
{
    if (!picture.Ok()) {
        DrawnSource drawn;
        drawn.problem.kind = SourceProblem::Kind::Picture;
        drawn.problem.picture = picture.problem;
        return drawn;
    }
    return DrawDecoded(picture.image, frame);
}

DecodeSize Decoding(const SourceFrame &frame)
{
    // The frame is captured by value, so the callback does not depend on the caller's reference
    // staying alive.
    return [frame](QSize size) { return frame.DecodeSize(size); };
}

} // namespace

DrawnSource DrawDecoded(const QImage &decoded, const SourceFrame &frame)
{
    DrawnSource drawn;
    // The tone enters only at Finish(), so the prepared picture kept here does not depend on it.
    drawn.prepared = std::make_shared<const Convert::Prepared>(
        Convert::Prepare(decoded, frame.choice, frame.area));
    drawn.placed = Convert::Finish(*drawn.prepared, frame.tone);
    drawn.findings = Convert::Assess(drawn.placed, decoded.size(), frame.choice, frame.area);
    return drawn;
}

// Frame `number` (from 1) of an animation; a file that has fewer is damaged for this source.
static LoadedPicture FrameOfFile(const PictureFile &file, int number, const DecodeSize &decodeSize)
{
    QByteArray data;
    if (PictureProblem problem = ReadPictureFile(file, data); !problem.IsNone())
        return { {}, problem };
    PictureFrames frames(data, file.shownPath, decodeSize);
    for (int at = 1;; ++at) {
        PictureFrames::Frame next = frames.Next();
        // For frame 3, Next() runs three times and two pictures are dropped. The number is tested
        // before End(), so the wanted frame is returned even if it carries the end mark.
        if (!next.picture.Ok() || at == number)
            return next.picture;
        if (next.End()) {
            PictureProblem problem;
            problem.kind = PictureProblem::Kind::Damaged;
            problem.file = file.shownPath;
            return { {}, problem };
        }
    }
}

DrawnSource DrawPictureFile(const Source &source, const SourceFrame &frame)
{
    const LoadedPicture picture = source.frameNumber <= 1
        ? LoadPicture(source.file, Decoding(frame))
        : FrameOfFile(source.file, source.frameNumber, Decoding(frame));
    DrawnSource drawn = Placed(picture, frame);
    // Added for a failed picture too, since Placed() fills in no files.
    drawn.files << QFile::decodeName(source.file.nativePath);
    return drawn;
}

DrawnSource DrawPictureBytes(const Source &source, const SourceFrame &frame)
{
    return Placed(LoadPictureData(source.bytes, source.origin, Decoding(frame)), frame);
}
