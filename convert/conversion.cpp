#include "conversion.h"

#include "kernels.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace Convert {

namespace {

// A display mounted sideways or upside down is set right by turning the picture; a mirror
// (a display seen through glass from behind, or a panel wired right to left) swaps left and
// right of what the display shows, however it is mounted. So the picture is turned first
// and the turned picture mirrored: "mirror" always means left and right on the display.
int QuarterTurns(int rotation)
{
    return rotation == 90 ? 1 : rotation == 180 ? 2 : rotation == 270 ? 3 : 0;
}

QSize Turned(QSize size, int quarterTurns)
{
    return quarterTurns % 2 ? size.transposed() : size;
}

QImage Oriented(const QImage &image, int quarterTurns, bool mirror)
{
    QImage turned
        = quarterTurns ? image.transformed(QTransform().rotate(90 * quarterTurns)) : image;
    return mirror ? turned.mirrored(true, false) : turned;
}

// The dots of the unturned picture that land in `rect` of the turned and mirrored one.
QRect SourceRect(QRect rect, QSize source, int quarterTurns, bool mirror)
{
    const QSize turned = Turned(source, quarterTurns);
    if (mirror)
        rect.moveLeft(turned.width() - rect.right() - 1);
    const int w = source.width();
    const int h = source.height();
    switch (quarterTurns) {
    case 1: // (x, y) -> (h - 1 - y, x)
        return { rect.top(), h - rect.right() - 1, rect.height(), rect.width() };
    case 2: // (x, y) -> (w - 1 - x, h - 1 - y)
        return { w - rect.right() - 1, h - rect.bottom() - 1, rect.width(), rect.height() };
    case 3: // (x, y) -> (y, w - 1 - x)
        return { w - rect.bottom() - 1, rect.left(), rect.height(), rect.width() };
    default:
        return rect;
    }
}

// Where a turned picture of `size` goes: the part of it that is used, the size that part is
// scaled to, and the top-left of that in the frame.
struct Layout
{
    QRect crop;
    QSize placed;
    QPoint offset;
};

Layout LayoutFor(QSize size, Fit fit, QSize frame)
{
    const double across = double(frame.width()) / size.width();
    const double down = double(frame.height()) / size.height();
    switch (fit) {
    case Fit::Fit: {
        const double scale = std::min(across, down);
        const QSize placed(std::clamp(int(std::lround(size.width() * scale)), 1, frame.width()),
                           std::clamp(int(std::lround(size.height() * scale)), 1, frame.height()));
        return { QRect(QPoint(0, 0), size), placed,
                 QPoint((frame.width() - placed.width()) / 2,
                        (frame.height() - placed.height()) / 2) };
    }
    case Fit::Fill: {
        const double scale = std::max(across, down);
        const QSize used(std::clamp(int(std::lround(frame.width() / scale)), 1, size.width()),
                         std::clamp(int(std::lround(frame.height() / scale)), 1, size.height()));
        const QPoint corner((size.width() - used.width()) / 2, (size.height() - used.height()) / 2);
        return { QRect(corner, used), frame, QPoint(0, 0) };
    }
    case Fit::Stretch:
        return { QRect(QPoint(0, 0), size), frame, QPoint(0, 0) };
    case Fit::Actual:
        break;
    }
    const QRect shown(QPoint(0, 0), size.boundedTo(frame));
    return { shown, shown.size(), QPoint(0, 0) };
}

// Qt's smooth scaling averages whole areas when it shrinks (each dot the weighted mean of
// the dots it covers), so fine lines neither vanish nor alias; it is applied to whatever
// the values mean, linear light included.
QImage Scaled(const QImage &image, QSize size)
{
    if (image.size() == size)
        return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Opaque dots as the screen shows them over white: a half-transparent black dot shows as
// sRGB grey 128, not as half the light.
inline int OverWhite(int channel, int alpha)
{
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

QImage InSrgb(const QImage &picture)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

// The grey value converters let users cut at: the usual weighting of the sRGB values.
QImage GreyOverWhite(const QImage &image)
{
    QImage grey(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = grey.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(in[x]);
            out[x] = uchar(qGray(OverWhite(qRed(in[x]), a), OverWhite(qGreen(in[x]), a),
                                 OverWhite(qBlue(in[x]), a)));
        }
    }
    return grey;
}

// Luminance in linear light, 16 bits: what averaging and error diffusion must work on for
// the dots to give the light the picture gives.
QImage LightOverWhite(const QImage &image)
{
    QImage light(image.size(), QImage::Format_Grayscale16);
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        auto *out = reinterpret_cast<quint16 *>(light.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(in[x]);
            const float value = 0.2126f * Kernels::Linear(OverWhite(qRed(in[x]), a))
                + 0.7152f * Kernels::Linear(OverWhite(qGreen(in[x]), a))
                + 0.0722f * Kernels::Linear(OverWhite(qBlue(in[x]), a));
            out[x] = quint16(std::lround(std::min(value, 1.f) * 65535));
        }
    }
    return light;
}

QImage BlackAndWhite(QSize frame, const std::vector<bool> &white)
{
    QImage out(frame, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            row[x]
                = white[std::size_t(y) * frame.width() + x] ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return out;
}

QImage Thresholded(const QImage &grey, QPoint offset, int threshold, QSize frame)
{
    int cut = std::clamp(threshold, 0, 255);
    if (threshold == kAutomaticThreshold) {
        std::vector<std::uint64_t> histogram(256, 0);
        for (int y = 0; y < grey.height(); ++y) {
            const uchar *row = grey.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                ++histogram[row[x]];
        }
        cut = Kernels::OtsuCut(histogram);
    }
    std::vector<bool> white(std::size_t(frame.width()) * frame.height(), true);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            white[std::size_t(y + offset.y()) * frame.width() + x + offset.x()] = row[x] >= cut;
    }
    return BlackAndWhite(frame, white);
}

QImage Dithered(const QImage &light, QPoint offset, Mode mode, QSize frame)
{
    Kernels::LightPlane plane { frame.width(), frame.height(),
                                std::vector<float>(std::size_t(frame.width()) * frame.height(),
                                                   1.f) };
    for (int y = 0; y < light.height(); ++y) {
        const auto *row = reinterpret_cast<const quint16 *>(light.constScanLine(y));
        float *out = plane.light.data() + std::size_t(y + offset.y()) * frame.width() + offset.x();
        for (int x = 0; x < light.width(); ++x)
            out[x] = row[x] / 65535.f;
    }
    switch (mode) {
    case Mode::Atkinson:
        return BlackAndWhite(frame, Kernels::Atkinson(plane));
    case Mode::Bayer:
        return BlackAndWhite(frame, Kernels::Bayer(plane));
    default:
        return BlackAndWhite(frame, Kernels::FloydSteinberg(plane));
    }
}

} // namespace

