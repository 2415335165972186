// Draws docs/conversions.png: a photo-like scene and an anti-aliased logo on a transparent
// background, each as the screen shows it and as the device shows it in every conversion, and
// the scene toned with --auto-levels (and a gamma) before it is converted.
// Run by scripts/conversions.sh; everything shown is drawn here, nothing is downloaded.
#include "convert/conversion.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Every picture is placed into this size, and main() spaces the sheet by it. Logo() draws at it
// directly, so its coordinates have to be moved if this changes.
const QSize kFrame(240, 128);
constexpr int kGap = 12;
constexpr int kLabel = 22;
// Cells() gives six cells and TonedCells() six, so with three columns each set fills two whole
// rows and starts a row of its own.
constexpr int kColumns = 3;

// Shapes are painted back to front, each over the last, at coordinates that assume 960 x 540.
// Grain goes on at the end, over everything.
QImage Scene()
{
    const QSize size(960, 540);
    QImage scene(size, QImage::Format_RGB32);
    QPainter p(&scene);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 330);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(1, QColor(245, 215, 170));
    p.fillRect(scene.rect(), sky);
    QRadialGradient sun(QPointF(700, 200), 90);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.45, QColor(255, 230, 150));
    // The same colour at alpha 0, so the glow fades into the sky. Past the radius the gradient
    // keeps this last stop, so filling the whole scene leaves the rest of the sky as it was.
    sun.setColorAt(1, QColor(255, 230, 150, 0));
    p.fillRect(scene.rect(), sun);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 130, 160));
    p.drawPolygon(QPolygonF({ { 0, 330 },
                              { 150, 210 },
                              { 300, 290 },
                              { 470, 170 },
                              { 640, 300 },
                              { 800, 240 },
                              { 960, 310 },
                              { 960, 340 },
                              { 0, 340 } }));
    QLinearGradient lake(0, 330, 0, 540);
    lake.setColorAt(0, QColor(150, 170, 200));
    lake.setColorAt(1, QColor(40, 60, 90));
    // Starts at 330 while the mountains reach down to 340: the overlap leaves no strip of sky
    // between them.
    p.fillRect(QRectF(0, 330, 960, 210), lake);
    QLinearGradient hill(0, 300, 0, 540);
    hill.setColorAt(0, QColor(80, 120, 60));
    hill.setColorAt(1, QColor(20, 35, 15));
    p.setBrush(hill);
    QPainterPath shore;
    shore.moveTo(0, 360);
    shore.cubicTo(200, 300, 330, 420, 420, 540);
    shore.lineTo(0, 540);
    p.drawPath(shore);

    // A tree on the shore, and its thin branches: fine lines that scaling must keep.
    p.setBrush(QColor(60, 40, 25));
    p.drawRect(QRectF(150, 250, 16, 140));
    p.setPen(QPen(QColor(60, 40, 25), 3));
    for (int i = 0; i < 7; ++i)
        p.drawLine(QPointF(158, 300 - i * 8), QPointF(100 + i * 20, 200 - (i % 3) * 25));
    p.setPen(Qt::NoPen);
    // A fixed seed gives the same numbers on every run. Leaves, reeds and grain all draw from this
    // one generator in turn, so an extra call in one changes everything after it.
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor(30 + int(random.bounded(40)), 80 + int(random.bounded(60)), 30, 200));
        p.drawEllipse(QPointF(100 + random.bounded(120.0), 170 + random.bounded(90.0)), 22, 18);
    }
    // Reeds in front: dark vertical strokes a dot or two wide after scaling.
    p.setPen(QPen(QColor(25, 30, 20), 4));
    for (int x = 560; x < 940; x += 14)
        p.drawLine(QPointF(x, 540),
                   QPointF(x + random.bounded(20.0) - 10, 430 + random.bounded(40.0)));
    p.end();

    // Pixels are written directly from here, so the painter has to be finished first.
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(scene.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // From -6 to 6, the same for all three channels, so the grain changes brightness and
            // hardly the hue. The clamp matters at the ends: 252 + 6 is 258, which qRgb() would
            // wrap to 2, a dark speck in a bright area.
            const int grain = int(random.bounded(13)) - 6;
            row[x] = qRgb(std::clamp(qRed(row[x]) + grain, 0, 255),
                          std::clamp(qGreen(row[x]) + grain, 0, 255),
                          std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return scene;
}

// Black type and a dark red ring with soft edges on a transparent background, at frame size.
QImage Logo()
{
    QImage logo(kFrame, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the transparency has to be filled in before drawing.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(QPen(QColor(150, 20, 30), 7));
    p.drawEllipse(QRectF(14, 20, 88, 88));
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(38, 88), QPointF(78, 40));
    QFont font;
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRectF(110, 24, 130, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mor"));
    p.drawText(QRectF(110, 62, 130, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("vane"));
    p.end();
    return logo;
}

// What the screen shows: the picture fitted over white, in colour.
QImage OnScreen(const QImage &picture)
{
    // Only the fit is set; the mode stays at the default of Choice.
    Convert::Choice fit;
    fit.fit = Convert::Fit::Fit;
    QImage shown(kFrame, QImage::Format_RGB32);
    shown.fill(Qt::white);
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when it is returned.
    QPainter(&shown).drawImage(0, 0, Convert::Place(picture, fit, kFrame));
    return shown;
}

// What the device shows from the picture fitted as drawn: only pure black dots are black.
QImage AsDrawnOnDevice(const QImage &picture)
{
    QImage shown = OnScreen(picture);
    for (int y = 0; y < shown.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(shown.scanLine(y));
        // The mask drops the alpha byte: in RGB32 black is 0xff000000, which would never equal 0
        // whole. A dot of 0xff010101 already turns white, so soft edges are lost.
        for (int x = 0; x < shown.width(); ++x)
            row[x] = (row[x] & 0xffffff) == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return shown;
}

struct Cell
{
    QString label;
    QImage image;
};

QList<Cell> Cells(const QString &name, const QImage &picture)
{
    QList<Cell> cells { { name + QStringLiteral(": original"), OnScreen(picture) },
                        { QStringLiteral("as drawn (exact)"), AsDrawnOnDevice(picture) } };
    for (const char *mode : { "threshold", "floyd", "atkinson", "bayer" }) {
        // The result is dereferenced at once, so the list may hold only words that ParseMode()
        // accepts. The fit is set afterwards because this assigns the whole choice.
        Convert::Choice choice = *Convert::ParseMode(QString::fromLatin1(mode));
        choice.fit = Convert::Fit::Fit;
        cells.append({ QString::fromLatin1(mode), Convert::Place(picture, choice, kFrame) });
    }
    return cells;
}

// The same picture toned before it is converted: --auto-levels alone, then with a gamma that
// lifts the dark greens.
QList<Cell> TonedCells(const QImage &picture)
{
    QList<Cell> cells;
    for (const char *words : { "auto-levels", "auto-levels gamma=1.6" }) {
        const Convert::Tone tone = *Convert::ParseTone(QString::fromLatin1(words));
        // Makes the option's words a caption: "auto-levels gamma=1.6" becomes "auto-levels, gamma
        // 1.6", and "auto-levels" has no match and stays.
        const QString shown = QString::fromLatin1(words).replace(QStringLiteral(" gamma="),
                                                                 QStringLiteral(", gamma "));
        for (const char *mode : { "threshold", "floyd", "atkinson" }) {
            Convert::Choice choice = *Convert::ParseMode(QString::fromLatin1(mode));
            choice.fit = Convert::Fit::Fit;
            cells.append({ QString::fromLatin1(mode) + QStringLiteral(", ") + shown,
                           Convert::Place(picture, choice, kFrame, tone) });
        }
    }
    return cells;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and text drawing need the application object, so it comes before any picture is made.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QImage scene = Scene();
    const QList<Cell> cells = Cells(QStringLiteral("photo"), scene) + TonedCells(scene)
        + Cells(QStringLiteral("logo"), Logo());

    // Rounds up so that a part-filled last row still gets its space: 18 cells make 6 rows, 19
    // would make 7.
    const int rows = int((cells.size() + kColumns - 1) / kColumns);
    // The step from one cell to the next, one gap included; the extra kGap in the sheet's size is
    // the far margin. The width is 3 * 252 + 12 = 768.
    const QSize cell(kFrame.width() + kGap, kFrame.height() + kLabel + kGap);
    QImage strip(kColumns * cell.width() + kGap, rows * cell.height() + kGap, QImage::Format_RGB32);
    strip.fill(QColor(235, 235, 235));
    QPainter p(&strip);
    QFont font;
    font.setPixelSize(14);
    p.setFont(font);
    for (int i = 0; i < cells.size(); ++i) {
        // Cell 4 is in column 1, row 1, so its corner is at 12 + 252 = 264 across and 12 + 162 =
        // 174 down.
        const QPoint corner(kGap + (i % kColumns) * cell.width(),
                            kGap + (i / kColumns) * cell.height());
        // Set again for each cell, as the border below changes the pen.
        p.setPen(QColor(40, 40, 40));
        p.drawText(QRect(corner, QSize(kFrame.width(), kLabel)), Qt::AlignLeft | Qt::AlignVCenter,
                   cells[i].label);
        const QPoint at = corner + QPoint(0, kLabel);
        p.setPen(QColor(160, 160, 160));
        // A one-pixel outline covers one pixel more than the rectangle's size, so 241 x 129 from
        // one pixel up and left runs just outside the picture and hides none of its dots.
        p.drawRect(QRect(at - QPoint(1, 1), kFrame + QSize(1, 1)));
        p.drawImage(at, cells[i].image);
    }
    p.end();
    if (!strip.save(QString::fromLocal8Bit(argv[1]), "png")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
