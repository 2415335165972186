#include "textfonts.h"

#include "textframe.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>

namespace Content {

namespace {

// The faces bench/legibility found to read best (the README has its figures): WenQuanYi's
// bitmap song, made for pixels, with Latin letters and Chinese in sizes of 12 to 16 dots
// (xfonts-wqy; its package lets it past Debian's rule against bitmap fonts); at other sizes
// DejaVu Sans for Latin (fonts-dejavu-core) and Noto Sans CJK for Chinese (fonts-noto-cjk).
const QString kPixelFace = QStringLiteral("WenQuanYi Bitmap Song");
const QString kSansLatin = QStringLiteral("DejaVu Sans");
const QString kSansChinese = QStringLiteral("Noto Sans CJK SC");

// A family as Qt lists it when several foundries make one ("Terminus [xos4]"), without the
// foundry: Qt takes each size from whichever foundry has it.
QString WithoutFoundry(const QString &family)
{
    const qsizetype bracket = family.indexOf(QStringLiteral(" ["));
    return bracket > 0 && family.endsWith(u']') ? family.left(bracket) : family;
}

// The pixel sizes a face without outlines has, found by asking Qt for each.
std::vector<int> FixedSizes(const QFont &font)
{
    static QMutex mutex;
    static QHash<QString, std::vector<int>> known;
    const QString key = font.families().join(u',') + u'|' + font.styleName() + u'|'
        + QString::number(font.weight());
    const QMutexLocker lock(&mutex);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    std::vector<int> sizes;
    const QString family = WithoutFoundry(QFontInfo(font).family());
    for (int size = kMinTextSize; size <= kMaxTextSize; ++size) {
        QFont probe = font;
        probe.setPixelSize(size);
        const QFontInfo info(probe);
        if (info.pixelSize() == size && WithoutFoundry(info.family()) == family)
            sizes.push_back(size);
    }
    known.insert(key, sizes);
    return sizes;
}

bool Scalable(const QFont &font)
{
    const QFontInfo info(font);
    return QFontDatabase::isSmoothlyScalable(info.family(), info.styleName());
}

} // namespace

QStringList DefaultFamilies(int size)
{
    const bool pixels = size >= kPixelFontFrom && size < kPixelFontBelow;
    QStringList families;
    for (const QString &family :
         pixels ? QStringList { kPixelFace } : QStringList { kSansLatin, kSansChinese }) {
        if (const auto installed = InstalledFont(family); installed && installed->style.isEmpty())
            families << installed->family;
    }
    if (families.isEmpty())
        families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return families;
}

std::optional<FontFace> InstalledFont(const QString &name)
{
    const QString wanted = name.simplified();
    if (wanted.isEmpty())
        return std::nullopt;
    std::optional<FontFace> best;
    for (const QString &listed : QFontDatabase::families()) {
        if (listed.compare(wanted, Qt::CaseInsensitive) == 0)
            return FontFace { listed, {} };
        const QString family = WithoutFoundry(listed);
        if (family.compare(wanted, Qt::CaseInsensitive) == 0) {
            best = FontFace { family, {} };
            continue;
        }
        // "DejaVu Sans Condensed Bold": the longest family that leaves one of its styles.
        if (wanted.size() <= family.size() + 1 || wanted[family.size()] != u' '
            || !wanted.startsWith(family, Qt::CaseInsensitive)
            || (best && best->family.size() >= family.size()))
            continue;
        const QString rest = wanted.mid(family.size() + 1);
        for (const QString &style : QFontDatabase::styles(listed)) {
            if (style.compare(rest, Qt::CaseInsensitive) == 0)
                best = FontFace { family, style };
        }
    }
    return best;
}

QFont CrispFont(const QStringList &families, const QString &style, int size, bool bold)
{
    QFont font;
    font.setFamilies(families);
    if (!style.isEmpty())
        font.setStyleName(style);
    if (bold)
        font.setWeight(QFont::Bold);
    font.setPixelSize(size);
    // Crisp dots: no grey edges to threshold away, and the same dots whichever window system
    // (or none) the program runs on.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferFullHinting);
    if (!Scalable(font)) {
        // Qt takes a bitmap face at the size nearest to the one asked, which may be larger.
        const std::vector<int> sizes = FixedSizes(font);
        int best = sizes.empty() ? size : sizes.front();
        for (const int fixed : sizes) {
            if (fixed <= size)
                best = fixed;
        }
        font.setPixelSize(best);
    }
    return font;
}

bool DrawsBold(const QFont &font)
{
    const QFontInfo info(font);
    return QFontDatabase::weight(info.family(), info.styleName()) >= QFont::DemiBold;
}

} // namespace Content
