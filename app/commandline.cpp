#include "commandline.h"

#include "exitstatus.h"

#include "engine/framesize.h"
#include "messages/messages.h"
#include "send/displayoptions.h"
#include "serial/porturl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The context lupdate files these words under.
struct CommandLineText
{
    Q_DECLARE_TR_FUNCTIONS(CommandLineText)
};

// The C library's own table of terminal columns, read in a UTF-8 locale whatever the
// process's locale is: outside one, wcwidth() knows no character past ASCII.
locale_t Utf8Locale()
{
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return utf8;
}

// Columns text takes on a terminal, as wcwidth() counts them: two for the wide characters of
// the East Asian scripts and their full-width punctuation, none for combining marks, one for
// the rest (a control character too, which a help does not hold).
int Columns(QStringView text)
{
    const locale_t utf8 = Utf8Locale();
    const locale_t before = utf8 ? ::uselocale(utf8) : locale_t(nullptr);
    int columns = 0;
    for (const char32_t c : text.toUcs4()) {
        const int width = utf8 ? ::wcwidth(wchar_t(c)) : 1;
        columns += width < 0 ? 1 : width;
    }
    if (utf8)
        ::uselocale(before);
    return columns;
}

bool IsWide(QChar c)
{
    return Columns(QStringView(&c, 1)) == 2;
}

// Chinese text has no spaces: a line may break between any two characters, but not before
// closing punctuation nor after opening punctuation.
bool MayBreakBetween(QChar before, QChar after)
{
    static const QString noLineStart = QStringLiteral("，。、；：？！）》」』”’…,.;:?!)]>");
    static const QString noLineEnd = QStringLiteral("（《「『“‘([<");
    return (IsWide(before) || IsWide(after)) && before != u' ' && !noLineStart.contains(after)
        && !noLineEnd.contains(before);
}

// Breaks text into lines of at most width columns, at a space (which goes) or where
// MayBreakBetween(); a word wider than width stays whole.
QStringList Wrap(const QString &text, int width)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        int used = 0;
        qsizetype breakAt = -1;
        bool atSpace = false;
        qsizetype i = start;
        for (; i < text.size(); ++i) {
            if (i > start && text[i] == u' ') {
                breakAt = i;
                atSpace = true;
            } else if (i > start && MayBreakBetween(text[i - 1], text[i])) {
                breakAt = i;
                atSpace = false;
            }
            used += Columns(QStringView(text).mid(i, 1));
            if (used > width && breakAt > start)
                break;
        }
        if (i == text.size()) {
            lines << text.mid(start);
            break;
        }
        lines << text.mid(start, breakAt - start);
        start = breakAt + (atSpace ? 1 : 0);
    }
    return lines;
}

// Lines Qt broke apart: where it broke at a space the space is gone, where it broke inside a
// run of Chinese there was none.
QString Join(const QStringList &pieces)
{
    QString joined;
    for (const QString &piece : pieces) {
        if (!joined.isEmpty() && !piece.isEmpty()
            && !(IsWide(joined.back()) && IsWide(piece.front())))
            joined += u' ';
        joined += piece;
    }
    return joined;
}

} // namespace

