/*
 * Reads the font settings that elements with text share, and draws a string with them into a box.
 * The work falls into two stages: ReadLook runs while a layout is being read, so an unknown font
 * is reported before anything is drawn, and Draw runs later with the finished Look. Draw renders
 * into an image of the box's size and then inks that onto the canvas, reporting a problem if
 * nothing shows and a warning if only part does.
 */
#include "textbox.h"

#include "content/textfonts.h"

namespace Content::Elements::TextBox {

namespace {

// The mask drops the alpha byte, so 0xff000000 counts as ink and 0xff010101 does not. Rows are
// read as QRgb, so the image must have 32 bits a dot.
bool HasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xffffff) == 0)
                return true;
    }
    return false;
}

TextStyle StyleFor(const Look &look)
{
    TextStyle style;
    style.align = look.align;
    style.size = look.size;
    style.family = look.family;
    style.fontStyle = look.fontStyle;
    style.bold = look.bold;
    return style;
}

} // namespace

bool IsAlign(QStringView text)
{
    return ParseAlign(text).has_value();
}

std::optional<Look> ReadLook(ElementReader &reader)
{
    Look look;
    // An empty font name counts as none given: family and style stay empty, which selects the
    // default.
    if (const std::optional<QString> font = reader.Text(kFont.name); font && !font->isEmpty()) {
        const std::optional<FontFace> face = InstalledFont(*font);
        if (!face) {
            LayoutProblem problem;
            problem.kind = LayoutProblem::Kind::UnknownFont;
            problem.key = kFont.name;
            problem.detail = *font;
            reader.Report(problem);
            return std::nullopt;
        }
        look.family = face->family;
        look.fontStyle = face->style;
    }
    look.size = reader.Whole(kSize.name).value_or(0);
    if (const std::optional<QString> align = reader.Text(kAlign.name))
        look.align = ParseAlign(*align).value_or(Align::Left);
    look.bold = reader.Flag(kBold.name).value_or(false);
    return look;
}

void Draw(const QString &text, const QRect &box, const Look &look, QLatin1StringView key,
          Canvas &canvas)
{
    // This has to come before the ink test below, which would report a blank text as one that does
    // not fit.
    if (text.trimmed().isEmpty())
        return; // an empty value shows nothing, as a status line with nothing to say should
    const TextFrame drawn = DrawText(text, box.size(), StyleFor(look));
    // Returning here keeps the two outcomes apart: a text without a single black dot is a problem
    // and gets no cut warning as well.
    if (!HasInk(drawn.image)) {
        LayoutProblem problem;
        problem.kind = LayoutProblem::Kind::TextDoesNotFit;
        problem.key = key;
        problem.detail = text;
        problem.count = look.size;
        problem.box = box;
        canvas.Report(problem);
        return;
    }
    canvas.Ink(drawn.image, box.topLeft());
    if (!drawn.cutWords.isEmpty() || drawn.cutLines > 0) {
        LayoutProblem warning;
        warning.kind = LayoutProblem::Kind::TextCut;
        warning.key = key;
        warning.words = drawn.cutWords;
        warning.count = drawn.cutLines;
        canvas.Warn(warning);
    }
}

} // namespace Content::Elements::TextBox
