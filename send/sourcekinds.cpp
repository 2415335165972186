/*
 * Draws a source by way of one constant table: DrawSource() finds the row of the source's kind and
 * calls that row's drawer with the source and the frame. Text and patterns are drawn here upright
 * and then passed through Mounted(); the drawers for pictures, QR codes and layouts come from the
 * included headers. Both text kinds end in DrawnText(), which hands back either an image with its
 * measurements or a problem. Nothing is kept between calls.
 */
#include "sourcekinds.h"

#include "layoutsource.h"
#include "picturesource.h"
#include "qrsource.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Drawn upright for the frame, then turned and mirrored as the display is mounted.
QImage Mounted(const QImage &upright, const SourceFrame &frame)
{
    return Content::Mounted(upright, frame.choice.rotation, frame.choice.mirror);
}

DrawnSource DrawnText(const QString &text, const Content::TextStyle &style,
                      const SourceFrame &frame)
{
    const Content::TextFrame drawnText = Content::DrawText(text, frame.Upright(), style);
    DrawnSource drawn;
    if (!drawnText.problem.IsNone()) {
        // Nothing of the text would show: no blank frame goes out for it.
        drawn.problem.kind = SourceProblem::Kind::Text;
        // The text's own problem travels inside the general one, and placed stays as
        // default-constructed, so a caller has to look at the problem before the image.
        drawn.problem.text = drawnText.problem;
        return drawn;
    }
    drawn.placed = Mounted(drawnText.image, frame);
    drawn.textSize = drawnText.size;
    drawn.cutWords = drawnText.cutWords;
    drawn.cutLines = drawnText.cutLines;
    return drawn;
}

DrawnSource DrawTextSource(const Source &source, const SourceFrame &frame)
{
    return DrawnText(source.text, source.style, frame);
}

DrawnSource DrawTextFileSource(const Source &source, const SourceFrame &frame)
{
    const Content::TextFileRead read = Content::ReadTextFile(source.path);
    DrawnSource drawn;
    if (read.Ok())
        drawn = DrawnText(read.text, source.style, frame);
    else
        drawn.problem = TextFileProblem(source.path, read);
    // Added after the drawing, since the assignment from DrawnText() replaces the whole result. A
    // file that could not be read is listed too: the kind is watched, and a later change to the
    // file can then bring a new drawing.
    drawn.files << source.path;
    return drawn;
}

DrawnSource DrawPatternSource(const Source &source, const SourceFrame &frame)
{
    DrawnSource drawn;
    drawn.placed = Mounted(Content::DrawPattern(source.pattern, frame.Upright()), frame);
    return drawn;
}

// Gives SourceKind::None a drawer like the other rows, so DrawSource() can call through the
// pointer without testing it.
DrawnSource DrawNothing(const Source &, const SourceFrame &)
{
    return {};
}

// Rows are found by kind, not by position or name: "picture" stands in two rows, so a name alone
// does not tell a file from pasted bytes. QT_TRANSLATE_NOOP only marks the text for translation;
// the row keeps the untranslated string.
constexpr SourceKindRow kKinds[] = {
    { SourceKind::None, "none", nullptr, nullptr, SourceInput::None, DrawNothing, false, false },
    { SourceKind::PictureFile, "picture", nullptr, nullptr, SourceInput::None, DrawPictureFile,
      true, true },
    { SourceKind::PictureBytes, "picture", nullptr,
      QT_TRANSLATE_NOOP("SourceKinds", "Paste a picture"), SourceInput::None, DrawPictureBytes,
      false, true },
    { SourceKind::Text, "text", "text", QT_TRANSLATE_NOOP("SourceKinds", "Text…"),
      SourceInput::StyledText, DrawTextSource, false, false },
    { SourceKind::TextFile, "text-file", "text-file", nullptr, SourceInput::File,
      DrawTextFileSource, true, false },
    { SourceKind::Pattern, "pattern", "pattern", QT_TRANSLATE_NOOP("SourceKinds", "Test pattern"),
      SourceInput::Pattern, DrawPatternSource, false, false },
    { SourceKind::Qr, "qr", "qr", QT_TRANSLATE_NOOP("SourceKinds", "QR code…"), SourceInput::Text,
      DrawQrSource, false, false },
    { SourceKind::Layout, "layout", "layout", QT_TRANSLATE_NOOP("SourceKinds", "Layout…"),
      SourceInput::File, DrawLayoutSource, true, true },
};

} // namespace

std::span<const SourceKindRow> SourceKinds()
{
    return kKinds;
}

const SourceKindRow &SourceKindOf(SourceKind kind)
{
    // The search result is dereferenced as it is, so a kind passed in must have its row in kKinds;
    // a new SourceKind needs one before it is used.
    return *std::find_if(std::begin(kKinds), std::end(kKinds),
                         [kind](const SourceKindRow &row) { return row.kind == kind; });
}

DrawnSource DrawSource(const Source &source, const SourceFrame &frame)
{
    return SourceKindOf(source.kind).draw(source, frame);
}
