#pragma once
#include "send/source.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The MQTT door's topics and what a message on one of them asks for, apart from any broker so
// that it can be fuzzed. A display listens under PREFIX/NAME/... and PREFIX/all/...; the
// prefix and the name are checked so that neither can bring in a wildcard ('+', '#'), a level
// of its own ('/') or a topic the broker keeps for itself ('$SYS').
namespace MqttTopics {

// The largest payload taken: the largest picture HTTP takes.
inline constexpr qint64 kMaxPayloadBytes = 64 * 1024 * 1024;
// Longest name and prefix level.
inline constexpr qsizetype kMaxLevelChars = 64;

// What a message asks for, by the last level of its topic.
enum class Ending { Text, Picture, Layout, Values, Pattern, Qr };
QString EndingName(Ending ending);
QList<Ending> Endings();

// The level every display listens under besides its own name.
inline const QString kAll = QStringLiteral("all");

// A display's name: letters, digits, '_', '-' and '.', at most kMaxLevelChars, and not "all".
bool ValidName(const QString &name);
// One or more levels of the same characters joined by '/'.
bool ValidPrefix(const QString &prefix);
// A name made from a device's path (its base name) when none is given; empty if it gives none
// that ValidName() takes.
QString NameOfDevice(const QString &device);

struct Names
{
    QString prefix;
    QString name;
    QString Topic(const QString &last) const { return prefix + u'/' + name + u'/' + last; }
    QString AllTopic(const QString &last) const { return prefix + u'/' + kAll + u'/' + last; }
    // What the door subscribes to: each ending, under its name and under all.
    QStringList Subscriptions() const;
    // The ending of a topic the door listens on; none for any other topic.
    std::optional<Ending> EndingOf(QByteArrayView topic) const;
};

// Why a payload gives no source, as facts; the door words them.
struct Problem
{
    enum class Kind {
        None,
        TooLarge, // bytes, against limit
        NotUtf8,
        TooLong, // characters, against Content::kMaxTextChars
        Empty, // a text or QR code of nothing
        NoPicture, // an empty payload on picture
        NoPattern, // word: what was sent
        Layout, // layout: the first problem found
        LayoutNamesFile, // element: the index (from 1) of a picture element
        Values, // values
        NoLayout, // values arrived before any layout
    };
    Kind kind = Kind::None;
    qint64 bytes = 0;
    qint64 limit = 0;
    qsizetype chars = 0;
    QString word;
    int element = 0;
    Content::LayoutProblem layout;
    Content::ValuesProblem values;
    bool IsNone() const { return kind == Kind::None; }
};

// A payload read for its ending: the source to show (for Values: only its values, to be merged
// into the layout shown last), or why there is none.
struct Read
{
    Source source;
    Content::LayoutValues values;
    Problem problem;
    bool Ok() const { return problem.IsNone(); }
};
// shownAs: how a layout's or values' problems name where they came from.
Read ReadPayload(Ending ending, const QByteArray &payload, const QString &shownAs = {});

} // namespace MqttTopics
