// {"type": "bar", "x", "y", "w", "h", "value", "min" (0), "max" (100)}: a one-dot outline,
// filled from the left as far as the value goes between min and max, white beyond.
#include "element.h"

#include <algorithm>
#include <cmath>

namespace Content::Elements {

namespace Bar {

struct Fields
{
    QRect box;
    double share = 0; // 0..1 of the inside filled
};

constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x")),
    Dots(QLatin1StringView("y")),
    Extent(QLatin1StringView("w")),
    Extent(QLatin1StringView("h")),
    { QLatin1StringView("value"), Takes::Number, true },
    { QLatin1StringView("min"), Takes::Number },
    { QLatin1StringView("max"), Takes::Number },
};

std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QRect> box = reader.Box();
    const std::optional<double> value = reader.Number(QLatin1StringView("value"));
    const double low = reader.Number(QLatin1StringView("min")).value_or(0);
    const double high = reader.Number(QLatin1StringView("max")).value_or(100);
    if (reader.Failed())
        return std::nullopt;
    if (!(low < high)) {
        LayoutProblem problem;
        problem.kind = LayoutProblem::Kind::EmptyRange;
        problem.key = QStringLiteral("max");
        problem.low = low;
        problem.high = high;
        reader.Report(problem);
        return std::nullopt;
    }
    if (!box || !value)
        return std::nullopt;
    // A reading past either end shows an empty or a full bar.
    return Fields { *box, std::clamp((*value - low) / (high - low), 0.0, 1.0) };
}

void Draw(const Fields &fields, Canvas &canvas)
{
    const QRect &box = fields.box;
    canvas.Fill(box, true);
    const QRect inside = box.adjusted(1, 1, -1, -1);
    if (inside.isEmpty())
        return;
    const int filled = int(std::lround(fields.share * inside.width()));
    canvas.Fill(
        QRect(inside.left() + filled, inside.top(), inside.width() - filled, inside.height()),
        false);
}

} // namespace Bar

extern const ElementKind kBarElement;
const ElementKind kBarElement
    = { QLatin1StringView("bar"), Bar::kKeys, ReadThenDraw<Bar::Fields, Bar::Read, Bar::Draw> };

} // namespace Content::Elements
