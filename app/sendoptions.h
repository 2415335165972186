#pragma once
#include "content/pattern.h"
#include "content/textframe.h"
#include "convert/conversion.h"

#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class SendText
{
    Q_DECLARE_TR_FUNCTIONS(SendText)
};

// More than a frame of 240 x 128 dots can show at the smallest size, many times over.
constexpr qsizetype kMaxTextChars = 10000;
constexpr qint64 kMaxInputBytes = 64 * 1024 * 1024;
constexpr int kMaxIntervalSeconds = 86400;

// What `morvane send` was asked to do, every argument checked.
struct SendRequest
{
    QStringList pictures; // "-" for standard input
    QStringList texts; // --text, in turn, their escapes resolved
    QString textFile; // --text-file, or empty
    std::optional<Content::Pattern> pattern;
    Content::TextStyle style;

    QSize frame;
    std::optional<QString> port; // else the window's rule
    QString settings;
    std::optional<QString> output; // a file or standard output instead of the line
    bool invert = false;
    int rowDelayMs = 0;
    bool quiet = false;

    Convert::Choice choice;
    Convert::Tone tone;

    std::optional<int> intervalMs; // else an animation's own delays, and none between frames
    std::optional<int> frameNumber; // only this frame of each picture
    bool loop = false;
    bool watch = false;
};

// Reads and checks the arguments of `morvane send`. An exit status instead when the program
// ends here: the help was shown, or a usage problem was said.
std::variant<SendRequest, int> ReadSendArguments(int argc, char *argv[]);

// The file's text as --text-file takes it, with the same line rules as --text; nullopt when it
// cannot be read, is no regular file (opened without waiting for a FIFO's writer), is longer
// than kMaxTextChars or holds nothing printable (problem says which, in words; missing, when
// given, whether the path names nothing at all).
std::optional<QString> ReadTextFile(const QString &path, QString *problem, bool *missing = nullptr);

// Whether a text has anything to draw: a text of controls, format characters and spaces
// is as empty as no text.
bool HasPrintable(const QString &text);
