#include "conversion.h"

#include "kernels.h"

#include <QColorSpace>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <array>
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

// Where a picture's dots go: the part of the picture shown (source), the size it is scaled to
// before it is turned (scaled: the turn is exact, and the fewer dots it moves the better), and
// its layout in the frame.
struct Placing
{
    int turns;
    Layout layout;
    QRect source;
    QSize scaled;
};

Placing PlacingOf(QSize picture, const Choice &choice, QSize frame)
{
    const int turns = QuarterTurns(choice.rotation);
    const Layout layout = LayoutFor(Turned(picture, turns), choice.fit, frame);
    return { turns, layout, SourceRect(layout.crop, picture, turns, choice.mirror),
             Turned(layout.placed, turns) };
}

// Opaque dots as the screen shows them over white: a half-transparent black dot shows as
// sRGB grey 128, not as half the light.
inline int OverWhite(int channel, int alpha)
{
    return (channel * alpha + 255 * (255 - alpha) + 127) / 255;
}

// The picture as 8-bit sRGB with alpha, the form every converted mode reads.
QImage InSrgb(const QImage &picture)
{
    QImage image
        = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32);
    const QColorSpace space = image.colorSpace();
    if (space.isValid() && space != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

// One value a dot, 0 (black) to 1 (white), top row first.
using Plane = Kernels::LightPlane;

// The grey value converters let users cut at: the usual weighting of the sRGB values.
struct GreyOverWhite
{
    float operator()(QRgb dot) const
    {
        const int a = qAlpha(dot);
        if (a == 255)
            return qGray(dot) / 255.f;
        return qGray(OverWhite(qRed(dot), a), OverWhite(qGreen(dot), a), OverWhite(qBlue(dot), a))
            / 255.f;
    }
};

// Luminance in linear light: what averaging and error diffusion must work on for the dots
// to give the light the picture gives.
struct LightOverWhite
{
    LightOverWhite()
    {
        for (int i = 0; i < 256; ++i)
            m_linear[i] = Kernels::Linear(i);
    }
    float operator()(QRgb dot) const
    {
        const int a = qAlpha(dot);
        if (a == 255)
            return Light(qRed(dot), qGreen(dot), qBlue(dot));
        return Light(OverWhite(qRed(dot), a), OverWhite(qGreen(dot), a), OverWhite(qBlue(dot), a));
    }
    float Light(int r, int g, int b) const
    {
        return std::min(1.f, 0.2126f * m_linear[r] + 0.7152f * m_linear[g] + 0.0722f * m_linear[b]);
    }
    std::array<float, 256> m_linear {};
};

// How much each of `from` dots adds to each of `to` (fewer) dots when every one of those is
// the mean of the stretch it covers: one dot, or two where it straddles a border.
struct Tap
{
    int index;
    float weight;
};
std::vector<std::array<Tap, 2>> AreaTaps(int from, int to)
{
    const double span = double(from) / to;
    std::vector<std::array<Tap, 2>> taps(from);
    for (int i = 0; i < from; ++i) {
        const int first = std::min(to - 1, int(i / span));
        const double border = (first + 1) * span;
        const double inFirst = std::min(1.0, border - i);
        taps[i][0] = { first, float(inFirst / span) };
        taps[i][1] = { std::min(to - 1, first + 1), float((1 - inFirst) / span) };
    }
    return taps;
}

using Taps = std::vector<std::array<Tap, 2>>;

// The dots whose taps reach plane dots first..last (of one side): a dot's second tap is its
// first or the one after, and both only move forward, so these dots are one run.
std::pair<int, int> Reaching(const Taps &taps, int first, int last)
{
    const auto begin = std::partition_point(taps.begin(), taps.end(),
                                            [&](const auto &tap) { return tap[1].index < first; });
    const auto end = std::partition_point(begin, taps.end(),
                                          [&](const auto &tap) { return tap[0].index <= last; });
    return { int(begin - taps.begin()), int(end - taps.begin()) - 1 };
}

// The plane dots `part` of `source` shrunk to the plane's size, each the weighted sum of the
// dots it covers, taken source row by row downwards and within a row dot by dot across. Every
// plane dot gets the same sums in the same order whatever part is asked for, so a part done
// again equals, to the bit, the whole done once.
template<typename Value>
void ShrinkPart(const QImage &image, QRect source, const Taps &across, const Taps &down, QRect part,
                Plane &plane, const Value &value)
{
    const auto [x0, x1] = Reaching(across, part.left(), part.right());
    const auto [y0, y1] = Reaching(down, part.top(), part.bottom());
    // The sums a row makes: those of part and of its neighbours that the same dots reach.
    const int s0 = across[std::size_t(x0)][0].index;
    const int s1 = across[std::size_t(x1)][1].index;
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::fill_n(plane.light.begin() + std::ptrdiff_t(y) * plane.width + part.left(),
                    part.width(), 0.f);
    std::vector<float> row(std::size_t(x1 - x0 + 1));
    std::vector<float> shrunk(std::size_t(plane.width));
    for (int y = y0; y <= y1; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(source.top() + y))
            + source.left() + x0;
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = value(in[x]);
        std::fill(shrunk.begin() + s0, shrunk.begin() + s1 + 1, 0.f);
        for (int x = x0; x <= x1; ++x) {
            const auto &tap = across[std::size_t(x)];
            shrunk[std::size_t(tap[0].index)] += row[std::size_t(x - x0)] * tap[0].weight;
            shrunk[std::size_t(tap[1].index)] += row[std::size_t(x - x0)] * tap[1].weight;
        }
        for (const Tap &tap : down[std::size_t(y)]) {
            if (tap.index < part.top() || tap.index > part.bottom())
                continue;
            float *out = plane.light.data() + std::size_t(tap.index) * plane.width;
            for (int x = part.left(); x <= part.right(); ++x)
                out[x] += shrunk[std::size_t(x)] * tap.weight;
        }
    }
}

