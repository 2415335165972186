#pragma once
#include "send/preferencesproblem.h"

#include "engine/enginehost.h"
#include "serial/linkproblem.h"

#include <QCoreApplication>
#include <QString>

// The words for what the engine and the serial line report, in the user's language. The
// window's boxes and the command line say the same.
class Messages
{
    Q_DECLARE_TR_FUNCTIONS(Messages)
public:
    // Who is told what to do next: the window's user with its controls (press "ok"), or a
    // command line's with its options (--port, `morvane ports`).
    enum class Reader { Window, CommandLine };

    static QString Send(const SendProblem &problem, const LinkProblem &line,
                        Reader reader = Reader::Window);
    static QString Link(const LinkProblem &problem, Reader reader = Reader::Window);
    static QString Settings(const SettingsProblem &problem);
    static QString FieldName(PortField field);
    // Why a name given as a URL reaches no port.
    static QString PortUrl(const PortUrlProblem &problem);
    // What the "当前" box shows for socket://, whose line is set on its server.
    static QString SetOnServer();
    // What the "当前" box shows for a closed port.
    static QString Closed();
    static QString MakerPageUnavailable(const QString &url);
    // What the settings file held that is not used.
    static QString Remembered(const PreferencesProblem &problem);

    // text with every control character written as an escape (ESC as \033, NUL as \000; a
    // C1 control or a mark that turns the direction of text as \u202e), line breaks and tabs
    // kept: a file name, a typed text or a font name shown in a message can neither drive a
    // terminal (change its title, clear it) nor cut the message short, and shows what it holds.
    static QString Printable(const QString &text);

    // Words to choose from, as a sentence lists them: "actual, fit, fill or stretch".
    static QString Alternatives(const QStringList &words);
    // The words of a list typed once (the test patterns, the conversions, the placements),
    // as Alternatives() lists them; a conversion that takes a number is named with its range.
    static QString PatternWords();
    static QString ConversionWords();
    static QString FitWords();

    // Loads the program's and Qt's own translations for the user's language; call once the
    // application object exists. Any other language than the translated ones gets the English
    // plural forms ("1 row", "2 rows") of the messages that count something.
    static void InstallTranslations();
    // A count as tr()'s %n takes it, an int: a larger count reads as 2147483647.
    static int PluralCount(qint64 count);

private:
    static QString CommandLineLink(const LinkProblem &problem);
    // The problems of a port reached by URL, told as a connection's; empty for the others.
    static QString UrlLink(const LinkProblem &problem, Reader reader);
    // Why the device did not take a setting: it refused it, or kept another value.
    static QString Refusal(const LinkProblem &problem);
};
