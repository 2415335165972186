#pragma once
#include "element.h"

#include "content/textframe.h"

// Text in a box, as the text and clock elements draw it: the keys they share (font, size,
// align, bold) and the one place a layout's text is drawn.
namespace Content::Elements::TextBox {

struct Look
{
    QString family; // installed; empty: the default
    QString fontStyle; // one of the family's styles; empty: regular (or bold as asked)
    int size = 0; // the font's size in dots; 0: the largest at which the text fits the box
    Align align = Align::Left;
    bool bold = false;
};

bool IsAlign(QStringView text);

inline constexpr Key kFont { QLatin1StringView("font") };
inline constexpr Key kSize { QLatin1StringView("size"), Takes::Size, false, kMinTextSize,
                             kMaxTextSize };
inline constexpr Key kAlign { QLatin1StringView("align"),
                              Takes::Word,
                              false,
                              -kNoLimit,
                              kNoLimit,
                              IsAlign,
                              QLatin1StringView("left|centre|right") };
inline constexpr Key kBold { QLatin1StringView("bold"), Takes::Flag };

std::optional<Look> ReadLook(ElementReader &reader);

// Draws the text's ink into the box. Text that shows nothing at all in the box is a problem
// named after `key`; words or lines cut at its edges a warning.
void Draw(const QString &text, const QRect &box, const Look &look, QLatin1StringView key,
          Canvas &canvas);

} // namespace Content::Elements::TextBox