// The dots `part` of `source` read one for one into the plane of the same size.
template<typename Value>
void CopyPart(const QImage &image, QRect source, QRect part, Plane &plane, const Value &value)
{
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto *in
            = reinterpret_cast<const QRgb *>(image.constScanLine(source.top() + y)) + source.left();
        float *out = plane.light.data() + std::size_t(y) * plane.width;
        for (int x = part.left(); x <= part.right(); ++x)
            out[x] = value(in[x]);
    }
}

bool Shrinks(QRect source, QSize size)
{
    return size.width() <= source.width() && size.height() <= source.height();
}

// `source` of the picture at `size`, one value a dot. Shrinking averages exact areas, done
// here in one pass over the picture's dots: Qt's smooth scaling averages areas as well, but
// spends about a second on a 12-million-dot picture at 16 bits a dot. Growing interpolates
// with Qt's smooth scaling.
template<typename Value>
Plane PlaneOf(const QImage &image, QRect source, QSize size, const Value &value)
{
    Plane plane { size.width(), size.height(),
                  std::vector<float>(std::size_t(size.width()) * size.height(), 0.f) };
    const QRect whole(QPoint(0, 0), size);
    if (size == source.size()) {
        CopyPart(image, source, whole, plane, value);
        return plane;
    }
    if (Shrinks(source, size)) {
        ShrinkPart(image, source, AreaTaps(source.width(), size.width()),
                   AreaTaps(source.height(), size.height()), whole, plane, value);
        return plane;
    }
    QImage values(source.size(), QImage::Format_Grayscale16);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in
            = reinterpret_cast<const QRgb *>(image.constScanLine(source.top() + y)) + source.left();
        auto *out = reinterpret_cast<quint16 *>(values.scanLine(y));
        for (int x = 0; x < source.width(); ++x)
            out[x] = quint16(std::lround(value(in[x]) * 65535));
    }
    values = values.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < size.height(); ++y) {
        const auto *in = reinterpret_cast<const quint16 *>(values.constScanLine(y));
        for (int x = 0; x < size.width(); ++x)
            plane.light[std::size_t(y) * size.width() + x] = in[x] / 65535.f;
    }
    return plane;
}

// The plane PlaneOf() gives, made again only where `changed` (dots of the picture) reaches:
// false, the plane untouched, when that would read as many dots as the whole.
template<typename Value>
bool RedoneOf(const QImage &image, QRect source, const std::vector<QRect> &changed, Plane &plane,
              const Value &value)
{
    const QSize size(plane.width, plane.height);
    std::vector<QRect> parts; // of the plane
    qint64 reads = 0;
    Taps across;
    Taps down;
    const bool copies = size == source.size();
    if (!copies) {
        across = AreaTaps(source.width(), size.width());
        down = AreaTaps(source.height(), size.height());
    }
    for (const QRect &rect : changed) {
        const QRect dots = (rect & source).translated(-source.topLeft());
        if (dots.isEmpty())
            continue;
        if (copies) {
            parts.push_back(dots);
            reads += qint64(dots.width()) * dots.height();
            continue;
        }
        const QRect part(QPoint(across[std::size_t(dots.left())][0].index,
                                down[std::size_t(dots.top())][0].index),
                         QPoint(across[std::size_t(dots.right())][1].index,
                                down[std::size_t(dots.bottom())][1].index));
        const auto [x0, x1] = Reaching(across, part.left(), part.right());
        const auto [y0, y1] = Reaching(down, part.top(), part.bottom());
        parts.push_back(part);
        reads += qint64(x1 - x0 + 1) * (y1 - y0 + 1);
    }
    if (reads >= qint64(source.width()) * source.height())
        return false;
    for (const QRect &part : parts) {
        if (copies)
            CopyPart(image, source, part, plane, value);
        else
            ShrinkPart(image, source, across, down, part, plane, value);
    }
    return true;
}

