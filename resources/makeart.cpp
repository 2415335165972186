// Draws the splash picture (a 24-bit 874 x 377 bitmap) and the application icon at 64 x 64,
// at 128 x 128 and as SVG. Run at build time: makeart OUTPUT_FOLDER. Letters are drawn as
// dot-matrix glyphs of our own, so the pictures come out the same whatever fonts a machine has.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

using Glyph = std::array<const char *, 7>;

// Each glyph is seven rows of five columns, top row first, with '1' for a dot. The map is built on
// the first call and shared after that.
const std::map<char, Glyph> &Glyphs()
{
    static const std::map<char, Glyph> glyphs = {
        { 'M', { "10001", "11011", "10101", "10101", "10001", "10001", "10001" } },
        { 'o', { "00000", "00000", "01110", "10001", "10001", "10001", "01110" } },
        { 'r', { "00000", "00000", "10110", "11001", "10000", "10000", "10000" } },
        { 'v', { "00000", "00000", "10001", "10001", "10001", "01010", "00100" } },
        { 'a', { "00000", "00000", "01110", "00001", "01111", "10001", "01111" } },
        { 'n', { "00000", "00000", "10110", "11001", "10001", "10001", "10001" } },
        { 'e', { "00000", "00000", "01110", "10001", "11111", "10000", "01110" } },
        { '1', { "00100", "01100", "00100", "00100", "00100", "00100", "01110" } },
        { '0', { "01110", "10001", "10011", "10101", "11001", "10001", "01110" } },
        { '.', { "00000", "00000", "00000", "00000", "00000", "01100", "01100" } },
        { 'U', { "10001", "10001", "10001", "10001", "10001", "10001", "01110" } },
        { 'L', { "10000", "10000", "10000", "10000", "10000", "10000", "11111" } },
        { 'V', { "10001", "10001", "10001", "10001", "10001", "01010", "00100" } },
        { 'A', { "01110", "10001", "10001", "11111", "10001", "10001", "10001" } },
        { 'R', { "11110", "10001", "10001", "11110", "10100", "10010", "10001" } },
        { 'O', { "01110", "10001", "10001", "10001", "10001", "10001", "01110" } },
        { '>', { "10000", "01000", "00100", "00010", "00100", "01000", "10000" } },
        { ' ', { "00000", "00000", "00000", "00000", "00000", "00000", "00000" } },
    };
    return glyphs;
}

// Calls dot(centre, radius) for each dot of `text` in round dots of `pitch` units, top-left at
// (x, y).
void ForEachTextDot(double x, double y, const char *text, double pitch,
                    const std::function<void(const QPointF &, double)> &dot)
{
    // Leaves a gap between neighbours: at pitch 5 a dot is 4.2 across, 0.8 from the next.
    const double radius = pitch * 0.42;
    // A letter takes five columns and a blank one. At pitch 6, "Morvane 1.0" advances 11 x 36 =
    // 396, from x = 416 to 812.
    for (; *text; ++text, x += 6 * pitch) {
        // at() throws for a character without a glyph, so new text may first need new entries in
        // Glyphs().
        const Glyph &g = Glyphs().at(*text);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row][col] == '1')
                    dot(QPointF(x + (col + 0.5) * pitch, y + (row + 0.5) * pitch), radius);
    }
}

// The painter keeps the missing pen and this brush afterwards; the bars at the end of Splash()
// count on having no pen.
void DotText(QPainter &p, int x, int y, const char *text, int pitch, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    ForEachTextDot(x, y, text, pitch,
                   [&p](const QPointF &centre, double r) { p.drawEllipse(centre, r, r); });
}

