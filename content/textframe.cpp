#include "textframe.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <memory>
#include <vector>

namespace Content {

namespace {

// The set-up installs fonts-arphic-uming: Latin letters and Chinese in one face.
const QString kCjkFamily = QStringLiteral("AR PL UMing CN");

QFont FontFor(const QString &family, int size)
{
    QFont font(family);
    font.setPixelSize(size);
    // Crisp dots: no grey edges to threshold away, and the same dots whichever window system
    // (or none) the program runs on.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Text is placed and fitted by its ink, not by the room the font keeps around letters (a
// clock's digits have none of the room kept for accents and descenders). While a size is
// sought the ink is taken from the glyphs' outlines, which costs no drawing; the size found is
// drawn, and its drawn ink placed.
struct Laid
{
    std::vector<std::unique_ptr<QTextLayout>> layouts;
    std::vector<QTextLine> lines;
    std::vector<QString> texts; // each line's words
    std::vector<QRectF> inks; // each line's ink by the outlines, in the layouts' coordinates
};

Laid Lay(const QStringList &paragraphs, const QFont &font, int width)
{
    Laid laid;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    qreal top = 0;
    for (const QString &paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, top));
            top += std::ceil(line.height());
            QRectF ink;
            for (const QGlyphRun &run : line.glyphRuns())
                ink |= run.boundingRect();
            laid.lines.push_back(line);
            laid.texts.push_back(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            laid.inks.push_back(ink);
        }
        layout->endLayout();
        laid.layouts.push_back(std::move(layout));
    }
    return laid;
}

bool FitsByOutlines(const Laid &laid, QSize frame)
{
    QRectF block;
    for (const QRectF &ink : laid.inks) {
        if (ink.width() > frame.width())
            return false;
        block |= ink;
    }
    return block.height() <= frame.height();
}

// One line drawn by itself, and where its ink is.
struct InkLine
{
    QImage dots; // white, the line's ink black
    QPoint origin; // where the line's own top-left lies in `dots`
    QRect ink; // in `dots`; empty for a line without ink
};

InkLine DrawLine(const QTextLine &line, int margin)
{
    InkLine drawn;
    drawn.origin = QPoint(margin, margin);
    drawn.dots = QImage(int(std::ceil(line.naturalTextWidth())) + 2 * margin,
                        int(std::ceil(line.height())) + 2 * margin, QImage::Format_RGB32);
    drawn.dots.fill(Qt::white);
    {
        QPainter painter(&drawn.dots);
        painter.setPen(Qt::black);
        line.draw(&painter, QPointF(margin, margin - line.y()));
    }
    // Whatever the font engine did, each dot is black or white.
    int left = drawn.dots.width(), right = -1, top = drawn.dots.height(), bottom = -1;
    for (int y = 0; y < drawn.dots.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(drawn.dots.scanLine(y));
        for (int x = 0; x < drawn.dots.width(); ++x) {
            const bool black = qGray(row[x]) < 128;
            row[x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            if (black) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    if (right >= 0)
        drawn.ink = QRect(QPoint(left, top), QPoint(right, bottom));
    return drawn;
}

} // namespace

std::optional<Align> ParseAlign(QStringView text)
{
    if (text == u"left")
        return Align::Left;
    if (text == u"centre" || text == u"center")
        return Align::Centre;
    if (text == u"right")
        return Align::Right;
    return std::nullopt;
}

QString DefaultFamily()
{
    if (const auto cjk = InstalledFamily(kCjkFamily))
        return *cjk;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

std::optional<QString> InstalledFamily(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const QString &family : QFontDatabase::families()) {
        if (family.compare(wanted, Qt::CaseInsensitive) == 0)
            return family;
    }
    return std::nullopt;
}

QString Unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()
            && (text[i + 1] == u'n' || text[i + 1] == u'\\')) {
            out += text[i + 1] == u'n' ? QChar(u'\n') : QChar(u'\\');
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// Every line of a layout drawn, and the block's ink.
struct Drawn
{
    std::vector<InkLine> lines;
    QStringList tooWide;
    int inkTop = 0; // from the first line's top
    int inkBottom = -1;

    int InkHeight() const { return inkBottom - inkTop + 1; }
    bool Fits(QSize frame) const { return tooWide.isEmpty() && InkHeight() <= frame.height(); }
};

Drawn DrawAll(const Laid &laid, int fontSize, int width)
{
    Drawn drawn;
    const int margin = std::max(2, fontSize / 2); // room for ink past the outlines
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        drawn.lines.push_back(DrawLine(laid.lines[i], margin));
        const InkLine &line = drawn.lines.back();
        if (line.ink.isEmpty())
            continue;
        if (line.ink.width() > width)
            drawn.tooWide << laid.texts[i];
        const int top = int(laid.lines[i].y()) + line.ink.top() - line.origin.y();
        const int bottom = int(laid.lines[i].y()) + line.ink.bottom() - line.origin.y();
        drawn.inkTop = drawn.inkBottom < drawn.inkTop ? top : std::min(drawn.inkTop, top);
        drawn.inkBottom = std::max(drawn.inkBottom, bottom);
    }
    return drawn;
}

} // namespace

TextFrame DrawText(const QString &text, QSize size, const TextStyle &style)
{
    TextFrame frame;
    if (size.isEmpty())
        return frame;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = lines.split(u'\n');
    const QString family = style.family.isEmpty() ? DefaultFamily() : style.family;
    // Lines are wrapped at the frame's width, or not at all.
    constexpr int kWhole = 1 << 20;
    int wrap = size.width();
    const auto lay = [&](int fontSize) { return Lay(paragraphs, FontFor(family, fontSize), wrap); };
    const auto drawnFits
        = [&](int fontSize) { return DrawAll(lay(fontSize), fontSize, size.width()).Fits(size); };

    int fontSize = style.size;
    if (fontSize <= 0) {
        // The largest size at which every line fits, fewer dots never needing more room. The
        // glyphs' outlines find it without drawing, a little small (they are boxes); the
        // dots drawn settle it. 0: none fits.
        const auto largestByOutlines = [&] {
            int low = kMinTextSize;
            int high = std::min(kMaxTextSize, std::max(kMinTextSize, 2 * size.height()));
            if (!FitsByOutlines(lay(low), size))
                return 0;
            while (low < high) {
                const int middle = (low + high + 1) / 2;
                if (FitsByOutlines(lay(middle), size))
                    low = middle;
                else
                    high = middle - 1;
            }
            return low;
        };
        // A label or a reading keeps its lines as written ("21.5 °C" on one line); a sentence
        // is wrapped, when that makes it half as large again.
        const int wrapped = largestByOutlines();
        wrap = kWhole;
        const int whole = largestByOutlines();
        if (whole == 0 || wrapped * 2 >= whole * 3)
            wrap = size.width();
        int low = std::max(kMinTextSize, wrap == kWhole ? whole : wrapped);
        while (low > kMinTextSize && !drawnFits(low))
            --low;
        int high = std::min(kMaxTextSize, low + low / 4 + 1);
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (drawnFits(middle))
                low = middle;
            else
                high = middle - 1;
        }
        fontSize = low;
    }

