// {"type": "picture", "x", "y", "w", "h", "file", "convert", "fit"}: a picture file (relative
// to the layout's folder) made into black and white dots in its box, as `send` would make it
// into a frame of the box's size with the same --convert and --fit.
#include "element.h"

#include "convert/conversion.h"
#include "pictures/pictureloader.h"

#include <QDir>

namespace Content::Elements {

namespace Picture {

struct Fields
{
    QRect box;
    QString path; // absolute
    Convert::Choice choice;
};

bool IsMode(QStringView text)
{
    return Convert::ParseMode(text).has_value();
}

bool IsFit(QStringView text)
{
    return Convert::ParseFit(text).has_value();
}

constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x")),
    Dots(QLatin1StringView("y")),
    Extent(QLatin1StringView("w")),
    Extent(QLatin1StringView("h")),
    { QLatin1StringView("file"), Takes::Text, true },
    { QLatin1StringView("convert"), Takes::Word, false, -kNoLimit, kNoLimit, IsMode,
      QLatin1StringView("exact|threshold|threshold=N|floyd|atkinson|bayer") },
    { QLatin1StringView("fit"), Takes::Word, false, -kNoLimit, kNoLimit, IsFit,
      QLatin1StringView("actual|fit|fill|stretch") },
};

std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QRect> box = reader.Box();
    const std::optional<QString> file = reader.Text(QLatin1StringView("file"));
    Convert::Choice choice;
    if (const std::optional<QString> mode = reader.Text(QLatin1StringView("convert")))
        choice = Convert::ParseMode(*mode).value_or(choice);
    if (const std::optional<QString> fit = reader.Text(QLatin1StringView("fit")))
        choice.fit = Convert::ParseFit(*fit).value_or(choice.fit);
    if (!box || !file)
        return std::nullopt;
    const QString folder = reader.Folder().isEmpty() ? QDir::currentPath() : reader.Folder();
    return Fields { *box, QDir::cleanPath(QDir(folder).absoluteFilePath(*file)), choice };
}

// As the device shows it: black only where the placed picture is opaque pure black (a
// converted picture is nothing else); the box's other dots white.
void Draw(const Fields &fields, Canvas &canvas)
{
    canvas.Reads(fields.path);
    const QSize size = fields.box.size();
    const LoadedPicture loaded = LoadPicture(fields.path, [&](QSize pictureSize) {
        return Convert::DecodeSizeFor(pictureSize, fields.choice, size);
    });
    if (!loaded.Ok()) {
        LayoutProblem problem;
        problem.kind = LayoutProblem::Kind::Picture;
        problem.key = QStringLiteral("file");
        problem.picture = loaded.problem;
        canvas.Report(problem);
        return;
    }
    const QImage placed
        = Convert::Place(loaded.image, fields.choice, size).convertToFormat(QImage::Format_ARGB32);
    QImage dots(size, QImage::Format_RGB32);
    dots.fill(Qt::white);
    for (int y = 0; y < std::min(size.height(), placed.height()); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(placed.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(dots.scanLine(y));
        for (int x = 0; x < std::min(size.width(), placed.width()); ++x)
            if (in[x] == qRgba(0, 0, 0, 255))
                out[x] = qRgb(0, 0, 0);
    }
    canvas.Fill(fields.box, false);
    canvas.Ink(dots, fields.box.topLeft());
}

} // namespace Picture

extern const ElementKind kPictureElement;
const ElementKind kPictureElement = { QLatin1StringView("picture"), Picture::kKeys,
                                      ReadThenDraw<Picture::Fields, Picture::Read, Picture::Draw> };

} // namespace Content::Elements
