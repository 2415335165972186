#pragma once
#include "engine/framesize.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Text drawn into a frame: black on white, without grey edges, in a font that has Chinese too.
// Needs a QGuiApplication (the fonts are the system's, found through Qt).
namespace Content {

enum class Align { Left, Centre, Right };

// left, centre (or center), right; nullopt on anything else.
std::optional<Align> ParseAlign(QStringView text);

inline constexpr int kMinTextSize = 4; // dots
inline constexpr int kMaxTextSize = FrameSize::kMaxHeight; // no taller than the tallest frame

struct TextStyle
{
    Align align = Align::Centre;
    int size = 0; // the font's size in dots; 0: the largest at which the text fits
    QString family; // empty: DefaultFamily()
};

struct TextFrame
{
    QImage image; // Format_RGB32, each dot pure black or pure white
    int size = 0; // the font size used, in dots
    QStringList cutWords; // words wider than the frame, cut at its edge
    int cutLines = 0; // lines that did not fit below the others, left out
};

// The CJK font of the set-up (AR PL UMing) when installed, else the system's usual font.
QString DefaultFamily();

// The installed family of that name, in any case; nullopt when there is none.
std::optional<QString> InstalledFamily(const QString &name);

// Two-character escapes as a shell passes them: "\n" starts a new line, "\\" is a backslash.
QString Unescaped(const QString &text);

// The text in a frame of `size` dots. A line break in the text starts a new line; a line too
// long for the frame is wrapped where lines may break (at spaces; between Chinese characters),
// and a word that does not fit even alone on a line is cut at the frame's edge. Each line is
// aligned as asked, the block of lines centred from top to bottom (from the top when it is
// too tall, the lines that do not fit left out).
TextFrame DrawText(const QString &text, QSize size, const TextStyle &style);

} // namespace Content
