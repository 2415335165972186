#include "textframe.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Content {

namespace {

// How many dots wider a stroke is drawn when a face has no bold of its own.
int BoldDots(int size)
{
    return std::max(1, size / 16);
}

int BlackDots(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    QImage dots(metrics.horizontalAdvance(text) + 2 * metrics.height(), 2 * metrics.height(),
                QImage::Format_RGB32);
    dots.fill(Qt::white);
    {
        QPainter painter(&dots);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(metrics.height(), metrics.ascent() + metrics.height() / 2, text);
    }
    int black = 0;
    for (int y = 0; y < dots.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(dots.constScanLine(y));
        for (int x = 0; x < dots.width(); ++x)
            black += qGray(row[x]) < 128;
    }
    return black;
}

// Whether Qt's bold of the font has more black dots than its regular: not so for a face
// without a bold one at that size, nor for a bold bitmap that is drawn as the regular one
// (Terminus at 12 dots).
bool QtBoldIsBolder(const QFont &regular)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    const QString key = regular.key();
    {
        const QMutexLocker lock(&mutex);
        if (const auto found = known.constFind(key); found != known.constEnd())
            return *found;
    }
    QFont bold = regular;
    bold.setWeight(QFont::Bold);
    const QString probe = QStringLiteral("Hm");
    const bool bolder = BlackDots(bold, probe) > BlackDots(regular, probe);
    const QMutexLocker lock(&mutex);
    known.insert(key, bolder);
    return bolder;
}

