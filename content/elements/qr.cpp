// {"type": "qr", "x", "y", "text", "scale": dots a module}: a QR code with its quiet zone,
// its top-left corner (the quiet zone's) at x, y; without a scale, as large as fits between
// there and the frame's edges.
#include "element.h"

#include "content/qrcode.h"

#include <algorithm>

namespace Content::Elements {

namespace Qr {

struct Fields
{
    QPoint at;
    QString text;
    int scale = 0;
};

constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x")),
    Dots(QLatin1StringView("y")),
    { QLatin1StringView("text"), Takes::Text, true },
    { QLatin1StringView("scale"), Takes::Whole, false, 1, kCoordinateLimit },
};

std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QPoint> at = reader.Point(QLatin1StringView("x"), QLatin1StringView("y"));
    const std::optional<QString> text = reader.Text(QLatin1StringView("text"));
    const int scale = reader.Whole(QLatin1StringView("scale")).value_or(0);
    if (!at || !text)
        return std::nullopt;
    return Fields { *at, *text, scale };
}

void Draw(const Fields &fields, Canvas &canvas)
{
    const QSize frame = canvas.Frame();
    const int room = std::min(frame.width() - fields.at.x(), frame.height() - fields.at.y());
    const QrCode code = FitQr(fields.text, room, fields.scale);
    if (!code.Ok()) {
        LayoutProblem problem;
        problem.kind = LayoutProblem::Kind::Qr;
        problem.key = code.problem.kind == QrProblem::Kind::NoRoom && fields.scale > 0
            ? QStringLiteral("scale")
            : QStringLiteral("text");
        problem.qr = code.problem;
        canvas.Report(problem);
        return;
    }
    QImage dots(code.Side(), code.Side(), QImage::Format_RGB32);
    PaintQr(dots, QPoint(0, 0), code);
    // The quiet zone is part of the code: it clears what lies beneath.
    canvas.Fill(QRect(fields.at, dots.size()), false);
    canvas.Ink(dots, fields.at);
}

} // namespace Qr

extern const ElementKind kQrElement;
const ElementKind kQrElement
    = { QLatin1StringView("qr"), Qr::kKeys, ReadThenDraw<Qr::Fields, Qr::Read, Qr::Draw> };

} // namespace Content::Elements