namespace CommandLine {

namespace {

// The help's usage line names the program by the path it was started by.
QString NamedAsTyped(QString help, const QString &command)
{
    const QString program
        = QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString();
    const qsizetype at = program.isEmpty() ? -1 : help.indexOf(program);
    if (at >= 0 && at < help.indexOf(QLatin1Char('\n')))
        help.replace(at, program.size(), ProgramName(command));
    return help;
}

} // namespace

std::optional<QSize> ParseFrameSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (parts.size() != 2)
        return std::nullopt;
    const QByteArray width = parts[0].toUtf8();
    const QByteArray height = parts[1].toUtf8();
    const auto w = FrameSize::Parse(std::string_view(width.constData(), std::size_t(width.size())),
                                    FrameSize::kMinWidth, FrameSize::kMaxWidth);
    const auto h
        = FrameSize::Parse(std::string_view(height.constData(), std::size_t(height.size())),
                           FrameSize::kMinHeight, FrameSize::kMaxHeight);
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

QCommandLineOption FrameSizeOption()
{
    using namespace FrameSize;
    return QCommandLineOption(
        QStringLiteral("size"),
        CommandLineText::tr("Frame size in dots, %1..%2 x %3..%4 (default %5x%6).")
            .arg(kMinWidth)
            .arg(kMaxWidth)
            .arg(kMinHeight)
            .arg(kMaxHeight)
            .arg(kDefaultWidth)
            .arg(kDefaultHeight),
        QStringLiteral("WxH"), QStringLiteral("%1x%2").arg(kDefaultWidth).arg(kDefaultHeight));
}

QString FrameSizeProblem(const QString &text)
{
    using namespace FrameSize;
    return CommandLineText::tr(
               "--size takes WxH with a width of %1 to %2 and a height of %3 to %4; it was given "
               "\"%5\".")
        .arg(kMinWidth)
        .arg(kMaxWidth)
        .arg(kMinHeight)
        .arg(kMaxHeight)
        .arg(text);
}

std::optional<int> ParseRowDelay(const QString &text)
{
    bool ok = false;
    const int ms = text.toInt(&ok);
    if (!ok || ms < 0 || ms > kMaxRowDelayMs)
        return std::nullopt;
    return ms;
}

QString RowDelayProblem(const QString &text)
{
    return CommandLineText::tr("The row delay \"%1\" is not valid: give milliseconds from 0 to "
                               "%2.")
        .arg(text)
        .arg(kMaxRowDelayMs);
}

QStringList CommandArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        if (i != 1)
            arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QString ProgramName(const QString &command)
{
    return command.isEmpty() ? QStringLiteral("morvane") : QStringLiteral("morvane ") + command;
}

QString CommandHelp(const QCommandLineParser &parser, const QString &command)
{
    return FitHelp(NamedAsTyped(parser.helpText(), command));
}

void ShowHelpAll(QCommandLineParser &parser, const QString &command, bool gui)
{
    // Qt prints its own options only from process(), which then ends the process: it runs in
    // a child whose output is fitted here.
    std::fflush(stdout);
    int ends[2];
    if (::pipe(ends) != 0) {
        std::perror("morvane");
        std::exit(EXIT_FAILURE);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        // Qt lists the options of the application object there is; without one, the
        // command's kind is made: a window's on the minimal platform, which needs no display.
        QByteArray name = ProgramName(command).toLocal8Bit();
        char platformOption[] = "-platform";
        char platform[] = "minimal";
        char *arguments[] = { name.data(), platformOption, platform, nullptr };
        int count = gui ? 3 : 1;
        // Warnings of a platform set up only to be asked (no runtime folder, say) are no
        // business of the help's reader.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
        });
        std::unique_ptr<QCoreApplication> app;
        if (!QCoreApplication::instance()) {
            app = gui ? std::make_unique<QGuiApplication>(count, arguments)
                      : std::make_unique<QCoreApplication>(count, arguments);
            Messages::InstallTranslations();
        }
        parser.process({ QString::fromLocal8Bit(name), QStringLiteral("--help-all") });
        std::_Exit(EXIT_FAILURE); // process() has ended the child
    }
    ::close(ends[1]);
    QByteArray text;
    char block[4096];
    for (ssize_t got; child > 0 && (got = ::read(ends[0], block, sizeof block)) != 0;) {
        if (got > 0)
            text.append(block, std::size_t(got));
        else if (errno != EINTR)
            break;
    }
    ::close(ends[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(EXIT_FAILURE);
    std::fputs(
        FitHelp(NamedAsTyped(QString::fromLocal8Bit(text), command)).toLocal8Bit().constData(),
        stdout);
    std::exit(EXIT_SUCCESS);
}

QString FitHelp(const QString &help, int columns)
{
    // An option's or an argument's first line: two spaces, its names, and spaces up to the
    // column where the descriptions begin.
    static const QRegularExpression entry(
        QStringLiteral("^  (?:--?[^\\s,]+(?:, --?[^\\s,]+)*(?: <[^>]*>)?|\\S+) +(?=\\S)"));
    const QStringList lines = help.split(QLatin1Char('\n'));
    QStringList fitted;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch names = entry.match(lines[i]);
        const qsizetype column = names.hasMatch() ? names.capturedLength() : 0;
        // The entry: this line and the lines that go on in its description's column.
        qsizetype end = i + 1;
        const QString indent(column, u' ');
        while (column > 0 && end < lines.size() && lines[end].startsWith(indent)
               && lines[end].size() > column && lines[end][column] != u' ')
            ++end;
        bool tooWide = false;
        for (qsizetype k = i; k < end; ++k)
            tooWide |= Columns(lines[k]) > columns;
        if (!tooWide || columns - column < 20) {
            for (qsizetype k = i; k < end; ++k)
                fitted << lines[k];
        } else {
            QStringList pieces;
            for (qsizetype k = i; k < end; ++k)
                pieces << lines[k].mid(column);
            const QStringList wrapped = Wrap(Join(pieces), columns - int(column));
            for (qsizetype k = 0; k < wrapped.size(); ++k)
                fitted << (k == 0 ? lines[i].left(column) : indent) + wrapped[k];
        }
        i = end - 1;
    }
    return fitted.join(QLatin1Char('\n'));
}

