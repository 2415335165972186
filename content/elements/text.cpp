// {"type": "text", "x", "y", "w", "h", "text", "font", "size": dots | "fit", "align", "bold"}
#include "textbox.h"

namespace Content::Elements {

namespace Text {

struct Fields
{
    QRect box;
    QString text;
    TextBox::Look look;
};

// The last four keys are textbox.h's own objects, and ReadLook finds its values by those same
// names, so a renamed key changes in both places at once.
constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x")),
    Dots(QLatin1StringView("y")),
    Extent(QLatin1StringView("w")),
    Extent(QLatin1StringView("h")),
    { QLatin1StringView("text"), Takes::Text, true },
    TextBox::kFont,
    TextBox::kSize,
    TextBox::kAlign,
    TextBox::kBold,
};

std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QRect> box = reader.Box();
    const std::optional<QString> text = reader.Text(QLatin1StringView("text"));
    const std::optional<TextBox::Look> look = TextBox::ReadLook(reader);
    // All three are read before this test, so one failure does not hide another. A text that is
    // present but empty still passes here; TextBox::Draw then leaves the box alone.
    if (!box || !text || !look)
        return std::nullopt;
    return Fields { *box, *text, *look };
}

void Draw(const Fields &fields, Canvas &canvas)
{
    TextBox::Draw(fields.text, fields.box, fields.look, QLatin1StringView("text"), canvas);
}

} // namespace Text

extern const ElementKind kTextElement;
const ElementKind kTextElement = { QLatin1StringView("text"), Text::kKeys,
                                   ReadThenDraw<Text::Fields, Text::Read, Text::Draw> };

} // namespace Content::Elements
