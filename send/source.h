#pragma once
#include "content/layout.h"
#include "content/pattern.h"
#include "content/qrcode.h"
#include "content/textfile.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "pictures/picturefile.h"
#include "pictures/pictureproblem.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What a frame shows, kept in the form it is drawn from, so that a new frame size, conversion
// or a change of its file draws it anew. The kinds are the rows of SourceKinds().
enum class SourceKind {
    None,
    PictureFile, // file
    PictureBytes, // bytes, named by origin (pasted, dropped, standard input)
    Text, // text, style
    TextFile, // path, style
    Pattern, // pattern
    Qr, // text
    Layout, // path (or bytes: the layout's JSON itself), valuesPath, values, settings
};

struct Source
{
    SourceKind kind = SourceKind::None;
    PictureFile file;
    QByteArray bytes;
    QString origin;
    QString text;
    QString path;
    Content::TextStyle style;
    Content::Pattern pattern = Content::Pattern::Checker;
    int frameNumber = 1; // of an animated picture file
    // A layout: values from a file, values given (merged, as a service takes them), and
    // --set's settings over both.
    QString valuesPath;
    Content::LayoutValues values;
    QList<Content::Setting> settings;

    static Source Picture(const PictureFile &file, int frameNumber = 1);
    static Source PictureData(const QByteArray &bytes, const QString &origin);
    static Source Text(const QString &text, const Content::TextStyle &style = {});
    static Source TextFile(const QString &path, const Content::TextStyle &style = {});
    static Source Pattern(Content::Pattern pattern);
    static Source Qr(const QString &text);
    static Source Layout(const QString &path, const QString &valuesPath = {},
                         const QList<Content::Setting> &settings = {});

    // Whether this is a picture: converted, toned and placed rather than drawn for the frame.
    bool IsPicture() const;
    // The files it is drawn from (none for none): what a watch follows first.
    QStringList FollowedPaths() const;
};

// Why a source gives no frame now, as facts; the words are made where they are shown.
struct SourceProblem
{
    enum class Kind { None, Picture, TextFile, Text, Qr, Layout, Values };
    Kind kind = Kind::None;
    PictureProblem picture;
    Content::TextProblem text;
    Content::QrProblem qr;
    QList<Content::LayoutProblem> layout; // every one found
    Content::ValuesProblem values;
    Content::TextFileRead::Problem textFile = Content::TextFileRead::Problem::None;
    QString path; // the file concerned, as given
    QString detail; // the system's reason, where there is one
    bool IsNone() const { return kind == Kind::None; }
};
SourceProblem TextFileProblem(const QString &path, const Content::TextFileRead &read);

// The frame's facts a source is drawn for: where it is placed and how a picture is converted.
struct SourceFrame
{
    QSize area; // the part of the frame the source panel holds
    Convert::Choice choice;
    Convert::Tone tone;

    // The size a drawn source (text, pattern) is drawn at, before it is turned as mounted.
    QSize Upright() const;
    // How large a picture need be decoded for the conversion and the frame.
    QSize DecodeSize(QSize pictureSize) const;
};

// A source drawn: the dots it sends, or why it gives none, and what a front end says of it.
struct DrawnSource
{
    QImage placed; // Format_RGB32, null when problem says why
    SourceProblem problem;
    // A picture before its tone: a new tone is applied without reading it again.
    std::shared_ptr<const Convert::Prepared> prepared;
    // A picture: what it shows of itself, placed as it is.
    std::optional<Convert::Findings> findings;
    // A text: the size it was drawn at, words cut at the frame's edge, lines left out.
    int textSize = 0;
    QStringList cutWords;
    int cutLines = 0;
    // A layout: what was drawn all the same (text cut at a box's edge).
    QList<Content::LayoutProblem> warnings;
    // The files it was drawn from: a watch follows each.
    QStringList files;
    // A frame that changes with time is due again then.
    std::optional<QDateTime> redrawAt;
    // Drawn again because a followed file changed: a problem may be a writer still busy.
    bool reload = false;

    bool Ok() const { return problem.IsNone(); }
};
Q_DECLARE_METATYPE(SourceProblem)
Q_DECLARE_METATYPE(DrawnSource)
