/*
 * Builds the style sheet strings of the flat controls from the header's colours. Labels and
 * buttons share one template and differ in the selector and the added rules; the other controls
 * have templates of their own.
 */
#include "uistyle.h"

namespace {

// Alpha is dropped, and an invalid colour comes out as black, so a caller that wants transparency
// has to test isValid() first.
QString CssColour(const QColor &c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A caption's ink, ground and border; `rest`: what the kind of widget adds.
QString CaptionSheet(const QString &widget, const QColor &text, const QColor &back, bool bordered,
                     const QString &rest)
{
    // `rest` lands inside the braces after a semicolon, so it must be whole declarations.
    return QStringLiteral("%1 { color: %2; background: %3; border: %4; padding: 0;%5 }")
        .arg(widget, CssColour(text),
             back.isValid() ? CssColour(back) : QStringLiteral("transparent"),
             bordered ? QStringLiteral("1px solid ") + CssColour(kBorderColour)
                      : QStringLiteral("none"),
             rest);
}

} // namespace

QString LabelSheet(const QColor &text, const QColor &back, bool bordered)
{
    return CaptionSheet(QStringLiteral("QLabel"), text, back, bordered, QString());
}

QString ButtonSheet(const QColor &text, const QColor &back, bool bordered)
{
    return CaptionSheet(QStringLiteral("QPushButton"), text, back, bordered,
                        QStringLiteral(" margin: 0; outline: none;"));
}

// Both colours must be valid here: there is no transparent case as in CaptionSheet().
QString TextBoxSheet(const QColor &text, const QColor &back)
{
    return QStringLiteral(
               "QLineEdit { color: %1; background: %2; border: 1px solid %3; padding: 0; }")
        .arg(CssColour(text), CssColour(back), CssColour(kBorderColour));
}

QString FileListSheet()
{
    return QStringLiteral("QListWidget { color: %1; background: %2; border: 1px solid %3; }")
        .arg(CssColour(kLabelText), CssColour(kWindowColour), CssColour(kBorderColour));
}

QString OptionSheet()
{
    // The second rule changes only the ground; ink and border still come from the first.
    return QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; }"
                          "QPushButton:checked, QPushButton:pressed { background: %4; }")
        .arg(CssColour(kTitleText), CssColour(kWindowColour), CssColour(kBorderColour),
             CssColour(kBarColour));
}
