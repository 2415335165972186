#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The commands that run without a window; each makes its own application object, so none of
// them needs a display. main() dispatches by this table, the window's help lists it, and the
// shell completions and the manual page's check read it through `morvane --list commands`.
// A new command is its own file and one row of the table.
struct Command
{
    const char *word;
    const char *synopsis; // the word and its arguments, as the help lists them
    const char *summary; // one line of help, translated in the context MainText
    int (*run)(int argc, char *argv[]);
};

std::span<const Command> Commands();
const Command *FindCommand(const char *word);

// The window's help: what the program does, then a line for each command.
QString CommandsDescription();

// The words that the hidden option --list WHAT prints, one a line, for the shell completions
// and the checks of the manual page: "commands" (each word, a tab, its summary), "patterns",
// "conversions" (a mode that takes a number also as "threshold="), "fits". Nothing for any
// other WHAT.
std::optional<QStringList> Listing(const QString &what);