// A monochrome display module showing a picture in dots: what the program sends to.
void DisplayModule(QPainter &p, const QRect &screen, int dotsX, int dotsY)
{
    p.setPen(QColor(20, 20, 20));
    p.setBrush(QColor(36, 36, 38));
    // The frame goes down first and the lit panel over it, so 11 pixels of frame stay visible on
    // each side.
    p.drawRect(screen.adjusted(-14, -14, 14, 14));
    p.setBrush(QColor(156, 176, 96));
    p.drawRect(screen.adjusted(-3, -3, 3, 3));

    // For the splash, 320 / 80 and 176 / 44 both give 4 pixels a dot.
    const double pitchX = double(screen.width()) / dotsX;
    const double pitchY = double(screen.height()) / dotsY;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(34, 44, 30));
    // The centre in dots, slightly below the middle: (40, 22.88) for 80 x 44.
    const double cx = dotsX * 0.5, cy = dotsY * 0.52;
    for (int y = 0; y < dotsY; ++y) {
        for (int x = 0; x < dotsX; ++x) {
            // A ringed disc over a ground line, dithered: something a user might send.
            const double d = std::hypot((x - cx) / 1.0, (y - cy) * 1.15);
            // With 44 rows, distances 0 to 2, 6 to 8 and 12 to 14 are on, the rest off, which
            // makes the rings. The ground is rows 38 to 43 as a checkerboard, just below the
            // disc's lowest row, 37.
            bool on
                = (d < dotsY * 0.38 && int(d) % 6 < 3) || (y > dotsY * 0.86 && (x + y) % 2 == 0);
            if (!on)
                continue;
            // One pixel less than the pitch each way, so a dot of pitch 4 is 3 x 3 and the panel
            // shows between dots.
            p.drawRect(QRectF(screen.left() + x * pitchX, screen.top() + y * pitchY, pitchX - 1,
                              pitchY - 1));
        }
    }
}

QImage Splash()
{
    // Three bytes a pixel without alpha, which gives the 24-bit bitmap when saved as BMP.
    QImage image(874, 377, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, image.height());
    ground.setColorAt(0, QColor(34, 34, 38));
    ground.setColorAt(1, QColor(72, 72, 76));
    p.fillRect(image.rect(), ground);

    // The top 8 rows and the right 2 columns lie outside the splash window: keep them plain.
    DisplayModule(p, QRect(52, 74, 320, 176), 80, 44);

    const QColor orange(255, 128, 0);
    DotText(p, 416, 96, "Morvane 1.0", 6, orange);
    DotText(p, 416, 170, "ULVARO", 5, QColor(224, 224, 224));

    // A row line as it goes out: dots as characters, ended by a carriage return.
    const char *bits = "0110100111010001101110010110";
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    // A 1 is a full square, a 0 a smaller circle. Cells are 14 apart, so the 28 characters start
    // at 420 and the last one ends at 808.
    for (int i = 0; bits[i]; ++i) {
        const QRectF cell(420 + i * 14, 252, 10, 10);
        if (bits[i] == '1')
            p.drawRect(cell);
        else
            p.drawEllipse(cell.adjusted(2, 2, -2, -2));
    }
    // Starts at 420 + 392 + 4 = 816, clear of the last cell; 28 must follow the length of bits.
    DotText(p, 420 + 28 * 14 + 4, 250, ">>", 2, orange);

    p.setBrush(orange);
    p.drawRect(QRect(52, 318, 768, 6));
    p.setBrush(QColor(192, 64, 0));
    // Painted over the left 520 of the bar's 768 pixels, leaving 248 in orange.
    p.drawRect(QRect(52, 318, 520, 6));
    return image;
}

// What the icon is drawn with. The icon is one drawing in a 64 x 64 unit square, played onto
// a bitmap of any size or written out as SVG, so its sizes cannot drift apart.
class IconCanvas
{
public:
    virtual ~IconCanvas() = default;
    // The stroke is centred on the edge of r, in QPainter as in SVG, so half of strokeWidth falls
    // outside it.
    virtual void RoundedRect(const QRectF &r, double radius, const QColor &fill,
                             const QColor &stroke, double strokeWidth)
        = 0;
    virtual void Rect(const QRectF &r, const QColor &fill) = 0;
    virtual void Dot(const QPointF &centre, double radius, const QColor &fill) = 0;
};

// Sets the bitmap scale and the SVG viewBox. The coordinates in DrawIcon() are plain numbers for a
// side of 64, so the two must change together.
constexpr int kIconUnits = 64;

// Later calls cover earlier ones on both canvases, so the order runs from back to front: frame,
// panel, dots.
void DrawIcon(IconCanvas &c)
{
    const QColor orange(255, 128, 0);
    // Inset by 1 with a stroke of 2, the border covers 0 to 64 exactly and is not clipped.
    c.RoundedRect(QRectF(1, 1, 62, 62), 8, QColor(64, 64, 64), orange, 2);
    c.Rect(QRectF(8, 10, 48, 40), QColor(156, 176, 96));
    const auto dotsIn = [&c](const QColor &colour) {
        // The colour is copied into the returned lambda, which therefore does not depend on how
        // long the argument lives.
        return [&c, colour](const QPointF &centre, double r) { c.Dot(centre, r, colour); };
    };
    // At pitch 5 the letter is 25 x 35 units, from (17, 13) to (42, 48), inside the panel.
    ForEachTextDot(17, 13, "M", 5, dotsIn(QColor(34, 44, 30)));
    // Two letters at pitch 1 span y 53 to 60, in the strip between the panel's end at 50 and the
    // border.
    ForEachTextDot(44, 53, ">>", 1, dotsIn(orange));
}

