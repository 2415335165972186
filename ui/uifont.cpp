/*
 * Picks one installed typeface that can draw the window's Chinese captions and builds fonts of it
 * at a requested point size.
 */
#include "uifont.h"

#include <QFontDatabase>
#include <QStringList>

QString UiFontFamily()
{
    // The search runs once, on the first call, so the QGuiApplication must exist by then; a font
    // installed later goes unnoticed.
    static const QString family = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *wanted : { "SimSun", "Noto Serif CJK SC", "AR PL UMing CN" }) {
            if (installed.contains(QLatin1String(wanted), Qt::CaseInsensitive))
                return QString::fromLatin1(wanted);
        }
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (!chinese.isEmpty())
            return chinese.first();
        // No Chinese face at all: the captions fall back to whatever the system substitutes.
        return QStringLiteral("SimSun");
    }();
    return family;
}

QFont UiFont(double points, bool bold)
{
    QFont font(UiFontFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
