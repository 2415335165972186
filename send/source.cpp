/*
 * Builds the descriptions of what a frame shows and answers what a draw or a watch needs to know
 * of them. Each factory starts from a default Source and sets the kind with its fields; no file is
 * opened or checked here, so a bad path shows only when the source is drawn.
 */
#include "source.h"

#include <QFile>

Source Source::Picture(const PictureFile &file, int frameNumber)
{
    Source source;
    source.kind = SourceKind::PictureFile;
    source.file = file;
    source.frameNumber = frameNumber;
    return source;
}

Source Source::PictureData(const QByteArray &bytes, const QString &origin)
{
    Source source;
    source.kind = SourceKind::PictureBytes;
    source.bytes = bytes;
    source.origin = origin;
    return source;
}

Source Source::Text(const QString &text, const Content::TextStyle &style)
{
    Source source;
    source.kind = SourceKind::Text;
    source.text = text;
    source.style = style;
    return source;
}

Source Source::TextFile(const QString &path, const Content::TextStyle &style)
{
    // Only the path is kept and text stays empty, so a redraw can pick up the file's new content.
    Source source;
    source.kind = SourceKind::TextFile;
    source.path = path;
    source.style = style;
    return source;
}

Source Source::Pattern(Content::Pattern pattern)
{
    Source source;
    source.kind = SourceKind::Pattern;
    source.pattern = pattern;
    return source;
}

bool Source::IsPicture() const
{
    return kind == SourceKind::PictureFile || kind == SourceKind::PictureBytes;
}

QStringList Source::FollowedPaths() const
{
    // The picture's path is held in the system's file name encoding, while a watch takes a
    // QString.
    if (kind == SourceKind::PictureFile)
        return { QFile::decodeName(file.nativePath) };
    // A layout with both paths gives two entries, its own file first; pasted bytes, a pattern or a
    // QR text give an empty list.
    QStringList paths;
    if (!path.isEmpty())
        paths << path;
    if (!valuesPath.isEmpty())
        paths << valuesPath;
    return paths;
}

Source Source::Qr(const QString &text)
{
    Source source;
    source.kind = SourceKind::Qr;
    source.text = text;
    return source;
}

Source Source::Layout(const QString &path, const QString &valuesPath,
                      const QList<Content::Setting> &settings)
{
    Source source;
    source.kind = SourceKind::Layout;
    source.path = path;
    source.valuesPath = valuesPath;
    source.settings = settings;
    return source;
}

QSize SourceFrame::Upright() const
{
    return Content::UprightSize(area, choice.rotation);
}

QSize SourceFrame::DecodeSize(QSize pictureSize) const
{
    return Convert::DecodeSizeFor(pictureSize, choice, area);
}

SourceProblem TextFileProblem(const QString &path, const Content::TextFileRead &read)
{
    // The kind is set whatever read holds, so IsNone() is false even for a read without a problem:
    // call this only after a failed one.
    SourceProblem problem;
    problem.kind = SourceProblem::Kind::TextFile;
    problem.textFile = read.problem;
    problem.path = path;
    problem.detail = read.detail;
    return problem;
}
