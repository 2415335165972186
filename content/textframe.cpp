#include "textframe.h"

#include <QFontDatabase>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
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

// One line of text drawn by itself, and where its ink is: text is placed and fitted by its ink,
// not by the room the font keeps around letters (a clock's digits have none of the room kept
// for accents and descenders).
struct InkLine
{
    QImage dots; // white, the line's ink black
    QPoint origin; // where the line's own top-left lies in `dots`
    QRect ink; // in `dots`; empty for a line without ink
    qreal y = 0; // the line's top in the block of lines
};

struct Laid
{
    std::vector<InkLine> lines;
    QStringList tooWide;
    int inkTop = 0; // the block's ink, from the first line's top
    int inkBottom = -1;

    int InkHeight() const { return inkBottom - inkTop + 1; }
    bool Fits(QSize frame) const { return tooWide.isEmpty() && InkHeight() <= frame.height(); }
};

InkLine DrawLine(const QTextLine &line, int margin)
{
    InkLine drawn;
    drawn.y = line.y();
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
    for (int y = 0; y < drawn.dots.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(drawn.dots.scanLine(y));
        for (int x = 0; x < drawn.dots.width(); ++x) {
            const bool black = qGray(row[x]) < 128;
            row[x] = black ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            if (black)
                drawn.ink |= QRect(x, y, 1, 1);
        }
    }
    return drawn;
}

Laid Lay(const QStringList &paragraphs, const QFont &font, QSize frame)
{
    Laid laid;
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    qreal top = 0;
    // Room for letters that reach past their advance (italics, some Chinese strokes).
    const int margin = std::max(2, font.pixelSize() / 2);
    bool inked = false;
    for (const QString &paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(frame.width());
            line.setPosition(QPointF(0, top));
            top += std::ceil(line.height());
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            InkLine drawn = DrawLine(line, margin);
            if (!drawn.ink.isEmpty()) {
                if (drawn.ink.width() > frame.width())
                    laid.tooWide << paragraph.mid(line.textStart(), line.textLength()).trimmed();
                const int inkTop = int(drawn.y) + drawn.ink.top() - drawn.origin.y();
                const int inkBottom = int(drawn.y) + drawn.ink.bottom() - drawn.origin.y();
                laid.inkTop = inked ? std::min(laid.inkTop, inkTop) : inkTop;
                laid.inkBottom = inked ? std::max(laid.inkBottom, inkBottom) : inkBottom;
                inked = true;
            }
            laid.lines.push_back(std::move(drawn));
        }
    }
    return laid;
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

TextFrame DrawText(const QString &text, QSize size, const TextStyle &style)
{
    TextFrame frame;
    if (size.isEmpty())
        return frame;
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = lines.split(u'\n');
    const QString family = style.family.isEmpty() ? DefaultFamily() : style.family;

    int fontSize = style.size;
    if (fontSize <= 0) {
        // The largest size at which every line fits: fewer dots never need more room.
        int low = kMinTextSize;
        int high = std::min(kMaxTextSize, std::max(kMinTextSize, 2 * size.height()));
        if (!Lay(paragraphs, FontFor(family, low), size).Fits(size))
            high = low;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (Lay(paragraphs, FontFor(family, middle), size).Fits(size))
                low = middle;
            else
                high = middle - 1;
        }
        fontSize = low;
    }
    frame.size = fontSize;
    const Laid laid = Lay(paragraphs, FontFor(family, fontSize), size);
    frame.cutWords = laid.tooWide;

    // The block's ink centred from top to bottom; a block too tall starts at the top.
    const int shift = laid.InkHeight() <= size.height()
        ? (size.height() - laid.InkHeight()) / 2 - laid.inkTop
        : -laid.inkTop;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (const InkLine &line : laid.lines) {
        if (line.ink.isEmpty())
            continue;
        const int lineTop = int(line.y) + shift - line.origin.y(); // where dots' row 0 goes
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