    const Laid laid = lay(fontSize);
    const Drawn drawn = DrawAll(laid, fontSize, size.width());
    frame.size = fontSize;
    frame.cutWords = drawn.tooWide;

    // The block's ink centred from top to bottom; a block too tall starts at the top.
    const int inkHeight = drawn.InkHeight();
    const int shift = inkHeight <= size.height() ? (size.height() - inkHeight) / 2 - drawn.inkTop
                                                 : -drawn.inkTop;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (std::size_t i = 0; i < drawn.lines.size(); ++i) {
        const InkLine &line = drawn.lines[i];
        if (line.ink.isEmpty())
            continue;
        // Where row 0 of the line's dots goes.
        const int lineTop = int(laid.lines[i].y()) + shift - line.origin.y();
        if (lineTop + line.ink.top() < 0 || lineTop + line.ink.bottom() >= size.height()) {
            ++frame.cutLines;
            continue;
        }
        const int spare = size.width() - line.ink.width();
        const int inkLeft = spare < 0     ? 0
            : style.align == Align::Left  ? 0
            : style.align == Align::Right ? spare
                                          : spare / 2;
        const int dx = inkLeft - line.ink.left();
        for (int y = line.ink.top(); y <= line.ink.bottom(); ++y) {
            const auto *in = reinterpret_cast<const QRgb *>(line.dots.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(lineTop + y));
            for (int x = std::max(line.ink.left(), -dx);
                 x <= line.ink.right() && x + dx < size.width(); ++x) {
                if ((in[x] & 0xffffff) == 0)
                    out[x + dx] = qRgb(0, 0, 0);
            }
        }
    }
    frame.image = image;
    return frame;
}

} // namespace Content