// Passes icon units straight to the painter, whose transform turns them into pixels. It holds only
// a reference, so the painter must outlive it. Each call sets its own pen and brush, so nothing
// carries over from the call before.
class PainterCanvas : public IconCanvas
{
public:
    explicit PainterCanvas(QPainter &painter)
        : m_p(painter)
    { }

    void RoundedRect(const QRectF &r, double radius, const QColor &fill, const QColor &stroke,
                     double strokeWidth) override
    {
        m_p.setPen(QPen(stroke, strokeWidth));
        m_p.setBrush(fill);
        m_p.drawRoundedRect(r, radius, radius);
    }
    void Rect(const QRectF &r, const QColor &fill) override
    {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(fill);
        m_p.drawRect(r);
    }
    void Dot(const QPointF &centre, double radius, const QColor &fill) override
    {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(fill);
        m_p.drawEllipse(centre, radius, radius);
    }

private:
    QPainter &m_p;
};

// Gathers the shapes as SVG elements in the order of the calls, which is also the order SVG paints
// them. Document() wraps them without changing them, so it can be called after the drawing is
// done.
class SvgCanvas : public IconCanvas
{
public:
    void RoundedRect(const QRectF &r, double radius, const QColor &fill, const QColor &stroke,
                     double strokeWidth) override
    {
        // All eight values go into one arg() call, which fills the places at once. name() gives
        // #rrggbb without alpha, enough for the opaque colours used here: 64, 64, 64 becomes
        // #404040.
        m_body += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                                 "fill=\"%6\" stroke=\"%7\" stroke-width=\"%8\"/>\n")
                      .arg(Num(r.x()), Num(r.y()), Num(r.width()), Num(r.height()), Num(radius),
                           fill.name(), stroke.name(), Num(strokeWidth));
    }
    void Rect(const QRectF &r, const QColor &fill) override
    {
        m_body += QStringLiteral(
                      "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                      .arg(Num(r.x()), Num(r.y()), Num(r.width()), Num(r.height()), fill.name());
    }
    void Dot(const QPointF &centre, double radius, const QColor &fill) override
    {
        m_body += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
                      .arg(Num(centre.x()), Num(centre.y()), Num(radius), fill.name());
    }

    QByteArray Document() const
    {
        const QString size = QString::number(kIconUnits);
        // arg() applies to the header alone and fills every %1 in it with 64; the body is joined
        // on afterwards.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                               "height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                    .arg(size)
                + m_body + QStringLiteral("</svg>\n"))
            .toUtf8();
    }

private:
    // Six significant digits drop floating-point noise, and QString::number() writes a decimal
    // point whatever the locale, as SVG needs.
    static QString Num(double v) { return QString::number(v, 'g', 6); }

    QString m_body;
};

QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing them keeps the area outside the rounded
    // corners transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 128 draws each unit as 2 pixels, size 64 as 1. The shapes are drawn afresh at each
    // size, not resampled.
    p.scale(double(size) / kIconUnits, double(size) / kIconUnits);
    PainterCanvas canvas(p);
    DrawIcon(canvas);
    return image;
}

QByteArray IconSvg()
{
    SvgCanvas canvas;
    DrawIcon(canvas);
    return canvas.Document();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // flush() hands over what QFile still buffers, so a failure there shows in the result instead
    // of going unnoticed at close.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    // Wrong usage exits with 2, a failed write with 1, so a build can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeart OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The folder must come first, as saving does not create it; mkpath() also succeeds when it
    // already exists. The first failure skips the rest, and pictures already saved stay.
    if (!QDir().mkpath(out.path()) || !Splash().save(out.filePath("splash.bmp"), "BMP")
        || !Icon(64).save(out.filePath("morvane.png"), "PNG")
        || !Icon(128).save(out.filePath("morvane-128.png"), "PNG")
        || !WriteFile(out.filePath("morvane.svg"), IconSvg())) {
        std::fprintf(stderr, "makeart: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
