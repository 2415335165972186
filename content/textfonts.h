#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

// Which faces draw a text frame's letters, and how a face is made crisp on 1-bit dots.
// Needs a QGuiApplication (the fonts are the system's, found through Qt).
namespace Content {

// A family and, optionally, one of its styles ("DejaVu Sans" and "Bold").
struct FontFace
{
    QString family;
    QString style; // empty: the family's regular style, or bold as asked
};

// From kPixelFontFrom up to below kPixelFontBelow dots the default face is one made for
// pixels (the sizes it has), at other sizes a plain sans. Chosen by bench/legibility: see the
// README's "Text and test patterns".
inline constexpr int kPixelFontFrom = 12;
inline constexpr int kPixelFontBelow = 17;

// The default faces for a size, in the order Qt tries them for each letter: the Latin face
// first (its letters and digits win), then the Chinese one. Only installed families; the
// system's usual font when none is.
QStringList DefaultFamilies(int size);

// The installed face a name gives: a family ("dejavu sans", in any case), or a family and one
// of its styles ("DejaVu Sans Bold"). nullopt when there is none.
std::optional<FontFace> InstalledFont(const QString &name);

// The font for `families` (the first one's style `style`) at `size` dots, made to draw only
// black and white dots. A font made of fixed pixel sizes is taken at its largest size not
// above `size` (its smallest when all are larger): a bitmap is never scaled.
QFont CrispFont(const QStringList &families, const QString &style, int size, bool bold);

// Whether the font draws bold letters itself (a bold face, or Qt's own emboldening of an
// outline); a bitmap face without a bold one does not, and is emboldened as dots instead.
bool DrawsBold(const QFont &font);

} // namespace Content