// One channel of a dot, premultiplied by its alpha, 0..1: kept as drawn, a shrunk picture is
// averaged as the converted modes average, over exact areas, a plane for each channel, so that
// an animation's frame can be averaged again only where it changed. Premultiplied, as Qt's
// scaling averages: a transparent dot adds no colour.
template<int Shift> struct Premultiplied
{
    bool already; // the picture's dots are premultiplied
    float operator()(QRgb dot) const
    {
        const int value = int((dot >> Shift) & 0xff);
        if (Shift == 24 || already)
            return value / 255.f;
        return float(value * qAlpha(dot)) / (255.f * 255.f);
    }
};

// The picture in a form whose dots PlanesOf() reads as they are.
QImage Readable(const QImage &picture, Mode mode)
{
    if (mode != Mode::AsDrawn)
        return InSrgb(picture);
    const QImage::Format format = picture.format();
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied
        ? picture
        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Calls each(index, value) for every plane a mode reads from a Readable() picture: grey values
// for a threshold, light for dithering, and as drawn red, green, blue and, unless the picture
// is opaque, alpha.
template<typename Each> void ForEachPlane(Mode mode, const QImage &readable, Each &&each)
{
    if (mode == Mode::Threshold) {
        each(0, GreyOverWhite());
    } else if (mode != Mode::AsDrawn) {
        each(0, LightOverWhite());
    } else {
        const bool already = readable.format() == QImage::Format_ARGB32_Premultiplied;
        each(0, Premultiplied<16> { already });
        each(1, Premultiplied<8> { already });
        each(2, Premultiplied<0> { already });
        if (readable.format() != QImage::Format_RGB32)
            each(3, Premultiplied<24> { already });
    }
}

std::vector<Plane> PlanesOf(const QImage &readable, QRect source, QSize size, Mode mode)
{
    std::vector<Plane> planes;
    ForEachPlane(mode, readable, [&](int, const auto &value) {
        planes.push_back(PlaneOf(readable, source, size, value));
    });
    return planes;
}

// The plane a converted mode reads: grey values for a threshold, light for dithering.
Plane PlaneFor(const QImage &srgb, QRect source, QSize size, Mode mode)
{
    return std::move(PlanesOf(srgb, source, size, mode).front());
}

// The planes as drawn made a picture again, each channel rounded to the nearest step; opaque
// without a plane of alpha.
QImage ImageOf(const std::vector<Plane> &planes)
{
    const bool opaque = planes.size() == 3;
    const int width = planes.front().width;
    const int height = planes.front().height;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::size_t at = std::size_t(y) * width + x;
            const auto step = [&](int plane) {
                return int(
                    std::lround(std::clamp(planes[std::size_t(plane)].light[at], 0.f, 1.f) * 255));
            };
            const int alpha = opaque ? 255 : step(3);
            // Premultiplied: no channel above the alpha, whatever the float sums rounded to.
            row[x] = qRgba(std::min(step(0), alpha), std::min(step(1), alpha),
                           std::min(step(2), alpha), alpha);
        }
    }
    return image;
}

// A picture kept as drawn, placed, turned and at its frame size, in a frame of transparent dots.
QImage InFrame(const QImage &placed, int turns, bool mirror, QPoint offset, QSize frame)
{
    QImage framed(frame, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(offset, Oriented(placed, turns, mirror));
    return framed;
}

Plane Oriented(const Plane &plane, int quarterTurns, bool mirror)
{
    if (quarterTurns == 0 && !mirror)
        return plane;
    const int w = plane.width;
    const int h = plane.height;
    const QSize turned = Turned(QSize(w, h), quarterTurns);
    Plane out { turned.width(), turned.height(), std::vector<float>(plane.light.size()) };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The same mapping as SourceRect() undoes.
            int u = x;
            int v = y;
            if (quarterTurns == 1) {
                u = h - 1 - y;
                v = x;
            } else if (quarterTurns == 2) {
                u = w - 1 - x;
                v = h - 1 - y;
            } else if (quarterTurns == 3) {
                u = y;
                v = w - 1 - x;
            }
            if (mirror)
                u = out.width - 1 - u;
            out.light[std::size_t(v) * out.width + u] = plane.light[std::size_t(y) * w + x];
        }
    }
    return out;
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

