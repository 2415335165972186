#pragma once
#include "gifframes.h"
#include "picturefile.h"
#include "pictureproblem.h"

#include <QImage>
#include <QMetaType>

#include <functional>
#include <memory>

// A picture as decoded: the first frame of an animation, unscaled, with its alpha channel.
// Dots a run-length BMP skips, and dots of a GIF's screen that no image paints, are
// transparent. Placing it over the panel's background is the panel's business.
struct LoadedPicture
{
    QImage image; // Format_ARGB32 when the picture has alpha, else Format_RGB32; null when refused
    PictureProblem problem; // why it was refused, naming the file; None when loaded
    bool Ok() const { return problem.IsNone(); }
};
Q_DECLARE_METATYPE(LoadedPicture)

// Decides by content (BMP, GIF, JPEG, PNG, WebP or SVG only), refuses empty, corrupt, truncated,
// oversized, unreadable or vanished files, and files that would take long to decode (a JPEG
// of too many scans, PNG image data that inflates past the picture, GIF images of too many
// dots), before decoding them. A PNG's decoder sees only the chunks that make its dots.
// Safe to call on any thread.
// decodeSize, when given, is asked with the picture's own size what size is enough: a JPEG is
// then decoded scaled down towards it (never below it), and an SVG drawn at that size; other
// formats decode whole. An animated WebP gives its first frame; an SVG is drawn with nothing
// outside the file (see DecodeSvg()).
using DecodeSize = std::function<QSize(QSize pictureSize)>;
LoadedPicture LoadPicture(const PictureFile &file, const DecodeSize &decodeSize = {});
LoadedPicture LoadPicture(const QString &path, const DecodeSize &decodeSize = {});

// The file's bytes as LoadPicture() reads them, with the same refusals (gone, not a file,
// unreadable, too large) before anything is decoded.
PictureProblem ReadPictureFile(const PictureFile &file, QByteArray &data);

// The same for bytes already in memory; shownPath names them in a problem.
LoadedPicture LoadPictureData(const QByteArray &data, const QString &shownPath,
                              const DecodeSize &decodeSize = {});

// LoadPictureData() for a caller that goes on to an animated GIF's later frames: the reader
// that composed the first is handed over, to compose the next from where it stands.
struct FirstFrame
{
    LoadedPicture picture;
    std::unique_ptr<GifFrames> gif; // for a GIF only
    int delayMs = 0; // how long a GIF shows its first frame, as it gives it
};
FirstFrame LoadFirstFrame(const QByteArray &data, const QString &shownPath,
                          const DecodeSize &decodeSize = {});
