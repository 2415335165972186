#pragma once
#include "textfonts.h"

#include "engine/framesize.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Text drawn into a frame: black on white, without grey edges, in faces that have Chinese too.
// Needs a QGuiApplication (the fonts are the system's, found through Qt).
namespace Content {

enum class Align { Left, Centre, Right };

// left, centre (or center), right; nullopt on anything else.
std::optional<Align> ParseAlign(QStringView text);

inline constexpr int kMinTextSize = 4; // dots
inline constexpr int kMaxTextSize = FrameSize::kMaxHeight; // no taller than the tallest frame

// Dots kept clear along each edge of the frame, at most.
inline constexpr int kMaxTextMargin = FrameSize::kMaxHeight / 2;

struct TextStyle
{
    Align align = Align::Centre;
    int size = 0; // the font's size in dots; 0: the largest at which the text fits
    QString family {}; // empty: DefaultFamilies(), by size
    QString fontStyle {}; // one of the family's styles ("Bold", "Oblique"); empty: regular
    bool bold = false; // the family's bold face; a face without one is emboldened as dots
    int margin = 0; // dots kept clear along each edge of the frame
};

// Why a text gives no frame, as facts; the words are made where they are shown.
struct TextProblem
{
    enum class Kind {
        None,
        TooLarge, // at the size asked no line shows at all; fittingSize: the largest that fits
        NoRoom, // the margin leaves no room in the frame: frame, margin
        NoInk, // the text has no letter that shows
    };
    Kind kind = Kind::None;
    int size = 0; // the size asked, in dots
    int fittingSize = 0; // TooLarge: the largest size at which the whole text fits; 0: none
    QSize frame; // NoRoom: the frame's size
    int margin = 0; // NoRoom: the margin asked

    bool IsNone() const { return kind == Kind::None; }
};

struct TextFrame
{
    QImage image; // Format_RGB32, each dot pure black or pure white; white with a problem
    int size = 0; // the font size used, in dots
    QStringList cutWords; // words wider than the frame, cut at its edge
    int cutLines = 0; // lines that did not fit below the others, left out
    TextProblem problem; // when not None, the image shows nothing of the text
};

// Two-character escapes as a shell passes them: "\n" starts a new line, "\\" is a backslash.
QString Unescaped(const QString &text);

// The text in a frame of `size` dots, `style.margin` dots from each edge. A line break in the text
// starts a new line; a line too long for the frame is wrapped where lines may break (at spaces;
// between Chinese characters), and a word that does not fit even alone on a line is cut at the
// frame's edge. Each line is aligned as asked, the block of lines centred from top to bottom (from
// the top when it is too tall, the lines that do not fit left out). A text none of which would show
// at the size asked is a problem, not a blank frame.
TextFrame DrawText(const QString &text, QSize size, const TextStyle &style);

} // namespace Content