// The family's style that is `style` made bold ("Oblique": "Bold Oblique"); empty when it has
// none.
QString BoldStyleOf(const QString &family, const QString &style)
{
    for (const QString &candidate : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, candidate) < QFont::DemiBold)
            continue;
        QString rest = candidate;
        rest.remove(QStringLiteral("Bold"), Qt::CaseInsensitive);
        if (rest.simplified().compare(style.simplified(), Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return {};
}

QFont FontFor(const TextStyle &style, int size)
{
    const QStringList families
        = style.family.isEmpty() ? DefaultFamilies(size) : QStringList { style.family };
    QString face = style.fontStyle;
    bool bold = style.bold;
    if (bold && !face.isEmpty()) {
        // A style named outweighs a weight in Qt's choice; the bold one of that style is meant.
        if (const QString boldStyle = BoldStyleOf(families.first(), face); !boldStyle.isEmpty())
            face = boldStyle;
        bold = false;
    }
    QFont font = CrispFont(families, face, size, false);
    if (bold && QtBoldIsBolder(font))
        font = CrispFont(families, face, size, true);
    // Otherwise emboldened as dots, not by Qt, so that nothing is emboldened twice.
    if (style.bold && !DrawsBold(font)) {
        // Room for the wider strokes, so that letters do not run into each other.
        font.setLetterSpacing(QFont::AbsoluteSpacing, BoldDots(font.pixelSize()));
    }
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
    int pixelSize = 0; // the font's, which a bitmap face may have smaller than asked
};

Laid Lay(const QStringList &paragraphs, const QFont &font, int width)
{
    Laid laid;
    laid.pixelSize = font.pixelSize();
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

// The same face without any emboldening, for a glyph run Qt would embolden itself or not at
// all: its dots are emboldened here instead, the same way for every face.
QRawFont Unemboldened(const QRawFont &raw)
{
    QFont font(raw.familyName());
    font.setStyleName(raw.styleName());
    font.setPixelSize(int(raw.pixelSize()));
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias
                                               | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    return QRawFont::fromFont(font);
}

bool BoldFace(const QRawFont &raw)
{
    return QFontDatabase::weight(raw.familyName(), raw.styleName()) >= QFont::DemiBold;
}

// Each dot black or white, whatever the font engine did.
void MakeBlackAndWhite(QImage &dots)
{
    for (int y = 0; y < dots.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(dots.scanLine(y));
        for (int x = 0; x < dots.width(); ++x)
            row[x] = qGray(row[x]) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
}

// The black dots of `thin` made `extra` dots wider to the right, onto `dots`.
void Embolden(const QImage &thin, int extra, QImage &dots)
{
    for (int y = 0; y < thin.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(thin.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(dots.scanLine(y));
        for (int x = 0; x < thin.width(); ++x) {
            if ((in[x] & 0xffffff) != 0)
                continue;
            for (int i = x; i <= std::min(x + extra, int(thin.width()) - 1); ++i)
                out[i] = qRgb(0, 0, 0);
        }
    }
}

// `bold`: the glyphs of a face without bold strokes are emboldened as dots.
InkLine DrawLine(const QTextLine &line, int margin, bool bold, int fontSize)
{
    InkLine drawn;
    drawn.origin = QPoint(margin, margin);
    const QSize size(int(std::ceil(line.naturalTextWidth())) + 2 * margin,
                     int(std::ceil(line.height())) + 2 * margin);
    drawn.dots = QImage(size, QImage::Format_RGB32);
    drawn.dots.fill(Qt::white);
    const QPointF at(margin, margin - line.y());
    if (!bold) {
        QPainter painter(&drawn.dots);
        painter.setPen(Qt::black);
        line.draw(&painter, at);
    } else {
        QImage thin(size, QImage::Format_RGB32);
        thin.fill(Qt::white);
        {
            QPainter painter(&drawn.dots);
            QPainter thinPainter(&thin);
            painter.setPen(Qt::black);
            thinPainter.setPen(Qt::black);
            for (QGlyphRun run : line.glyphRuns()) {
                if (BoldFace(run.rawFont())) {
                    painter.drawGlyphRun(at, run);
                } else {
                    run.setRawFont(Unemboldened(run.rawFont()));
                    thinPainter.drawGlyphRun(at, run);
                }
            }
        }
        MakeBlackAndWhite(thin);
        Embolden(thin, BoldDots(fontSize), drawn.dots);
    }
    MakeBlackAndWhite(drawn.dots);
    int left = drawn.dots.width(), right = -1, top = drawn.dots.height(), bottom = -1;
    for (int y = 0; y < drawn.dots.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(drawn.dots.constScanLine(y));
        for (int x = 0; x < drawn.dots.width(); ++x) {
            if ((row[x] & 0xffffff) != 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = y;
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

Drawn DrawAll(const Laid &laid, bool bold, int width)
{
    Drawn drawn;
    const int margin = std::max(2, laid.pixelSize / 2); // room for ink past the outlines
    for (std::size_t i = 0; i < laid.lines.size(); ++i) {
        drawn.lines.push_back(DrawLine(laid.lines[i], margin, bold, laid.pixelSize));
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

// The text drawn in a frame of `size` dots, with the frame's count of lines that show.
struct Rendered
{
    TextFrame frame;
    int shown = 0; // lines with ink placed in the frame
    bool ink = false; // whether any line has ink at all
};

Rendered Render(const QString &text, QSize size, const TextStyle &style)
{
    Rendered rendered;
    TextFrame &frame = rendered.frame;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = lines.split(u'\n');
    // Lines are wrapped at the frame's width, or not at all.
    constexpr int kWhole = 1 << 20;
    int wrap = size.width();
    const auto lay = [&](int fontSize) { return Lay(paragraphs, FontFor(style, fontSize), wrap); };
    const auto drawnFits
        = [&](int fontSize) { return DrawAll(lay(fontSize), style.bold, size.width()).Fits(size); };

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
    const Drawn drawn = DrawAll(laid, style.bold, size.width());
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
        rendered.ink = true;
        // Where row 0 of the line's dots goes.
        const int lineTop = int(laid.lines[i].y()) + shift - line.origin.y();
        if (lineTop + line.ink.top() < 0 || lineTop + line.ink.bottom() >= size.height()) {
            ++frame.cutLines;
            continue;
        }
        ++rendered.shown;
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
    return rendered;
}

} // namespace

TextFrame DrawText(const QString &text, QSize size, const TextStyle &style)
{
    TextFrame frame;
    if (size.isEmpty())
        return frame;
    const int margin = std::max(0, style.margin);
    const QSize area = size - QSize(2 * margin, 2 * margin);
    frame.image = QImage(size, QImage::Format_RGB32);
    frame.image.fill(Qt::white);
    if (area.width() < 1 || area.height() < 1) {
        frame.problem = { TextProblem::Kind::NoRoom, style.size, 0, size, margin };
        return frame;
    }
    Rendered rendered = Render(text, area, style);
    if (rendered.shown == 0) {
        // Nothing of the text would show: say so, and which size would, rather than send a
        // blank frame.
        TextProblem problem;
        problem.size = rendered.frame.size;
        if (!rendered.ink) {
            problem.kind = TextProblem::Kind::NoInk;
        } else {
            problem.kind = TextProblem::Kind::TooLarge;
            if (style.size > 0) {
                TextStyle fitting = style;
                fitting.size = 0;
                const Rendered fit = Render(text, area, fitting);
                if (fit.shown > 0 && fit.frame.cutLines == 0 && fit.frame.cutWords.isEmpty())
                    problem.fittingSize = fit.frame.size;
            }
        }
        frame.size = rendered.frame.size;
        frame.problem = problem;
        return frame;
    }
    frame.size = rendered.frame.size;
    frame.cutWords = rendered.frame.cutWords;
    frame.cutLines = rendered.frame.cutLines;
    QPainter(&frame.image).drawImage(margin, margin, rendered.frame.image);
    return frame;
}

} // namespace Content
