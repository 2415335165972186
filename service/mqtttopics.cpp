/*
 * Turns what arrives over MQTT into something to show: a topic gives an ending, and the ending
 * decides how the payload is read. One table pairs the endings with their topic words; subscribing
 * and recognising a topic both walk it, so the two agree. The payload's size is checked first,
 * then each ending has its own branch. The result carries a problem of kind None on success, and
 * otherwise the facts of the failure.
 */
#include "mqtttopics.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace MqttTopics {

namespace {

bool ValidLevel(QStringView level)
{
    // The count starts at 1, so an empty level fails; ValidPrefix() relies on that to refuse
    // "a//b".
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9_.-]{1,%1}$").arg(kMaxLevelChars));
    return pattern.match(level.toString()).hasMatch();
}

struct EndingRow
{
    Ending ending;
    const char *name;
};

// clang-format off
constexpr EndingRow kEndings[] = {
    { Ending::Text,    "text" },
    { Ending::Picture, "picture" },
    { Ending::Layout,  "layout" },
    { Ending::Values,  "values" },
    { Ending::Pattern, "pattern" },
    { Ending::Qr,      "qr" },
};
// clang-format on

// A text as --text takes it: UTF-8, the line breaks that end it left out.
Problem ReadText(const QByteArray &payload, QString &text)
{
    Problem problem;
    QStringDecoder decode(QStringDecoder::Utf8);
    text = decode(payload);
    if (decode.hasError()) {
        problem.kind = Problem::Kind::NotUtf8;
        return problem;
    }
    // Only the breaks at the end go: "a\r\n\n" becomes "a", while spaces and inner breaks stay.
    // The length below is therefore measured without them, in UTF-16 units.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (text.size() > Content::kMaxTextChars) {
        problem.kind = Problem::Kind::TooLong;
        problem.chars = text.size();
    } else if (text.trimmed().isEmpty()) {
        problem.kind = Problem::Kind::Empty;
    }
    return problem;
}

} // namespace

QString EndingName(Ending ending)
{
    for (const EndingRow &row : kEndings)
        if (row.ending == ending)
            return QLatin1String(row.name);
    return {};
}

QList<Ending> Endings()
{
    QList<Ending> endings;
    for (const EndingRow &row : kEndings)
        endings << row.ending;
    return endings;
}

bool ValidName(const QString &name)
{
    // A display named "all" would make Topic() and AllTopic() the same topic.
    return ValidLevel(name) && name != kAll;
}

bool ValidPrefix(const QString &prefix)
{
    if (prefix.isEmpty() || prefix.size() > 4 * kMaxLevelChars)
        return false;
    // split() keeps empty parts, so a leading, trailing or doubled slash gives an empty level and
    // the prefix is refused.
    for (QStringView level : QStringView(prefix).split(u'/'))
        if (!ValidLevel(level))
            return false;
    return true;
}

QString NameOfDevice(const QString &device)
{
    const QString name = QFileInfo(device).fileName();
    return ValidName(name) ? name : QString();
}

QStringList Names::Subscriptions() const
{
    QStringList topics;
    for (const EndingRow &row : kEndings) {
        // Six rows give twelve topics: with prefix "home" and name "desk", home/desk/text,
        // home/all/text and so on.
        topics << Topic(QLatin1String(row.name));
        topics << AllTopic(QLatin1String(row.name));
    }
    return topics;
}

std::optional<Ending> Names::EndingOf(QByteArrayView topic) const
{
    for (const EndingRow &row : kEndings) {
        const QString last = QLatin1String(row.name);
        // The whole topic is compared, not its last level, so a longer topic or another display's
        // name does not match.
        if (topic == Topic(last).toUtf8() || topic == AllTopic(last).toUtf8())
            return row.ending;
    }
    return std::nullopt;
}

Read ReadPayload(Ending ending, const QByteArray &payload, const QString &shownAs)
{
    Read read;
    // A reference into read: what the branches below assign to problem lands in the value
    // returned.
    Problem &problem = read.problem;
    if (payload.size() > kMaxPayloadBytes) {
        problem.kind = Problem::Kind::TooLarge;
        problem.bytes = payload.size();
        problem.limit = kMaxPayloadBytes;
        return read;
    }
    switch (ending) {
    case Ending::Text:
    case Ending::Qr: {
        QString text;
        problem = ReadText(payload, text);
        if (problem.IsNone())
            read.source = ending == Ending::Text ? Source::Text(text) : Source::Qr(text);
        return read;
    }
    case Ending::Picture:
        // Whether it is a picture is found when it is loaded, off the service's thread.
        if (payload.isEmpty())
            problem.kind = Problem::Kind::NoPicture;
        else
            read.source = Source::PictureData(payload, {});
        return read;
    case Ending::Pattern: {
        const QString word = QString::fromUtf8(payload).trimmed();
        const std::optional<Content::Pattern> pattern = Content::ParsePattern(word);
        if (!pattern) {
            problem.kind = Problem::Kind::NoPattern;
            // Cut to 64 characters, so that a payload of megabytes is not carried along in its own
            // problem.
            problem.word = word.left(kMaxLevelChars);
        } else {
            read.source = Source::Pattern(*pattern);
        }
        return read;
    }
    case Ending::Layout: {
        if (payload.size() > Content::kMaxLayoutBytes) {
            problem.kind = Problem::Kind::TooLarge;
            problem.bytes = payload.size();
            problem.limit = Content::kMaxLayoutBytes;
            return read;
        }
        const Content::LayoutRead layout = Content::ParseLayout(payload, {}, shownAs);
        if (!layout.Ok()) {
            problem.kind = Problem::Kind::Layout;
            // Only the first problem is kept; first() needs a list that is not empty, so a layout
            // that is not Ok() must list at least one.
            problem.layout = layout.problems.first();
            return read;
        }
        // A layout from the broker names no files of this machine: a picture element would
        // have the service read and show any picture it may read, to whoever may publish.
        for (const Content::LayoutElement &element : layout.layout.elements) {
            if (element.type == QLatin1String("picture")) {
                problem.kind = Problem::Kind::LayoutNamesFile;
                problem.element = element.index + 1;
                return read;
            }
        }
        // The parse served as a check only: the source carries the payload's bytes, not the parsed
        // elements.
        read.source.kind = SourceKind::Layout;
        read.source.bytes = payload;
        return read;
    }
    case Ending::Values: {
        if (payload.size() > Content::kMaxValuesBytes) {
            problem.kind = Problem::Kind::TooLarge;
            problem.bytes = payload.size();
            problem.limit = Content::kMaxValuesBytes;
            return read;
        }
        const Content::ValuesRead values = Content::ParseValues(payload, shownAs);
        if (!values.Ok()) {
            problem.kind = Problem::Kind::Values;
            problem.values = values.problem;
        } else {
            read.values = values.values;
        }
        return read;
    }
    }
    return read;
}

} // namespace MqttTopics