QString ParseError(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    QStringList typed;
    for (const QString &name : unknown)
        typed << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    if (typed.size() == 1)
        return CommandLineText::tr("Unknown option '%1'.").arg(typed.first());
    return CommandLineText::tr("Unknown options: %1.").arg(typed.join(QStringLiteral(", ")));
}

QString PortPath(const QString &name)
{
    // A URL is kept as given: the link checks it when it opens.
    if (name.isEmpty() || IsPortUrl(name))
        return name;
    if (name.contains(u'/') || QFileInfo::exists(name))
        return QFileInfo(name).absoluteFilePath();
    return QStringLiteral("/dev/") + name;
}

void PrintUsageError(const QString &command, const QString &problem)
{
    PrintError(problem);
    PrintError(CommandLineText::tr("Try '%1 --help'.").arg(ProgramName(command)));
}

void SetUpApplication()
{
    QCoreApplication::setApplicationName(ProgramName({}));
    Messages::InstallTranslations();
}

std::unique_ptr<QCoreApplication> MakeApplication(int &argc, char *argv[], bool drawsText)
{
    std::unique_ptr<QCoreApplication> app;
    if (!drawsText) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // What Qt remarks on while it starts that plugin (no XDG_RUNTIME_DIR over ssh, in cron
        // or under a system service) concerns desktop sessions, not a command.
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(previous);
    }
    SetUpApplication();
    return app;
}

Preamble::Preamble(QString word)
    : m_word(std::move(word))
{ }

std::optional<int> Preamble::Parse(int argc, char *argv[], bool helpAllLater)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (!m_word.isEmpty())
        arguments.removeAt(1); // the command word
    if (!m_parser.parse(arguments))
        return Usage(ParseError(m_parser));
    if (m_parser.isSet(QStringLiteral("help"))) {
        // The commands' help has always ended with an empty line, the window's without one;
        // kept so, as scripts that read them see them.
        const QString help = CommandHelp(m_parser, m_word);
        if (m_word.isEmpty())
            std::fputs(qPrintable(help), stdout);
        else
            PrintLine(help);
        return ExitStatus::kDone;
    }
    if (HelpAllAsked() && !helpAllLater)
        ShowHelpAll(false);
    return std::nullopt;
}

bool Preamble::HelpAllAsked() const
{
    return m_parser.isSet(QStringLiteral("help-all"));
}

void Preamble::ShowHelpAll(bool gui)
{
    CommandLine::ShowHelpAll(m_parser, m_word, gui);
}

int Preamble::Usage(const QString &problem) const
{
    PrintUsageError(m_word, problem);
    return ExitStatus::kUsage;
}

// Control characters in a name or a text never reach the terminal as they are.
void PrintLine(const QString &line)
{
    std::fputs(qPrintable(Messages::Printable(line) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void PrintError(const QString &line)
{
    std::fputs(qPrintable(Messages::Printable(line) + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

} // namespace CommandLine