QImage Thresholded(const Plane &placed, QPoint offset, int threshold, QSize frame, const Tone &tone)
{
    std::vector<float> toned = placed.light;
    ApplyToneEncoded(toned, tone);
    std::vector<std::uint8_t> grey(toned.size());
    std::transform(toned.begin(), toned.end(), grey.begin(), [](float v) {
        return std::uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255));
    });
    int cut = std::clamp(threshold, 0, 255);
    if (threshold == kAutomaticThreshold) {
        std::vector<std::uint64_t> histogram(256, 0);
        for (std::uint8_t g : grey)
            ++histogram[g];
        cut = Kernels::OtsuCut(histogram);
    }
    std::vector<bool> white(std::size_t(frame.width()) * frame.height(), true);
    for (int y = 0; y < placed.height; ++y) {
        for (int x = 0; x < placed.width; ++x)
            white[std::size_t(y + offset.y()) * frame.width() + x + offset.x()]
                = grey[std::size_t(y) * placed.width + x] >= cut;
    }
    return BlackAndWhite(frame, white);
}

QImage Dithered(const Plane &placed, QPoint offset, Mode mode, QSize frame, const Tone &tone)
{
    // Only the picture's own dots are toned: the white around a fitted picture stays white.
    std::vector<float> toned = placed.light;
    ApplyTone(toned, tone);
    Plane plane { frame.width(), frame.height(),
                  std::vector<float>(std::size_t(frame.width()) * frame.height(), 1.f) };
    for (int y = 0; y < placed.height; ++y)
        std::copy_n(toned.begin() + std::ptrdiff_t(y) * placed.width, placed.width,
                    plane.light.begin() + std::ptrdiff_t(y + offset.y()) * frame.width()
                        + offset.x());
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

Prepared Prepare(const QImage &picture, const Choice &choice, QSize frame)
{
    Prepared prepared { choice, frame, {}, {}, {} };
    const int turns = QuarterTurns(choice.rotation);
    const bool converts = choice.mode != Mode::AsDrawn;
    if (!converts && choice.fit == Fit::Actual) {
        prepared.asDrawn
            = turns == 0 && !choice.mirror ? picture : Oriented(picture, turns, choice.mirror);
        return prepared;
    }
    if (frame.isEmpty() || (picture.isNull() && !converts)) {
        if (!frame.isEmpty()) {
            prepared.asDrawn = QImage(frame, QImage::Format_ARGB32_Premultiplied);
            prepared.asDrawn.fill(Qt::transparent);
        }
        return prepared;
    }
    if (picture.isNull())
        return prepared; // converted: an empty plane, all white

    const auto [_, layout, source, scaledSize] = PlacingOf(picture.size(), choice, frame);

    if (!converts && Shrinks(source, scaledSize)) {
        prepared.asDrawn = InFrame(
            ImageOf(PlanesOf(Readable(picture, choice.mode), source, scaledSize, choice.mode)),
            turns, choice.mirror, layout.offset, frame);
        return prepared;
    }
    if (!converts) {
        QImage part = source == picture.rect() ? picture : picture.copy(source);
        // Qt scales these two as they are; any other is premultiplied first.
        if (part.format() != QImage::Format_RGB32
            && part.format() != QImage::Format_ARGB32_Premultiplied)
            part = part.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Grown: Qt's smooth scaling interpolates.
        prepared.asDrawn
            = InFrame(part.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                      turns, choice.mirror, layout.offset, frame);
        return prepared;
    }

    prepared.plane = Oriented(PlaneFor(InSrgb(picture), source, scaledSize, choice.mode), turns,
                              choice.mirror);
    prepared.offset = layout.offset;
    return prepared;
}

Prepared FramePlanes::Prepare(const QImage &picture, const Choice &choice, QSize frame,
                              const std::vector<QRect> &changed)
{
    const bool asDrawn = choice.mode == Mode::AsDrawn;
    if ((asDrawn && choice.fit == Fit::Actual) || frame.isEmpty() || picture.isNull()) {
        m_kept.reset();
        return Convert::Prepare(picture, choice, frame);
    }
    const auto [turns, layout, source, scaledSize] = PlacingOf(picture.size(), choice, frame);
    if (asDrawn && !Shrinks(source, scaledSize)) {
        m_kept.reset();
        return Convert::Prepare(picture, choice, frame);
    }
    const QImage readable = Readable(picture, choice.mode);
    const bool follows = m_kept && Shrinks(source, scaledSize) && m_kept->picture == picture.size()
        && m_kept->format == readable.format() && m_kept->choice == choice && m_kept->frame == frame
        && m_kept->source == source && m_kept->scaled == scaledSize;
    // Every plane reads the same dots, so either all are redone or none is.
    bool redone = follows;
    if (follows) {
        const QRect read = source; // clang before 16 cannot capture a structured binding
        ForEachPlane(choice.mode, readable, [&](int index, const auto &value) {
            redone = redone
                && RedoneOf(readable, read, changed, m_kept->planes[std::size_t(index)], value);
        });
    }
    if (!redone) {
        m_kept = Kept { picture.size(),
                        readable.format(),
                        choice,
                        frame,
                        source,
                        scaledSize,
                        PlanesOf(readable, source, scaledSize, choice.mode) };
    }
    if (asDrawn)
        return { choice,
                 frame,
                 InFrame(ImageOf(m_kept->planes), turns, choice.mirror, layout.offset, frame),
                 {},
                 {} };
    return {
        choice, frame, {}, Oriented(m_kept->planes.front(), turns, choice.mirror), layout.offset
    };
}

QImage Finish(const Prepared &prepared, const Tone &tone)
{
    const Choice &choice = prepared.choice;
    if (choice.mode == Mode::AsDrawn || prepared.frame.isEmpty())
        return prepared.asDrawn;
    if (choice.mode == Mode::Threshold)
        return Thresholded(prepared.plane, prepared.offset, choice.threshold, prepared.frame, tone);
    return Dithered(prepared.plane, prepared.offset, choice.mode, prepared.frame, tone);
}

QImage Place(const QImage &picture, const Choice &choice, QSize frame, const Tone &tone)
{
    return Finish(Prepare(picture, choice, frame), tone);
}

bool ShowsNothingDark(const QImage &placed, QSize frame)
{
    const QRect area = placed.rect() & QRect(QPoint(0, 0), frame);
    if (area.isEmpty())
        return false;
    const QImage dots
        = placed.format() == QImage::Format_RGB32 || placed.format() == QImage::Format_ARGB32
        ? placed
        : placed.copy(area).convertToFormat(QImage::Format_ARGB32);
    bool shown = false;
    for (int y = 0; y < area.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(dots.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QRgb dot = dots.format() == QImage::Format_RGB32 ? row[x] | 0xff000000u : row[x];
            if (dot == qRgb(0, 0, 0))
                return false;
            shown |= qAlpha(dot) != 0 && (dot & 0xffffff) != 0xffffff;
        }
    }
    return shown;
}

Findings Assess(const QImage &placed, QSize pictureSize, const Choice &choice, QSize frame)
{
    Findings found;
    found.frame = frame;
    found.picture = choice.rotation % 180 == 0 ? pictureSize : pictureSize.transposed();
    if (choice.fit == Fit::Actual && !found.picture.isEmpty()) {
        const QSize shown = found.picture.boundedTo(frame);
        found.shownShare = double(shown.width()) * shown.height()
            / (double(found.picture.width()) * found.picture.height());
    }
    if (choice.mode != Mode::AsDrawn)
        return found;
    const QRect area = placed.rect() & QRect(QPoint(0, 0), frame);
    if (area.isEmpty())
        return found;
    const QImage dots = placed.copy(area).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < dots.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(dots.constScanLine(y));
        for (int x = 0; x < dots.width(); ++x) {
            const QRgb dot = row[x];
            if (qAlpha(dot) == 0)
                continue;
            found.shownDots += dot == qRgb(0, 0, 0);
            found.darkPixels += qAlpha(dot) == 255 && qGray(dot) < 128;
            found.anythingShown |= (dot & 0xffffff) != 0xffffff;
        }
    }
    return found;
}

QRect ShownPart(QSize pictureSize, const Choice &choice, QSize frame)
{
    const QRect whole(QPoint(0, 0), pictureSize);
    if (choice.fit != Fit::Actual || pictureSize.isEmpty() || frame.isEmpty())
        return whole;
    const int turns = QuarterTurns(choice.rotation);
    const QRect shown(QPoint(0, 0), Turned(pictureSize, turns).boundedTo(frame));
    return SourceRect(shown, pictureSize, turns, choice.mirror) & whole;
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
    for (Fit fit : kFits) {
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
