// {"type": "line", "x1", "y1", "x2", "y2"}: one dot wide, both ends drawn.
#include "element.h"

#include <cstdlib>

namespace Content::Elements {

namespace Line {

struct Fields
{
    QPoint from;
    QPoint to;
};

constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x1")),
    Dots(QLatin1StringView("y1")),
    Dots(QLatin1StringView("x2")),
    Dots(QLatin1StringView("y2")),
};

std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QPoint> from
        = reader.Point(QLatin1StringView("x1"), QLatin1StringView("y1"));
    const std::optional<QPoint> to = reader.Point(QLatin1StringView("x2"), QLatin1StringView("y2"));
    if (!from || !to)
        return std::nullopt;
    return Fields { *from, *to };
}

// Bresenham's line: the dots nearest the true line. Drawn from the left end (the top one of a
// vertical line), so that a line is the same dots whichever end is named first.
void Draw(const Fields &fields, Canvas &canvas)
{
    QPoint a = fields.from, b = fields.to;
    if (b.x() < a.x() || (b.x() == a.x() && b.y() < a.y()))
        std::swap(a, b);
    const int dx = std::abs(b.x() - a.x()), sx = a.x() < b.x() ? 1 : -1;
    const int dy = -std::abs(b.y() - a.y()), sy = a.y() < b.y() ? 1 : -1;
    int error = dx + dy;
    for (int x = a.x(), y = a.y();;) {
        canvas.Dot(x, y);
        if (x == b.x() && y == b.y())
            break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace Line

extern const ElementKind kLineElement;
const ElementKind kLineElement = { QLatin1StringView("line"), Line::kKeys,
                                   ReadThenDraw<Line::Fields, Line::Read, Line::Draw> };

} // namespace Content::Elements
