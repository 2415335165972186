/*
 * Keeps one constant table of commands and answers from it which function runs a typed word, what
 * the window's help lists and which words a completion may offer. Summaries stay in their source
 * language in the table and are translated each time a text is built, so the translations must be
 * installed before CommandsDescription() or Listing() runs. Listing() also draws on the tables of
 * the content and convert code.
 */
#include "commands.h"

#include "decodecommand.h"
#include "displaycommand.h"
#include "displayscommand.h"
#include "portscommand.h"
#include "sendcommand.h"
#include "servecommand.h"

#include "content/pattern.h"
#include "convert/conversion.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

class MainText
{
    Q_DECLARE_TR_FUNCTIONS(MainText)
};

// QT_TRANSLATE_NOOP only marks a summary for lupdate; its context must stay "MainText", or the
// later MainText::tr() finds no translation. The order of the rows is the order in the help and
// the listing.
constexpr Command kCommands[] = {
    { "send", "send PICTURE",
      QT_TRANSLATE_NOOP("MainText", "send one frame of a picture, no window needed"),
      RunSendCommand },
    { "ports", "ports",
      QT_TRANSLATE_NOOP("MainText", "list the serial ports and whether you may open them"),
      RunPortsCommand },
    { "decode", "decode STREAM",
      QT_TRANSLATE_NOOP("MainText", "turn a byte stream back into pictures"), RunDecodeCommand },
    { "display", "display",
      QT_TRANSLATE_NOOP("MainText", "a virtual display to send to, without hardware"),
      RunDisplayCommand },
    { "serve", "serve --port DEVICE",
      QT_TRANSLATE_NOOP("MainText", "own a display and show what every producer hands it"),
      RunServeCommand },
    { "displays", "displays",
      QT_TRANSLATE_NOOP("MainText", "list the displays kept under a name, for --display"),
      RunDisplaysCommand },
};

} // namespace

std::span<const Command> Commands()
{
    return kCommands;
}

// Matches the whole word, case included; word must not be null, since strcmp() reads it. The
// result points into the static table, or is null for an unknown word.
const Command *FindCommand(const char *word)
{
    for (const Command &command : kCommands) {
        if (std::strcmp(word, command.word) == 0)
            return &command;
    }
    return nullptr;
}

QString CommandsDescription()
{
    QString text = MainText::tr("Sends pictures over a serial line to a monochrome graphic "
                                "display.\n\nWithout a command the window starts. Commands "
                                "(morvane COMMAND --help for each):");
    // The longest synopsis sets the column: "serve --port DEVICE" has 19 characters, so "ports"
    // gets 14 spaces of padding before the two that separate it from its summary.
    qsizetype width = 0;
    for (const Command &command : kCommands)
        width = std::max(width, qsizetype(std::strlen(command.synopsis)));
    for (const Command &command : kCommands)
        text += QStringLiteral("\n  ") + QString::fromLatin1(command.synopsis).leftJustified(width)
            + QStringLiteral("  ") + MainText::tr(command.summary);
    return text;
}

std::optional<QStringList> Listing(const QString &what)
{
    QStringList words;
    if (what == QLatin1String("commands")) {
        for (const Command &command : kCommands)
            words << QString::fromLatin1(command.word) + u'\t' + MainText::tr(command.summary);
    } else if (what == QLatin1String("patterns")) {
        for (Content::Pattern pattern : Content::kPatterns)
            words << Content::PatternText(pattern);
    } else if (what == QLatin1String("conversions")) {
        for (Convert::Mode mode : Convert::kModes) {
            words << Convert::ModeText({ .mode = mode });
            // constLast() is the bare word just added, so this must come after it.
            if (mode == Convert::Mode::Threshold)
                words << words.constLast() + u'=';
        }
    } else if (what == QLatin1String("fits")) {
        for (Convert::Fit fit : Convert::kFits)
            words << Convert::FitText(fit);
    } else {
        // Unlike an empty list, this tells the caller that the word is unknown; "Commands" with a
        // capital ends here too.
        return std::nullopt;
    }
    return words;
}
