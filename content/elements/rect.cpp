// {"type": "rect", "x", "y", "w", "h", "fill": true | false}: a one-dot outline, or filled.
#include "element.h"

namespace Content::Elements {

namespace Rect {

struct Fields
{
    QRect box;
    bool fill = false;
};

constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x")),
    Dots(QLatin1StringView("y")),
    Extent(QLatin1StringView("w")),
    Extent(QLatin1StringView("h")),
    { QLatin1StringView("fill"), Takes::Flag },
};

// Both keys are read before the box is tested, so the reader meets "fill" even when the box is
// unusable. A missing "fill" means an outline.
std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QRect> box = reader.Box();
    const bool fill = reader.Flag(QLatin1StringView("fill")).value_or(false);
    if (!box)
        return std::nullopt;
    return Fields { *box, fill };
}

void Draw(const Fields &fields, Canvas &canvas)
{
    const QRect &box = fields.box;
    if (fields.fill) {
        canvas.Fill(box, true);
        return;
    }
    // Four strips one dot thick, all inside the box, because QRect's right() is left + width - 1
    // and bottom() is top + height - 1. A box at 10, 20 of 5 by 3 dots gets rows 20 and 22 and
    // columns 10 and 14. Corners are painted twice, harmlessly.
    canvas.Fill(QRect(box.left(), box.top(), box.width(), 1), true);
    canvas.Fill(QRect(box.left(), box.bottom(), box.width(), 1), true);
    canvas.Fill(QRect(box.left(), box.top(), 1, box.height()), true);
    canvas.Fill(QRect(box.right(), box.top(), 1, box.height()), true);
}

} // namespace Rect

extern const ElementKind kRectElement;
const ElementKind kRectElement = { QLatin1StringView("rect"), Rect::kKeys,
                                   ReadThenDraw<Rect::Fields, Rect::Read, Rect::Draw> };

} // namespace Content::Elements