QImage Place(const QImage &picture, const Choice &choice, QSize frame)
{
    const int turns = QuarterTurns(choice.rotation);
    const bool converts = choice.mode != Mode::AsDrawn;
    if (!converts && choice.fit == Fit::Actual)
        return turns == 0 && !choice.mirror ? picture : Oriented(picture, turns, choice.mirror);
    if (frame.isEmpty())
        return QImage();
    if (picture.isNull()) {
        QImage empty(frame, converts ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        empty.fill(converts ? Qt::white : Qt::transparent);
        return empty;
    }

    const Layout layout = LayoutFor(Turned(picture.size(), turns), choice.fit, frame);
    const QRect source = SourceRect(layout.crop, picture.size(), turns, choice.mirror);
    const QImage part = source == picture.rect() ? picture : picture.copy(source);
    // Scaled before it is turned: the turn is exact, and the fewer dots it moves the better.
    const QSize scaledSize = Turned(layout.placed, turns);

    if (!converts) {
        const QImage placed = Oriented(
            Scaled(part.convertToFormat(QImage::Format_ARGB32_Premultiplied), scaledSize), turns,
            choice.mirror);
        QImage out(frame, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(layout.offset, placed);
        return out;
    }

    const QImage srgb = InSrgb(part);
    if (choice.mode == Mode::Threshold) {
        const QImage grey = Oriented(Scaled(GreyOverWhite(srgb), scaledSize), turns, choice.mirror);
        return Thresholded(grey, layout.offset, choice.threshold, frame);
    }
    const QImage light = Oriented(Scaled(LightOverWhite(srgb), scaledSize), turns, choice.mirror);
    return Dithered(light, layout.offset, choice.mode, frame);
}

QSize DecodeSizeFor(QSize pictureSize, const Choice &choice, QSize frame)
{
    if (pictureSize.isEmpty() || frame.isEmpty() || choice.fit == Fit::Actual)
        return pictureSize;
    const int turns = QuarterTurns(choice.rotation);
    const Layout layout = LayoutFor(Turned(pictureSize, turns), choice.fit, frame);
    // Frame dots per picture dot, along the side that needs the most.
    const double scale = std::max(double(layout.placed.width()) / layout.crop.width(),
                                  double(layout.placed.height()) / layout.crop.height());
    int reduction = 1;
    while (reduction < 8 && scale * reduction * 2 <= 0.5)
        reduction *= 2;
    return QSize(std::max(1, pictureSize.width() / reduction),
                 std::max(1, pictureSize.height() / reduction));
}

std::optional<Choice> ParseMode(QStringView text, Choice choice)
{
    choice.threshold = kAutomaticThreshold;
    if (text == u"exact") {
        choice.mode = Mode::AsDrawn;
    } else if (text == u"threshold") {
        choice.mode = Mode::Threshold;
    } else if (text.startsWith(u"threshold=")) {
        const QStringView number = text.mid(10);
        if (number.isEmpty() || number.size() > 3
            || !std::all_of(number.begin(), number.end(),
                            [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return std::nullopt;
        const int value = number.toInt();
        if (value > 255)
            return std::nullopt;
        choice.mode = Mode::Threshold;
        choice.threshold = value;
    } else if (text == u"floyd") {
        choice.mode = Mode::FloydSteinberg;
    } else if (text == u"atkinson") {
        choice.mode = Mode::Atkinson;
    } else if (text == u"bayer") {
        choice.mode = Mode::Bayer;
    } else {
        return std::nullopt;
    }
    return choice;
}

std::optional<Fit> ParseFit(QStringView text)
{
    for (Fit fit : { Fit::Actual, Fit::Fit, Fit::Fill, Fit::Stretch }) {
        if (text == FitText(fit))
            return fit;
    }
    return std::nullopt;
}

std::optional<int> ParseRotation(QStringView text)
{
    for (int rotation : { 0, 90, 180, 270 }) {
        if (text == QString::number(rotation))
            return rotation;
    }
    return std::nullopt;
}

QString ModeText(const Choice &choice)
{
    switch (choice.mode) {
    case Mode::Threshold:
        return choice.threshold == kAutomaticThreshold
            ? QStringLiteral("threshold")
            : QStringLiteral("threshold=%1").arg(choice.threshold);
    case Mode::FloydSteinberg:
        return QStringLiteral("floyd");
    case Mode::Atkinson:
        return QStringLiteral("atkinson");
    case Mode::Bayer:
        return QStringLiteral("bayer");
    case Mode::AsDrawn:
        break;
    }
    return QStringLiteral("exact");
}

QString FitText(Fit fit)
{
    switch (fit) {
    case Fit::Fit:
        return QStringLiteral("fit");
    case Fit::Fill:
        return QStringLiteral("fill");
    case Fit::Stretch:
        return QStringLiteral("stretch");
    case Fit::Actual:
        break;
    }
    return QStringLiteral("actual");
}

QString ToText(const Choice &choice)
{
    QString text = QStringLiteral("%1 %2 %3")
                       .arg(ModeText(choice), FitText(choice.fit))
                       .arg(QuarterTurns(choice.rotation) * 90);
    if (choice.mirror)
        text += QStringLiteral(" mirror");
    return text;
}

std::optional<Choice> ParseChoice(QStringView text)
{
    Choice choice;
    bool mode = false;
    bool fit = false;
    bool rotation = false;
    bool mirror = false;
    for (QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (const auto parsed = ParseMode(word, choice); parsed && !mode) {
            choice = *parsed;
            mode = true;
        } else if (const auto f = ParseFit(word); f && !fit) {
            choice.fit = *f;
            fit = true;
        } else if (const auto r = ParseRotation(word); r && !rotation) {
            choice.rotation = *r;
            rotation = true;
        } else if (word == u"mirror" && !mirror) {
            choice.mirror = mirror = true;
        } else {
            return std::nullopt;
        }
    }
    return choice;
}

} // namespace Convert
