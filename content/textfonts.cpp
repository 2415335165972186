#include "textfonts.h"

#include "textframe.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>

#include <mutex>

namespace Content {

namespace {

// Latin and Chinese faces made for pixels (xfonts-terminus, xfonts-wqy), and plain sans faces
// for larger sizes (fonts-dejavu-core, fonts-noto-cjk); the set-up installs all four.
const QString kPixelLatin = QStringLiteral("Terminus");
const QString kPixelChinese = QStringLiteral("WenQuanYi Bitmap Song");
const QString kSansLatin = QStringLiteral("DejaVu Sans");
const QString kSansChinese = QStringLiteral("Noto Sans CJK SC");

// Terminus comes as one file a size and weight (ter-u16n: 16 dots, normal). Debian's
// fontconfig rejects bitmap fonts unless a package accepts its own; Terminus accepts only its
// OpenType bitmap file, whose sizes past the first Qt does not see. The files are Debian's
// alone, not the user's, so they are handed to Qt as the application's fonts.
const QString kPixelFontFiles = QStringLiteral("ter-u*[nb]_unicode.pcf.gz");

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

void RegisterPixelFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList folders = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                              QStringLiteral("fonts/X11/misc"),
                                                              QStandardPaths::LocateDirectory);
        QStringList seen;
        for (const QString &folder : folders) {
            const QDir dir(folder);
            for (const QString &name : dir.entryList({ kPixelFontFiles }, QDir::Files)) {
                if (seen.contains(name))
                    continue; // the same size from a folder earlier in the search path wins
                seen << name;
                QFontDatabase::addApplicationFont(dir.filePath(name));
            }
        }
    });
}

QStringList DefaultFamilies(int size)
{
    RegisterPixelFonts();
    const bool pixels = size >= kPixelFontFrom && size < kPixelFontBelow;
    QStringList families;
    for (const QString &family : pixels ? QStringList { kPixelLatin, kPixelChinese }
                                        : QStringList { kSansLatin, kSansChinese }) {
        if (const auto installed = InstalledFont(family); installed && installed->style.isEmpty())
            families << installed->family;
    }
    if (families.isEmpty())
        families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return families;
}

std::optional<FontFace> InstalledFont(const QString &name)
{
    RegisterPixelFonts();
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
