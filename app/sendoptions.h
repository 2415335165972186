#pragma once
#include "content/layout.h"
#include "content/pattern.h"
#include "content/textfile.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "engine/pacer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <functional>
#include <optional>
#include <variant>

class SendText
{
    Q_DECLARE_TR_FUNCTIONS(SendText)
};

using Content::kMaxTextChars;
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;
constexpr int kMaxIntervalSeconds = 86400;

// What `morvane send` was asked to do, every argument checked.
struct SendRequest
{
    QStringList pictures; // "-" for standard input
    QStringList texts; // --text, in turn, their escapes resolved
    std::optional<QByteArray> inputRead; // what --text - took from standard input
    QString textFile; // --text-file, or empty
    std::optional<Content::Pattern> pattern;
    std::optional<QString> qr; // --qr
    QString layout; // --layout, or empty
    QString valuesFile; // --values, or empty
    QList<Content::Setting> settingsOfLayout; // --set, in order
    Content::TextStyle style;

    QSize frame;
    std::optional<QString> port; // else the window's rule
    QString settings;
    std::optional<QString> output; // a file or standard output instead of the line
    bool invert = false;
    int rowDelayMs = 0;
    PaceMode pace = PaceMode::Nominal;
    bool quiet = false;
    bool preview = false; // each frame in braille on standard error before it is sent

    Convert::Choice choice;
    Convert::Tone tone;

    std::optional<int> intervalMs; // else an animation's own delays, and none between frames
    std::optional<int> frameNumber; // only this frame of each picture
    bool loop = false;
    bool watch = false;
};

// Another command that takes send's sources and display options, checked with the same words
// (serve, whose source is the one shown first).
struct SourceCommand
{
    QString word; // "serve": named in its help and its messages
    QString description;
    QString picturesHelp; // the positional argument's
    QList<QCommandLineOption> own; // options of its own, listed first
    // Reads its own options once send's are read; a usage problem in words, else empty.
    std::function<QString(const QCommandLineParser &, SendRequest &)> readOwn;
    QStringList notTaken; // send's options it does not take: left out of its help, refused
    QMap<QString, QString> help; // send's options it describes in words of its own
    bool sourceOptional = false;
};

// "nominal" or "line", as --pace and a display's file take it.
std::optional<PaceMode> ParsePaceMode(const QString &text);
QString PaceModeName(PaceMode mode);

// Reads and checks the arguments of `morvane send` (or of another command that takes its
// sources). An exit status instead when the program ends here: the help was shown, or a usage
// problem was said.
std::variant<SendRequest, int> ReadSendArguments(int argc, char *argv[],
                                                 const SourceCommand *command = nullptr);
