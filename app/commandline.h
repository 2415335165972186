#pragma once
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Pieces the commands and the window's options share.
namespace CommandLine {

// "240x128" (or "240X128"): each number as the X and Y boxes take it; nothing otherwise.
std::optional<QSize> ParseFrameSize(const QString &text);

// --size WxH, the frame's size in dots, read with ParseFrameSize(); its value is the device's
// default frame when not given.
QCommandLineOption FrameSizeOption();

// A --size that ParseFrameSize() did not take, in words.
QString FrameSizeProblem(const QString &text);

// The arguments after the command word, behind the program's name: what
// QCommandLineParser::parse() expects.
QStringList CommandArguments(int argc, char *argv[]);

// The program as a user types it: "morvane", or "morvane send" for a command.
QString ProgramName(const QString &command);

// The parser's help with its usage line naming the program as ProgramName(command), whatever
// path it was started by, in whatever language the help is in, within 80 columns.
QString CommandHelp(const QCommandLineParser &parser, const QString &command);

// --help-all: the help with the options Qt itself takes for the command's application object
// (a window's when gui), on standard output, without a display; ends the program with status
// 0. No application object may be alive: Qt lists its options for the one it is given.
[[noreturn]] void ShowHelpAll(QCommandLineParser &parser, const QString &command, bool gui);

// Qt breaks the lines of a help by characters, and a Chinese character takes two columns:
// lines too wide for columns are broken again, a description going on in its own column.
QString FitHelp(const QString &help, int columns = 80);

// What the parser could not take, in words: an unknown option named as it is typed
// ("--bogus", "-z"), anything else in the parser's own words.
QString ParseError(const QCommandLineParser &parser);

// --row-delay MS: a pause after each row, 0 to kMaxRowDelayMs as every send takes it;
// nothing otherwise. RowDelayProblem(): one that was not taken, in words.
std::optional<int> ParseRowDelay(const QString &text);
QString RowDelayProblem(const QString &text);

// --port's value as the device to open: a name with a slash, or one that is a file in the
// current folder ("vd" beside a virtual display's link), is a path (made absolute); any other
// bare name is a device under /dev ("ttyUSB0").
QString PortPath(const QString &name);

// A wrong invocation: the problem and where to read the usage, on standard error.
void PrintUsageError(const QString &command, const QString &problem);

// Names the program "morvane" and loads the translations: what every command and the window's
// options do first, once their application object exists.
void SetUpApplication();

// A command's application object, set up: a plain one, or for a command that draws text one
// on the off-screen platform (the system's fonts are reached only through a window-system
// plugin, and a text must draw alike with or without a display).
std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[], bool drawsText);

// The start every command shares: its options are described on Parser(), then Parse() answers
// --help, --help-all and a wrong option the same way for each, and the command reads on.
class Preamble
{
public:
    explicit Preamble(QString word); // "send"; empty for the window

    QCommandLineParser &Parser() { return m_parser; }
    const QCommandLineParser &Parser() const { return m_parser; }

    // Parses the arguments (after the command word, if any). The exit status when the command
    // ends here: --help shown, or a usage problem said. --help-all is shown here too unless
    // helpAllLater: the caller first ends its application object, then calls ShowHelpAll().
    std::optional<int> Parse(int argc, char *argv[], bool helpAllLater = false);
    bool HelpAllAsked() const;
    [[noreturn]] void ShowHelpAll(bool gui);

    // A wrong invocation said on standard error; the usage exit status.
    int Usage(const QString &problem) const;

private:
    QString m_word;
    QCommandLineParser m_parser;
};

// Writes a line to standard output or standard error at once, so a reader of a pipe sees
// each line as it happens.
void PrintLine(const QString &line);
void PrintError(const QString &line);

} // namespace CommandLine
