#pragma once
#include <QCommandLineParser>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

// Pieces the display and decode commands share.
namespace CommandLine {

// "240x128" (or "240X128"): each number as the X and Y boxes take it; nothing otherwise.
std::optional<QSize> ParseFrameSize(const QString &text);

// The arguments after the command word, behind the program's name: what
// QCommandLineParser::parse() expects.
QStringList CommandArguments(int argc, char *argv[]);

// The parser's help with the command word after the program's name in its usage line, in
// whatever language the help is in.
QString CommandHelp(const QCommandLineParser &parser, const QString &command);

// A wrong invocation: the problem, then the command's help, on standard error.
void PrintUsageError(const QCommandLineParser &parser, const QString &command,
                     const QString &problem);

// Writes a line to standard output or standard error at once, so a reader of a pipe sees
// each line as it happens.
void PrintLine(const QString &line);
void PrintError(const QString &line);

} // namespace CommandLine
