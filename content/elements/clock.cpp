// {"type": "clock", "x", "y", "w", "h", "format": Qt's date-time format, and text's font,
// size, align and bold}: the time now, drawn as a text is.
#include "textbox.h"

#include <QLocale>

namespace Content::Elements {

namespace Clock {

const QString kDefaultFormat = QStringLiteral("HH:mm");

struct Fields
{
    QRect box;
    QString format;
    TextBox::Look look;
};

constexpr Key kKeys[] = {
    Dots(QLatin1StringView("x")),
    Dots(QLatin1StringView("y")),
    Extent(QLatin1StringView("w")),
    Extent(QLatin1StringView("h")),
    { QLatin1StringView("format"), Takes::Text },
    TextBox::kFont,
    TextBox::kSize,
    TextBox::kAlign,
    TextBox::kBold,
};

// Whether the format shows seconds (or less): letters between single quotes are text.
bool ShowsSeconds(const QString &format)
{
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u's' || c == u'z'))
            return true;
    }
    return false;
}

// When the clock shows the next second or minute; a format of hours or days changes at most
// as often, so the minute is early enough.
QDateTime NextChange(const QDateTime &now, bool seconds)
{
    const QTime time = now.time();
    QDateTime start = now;
    start.setTime(QTime(time.hour(), time.minute(), seconds ? time.second() : 0));
    return start.addSecs(seconds ? 1 : 60);
}

std::optional<Fields> Read(ElementReader &reader)
{
    const std::optional<QRect> box = reader.Box();
    const QString format = reader.Text(QLatin1StringView("format")).value_or(kDefaultFormat);
    const std::optional<TextBox::Look> look = TextBox::ReadLook(reader);
    if (!box || !look)
        return std::nullopt;
    return Fields { *box, format, *look };
}

void Draw(const Fields &fields, Canvas &canvas)
{
    const QDateTime now = canvas.Now();
    canvas.ChangesAt(NextChange(now, ShowsSeconds(fields.format)));
    // Day and month names in the user's language.
    TextBox::Draw(QLocale().toString(now, fields.format), fields.box, fields.look,
                  QLatin1StringView("format"), canvas);
}

} // namespace Clock

extern const ElementKind kClockElement;
const ElementKind kClockElement = { QLatin1StringView("clock"), Clock::kKeys,
                                    ReadThenDraw<Clock::Fields, Clock::Read, Clock::Draw> };

} // namespace Content::Elements
