/*
 * Turns command-line text into checked values, and puts help and messages on the standard streams.
 * A usage error runs through the whole output side: CommandHelp builds the text and PrintError
 * writes it. The functions share no state, but CommandHelp needs a QCoreApplication in place for
 * the program's name.
 */
#include "commandline.h"

#include "engine/framesize.h"

#include <QCoreApplication>

#include <cstdio>

namespace CommandLine {

std::optional<QSize> ParseFrameSize(const QString &text)
{
    // Empty parts are kept, so "240x" still makes two parts and the empty one goes to the number
    // check, while "1x2x3" makes three and is refused here.
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        return std::nullopt;
    const QByteArray width = parts[0].toUtf8();
    const QByteArray height = parts[1].toUtf8();
    // The string_view only points into the byte array, so width and height have to be named locals
    // that outlive the call.
    const auto w = FrameSize::Parse(std::string_view(width.constData(), std::size_t(width.size())),
                                    FrameSize::kMinWidth, FrameSize::kMaxWidth);
    const auto h
        = FrameSize::Parse(std::string_view(height.constData(), std::size_t(height.size())),
                           FrameSize::kMinHeight, FrameSize::kMaxHeight);
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

QStringList CommandArguments(int argc, char *argv[])
{
    QStringList arguments;
    // Index 1 is the command word: "prog display -h" becomes "prog", "-h".
    for (int i = 0; i < argc; ++i)
        if (i != 1)
            arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString CommandHelp(const QCommandLineParser &parser, const QString &command)
{
    QString help = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    // An empty name would be found at position 0 and put the command word before the help, hence
    // the -1. A name that isn't found leaves the help as it was.
    if (const qsizetype at = program.isEmpty() ? -1 : help.indexOf(program); at >= 0)
        help.insert(at + program.size(), QLatin1Char(' ') + command);
    return help;
}

void PrintUsageError(const QCommandLineParser &parser, const QString &command,
                     const QString &problem)
{
    PrintError(problem);
    PrintError(CommandHelp(parser, command));
}

void PrintLine(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void PrintError(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

} // namespace CommandLine
