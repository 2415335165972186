/*
 * Loads every kept display profile, asks for each readable one whether a service owns its device,
 * and prints the lot as a table or as JSON. One pass over the profiles fills both forms side by
 * side, and the choice between them is made only at the end. A profile that cannot be read is
 * reported and left out of both, and it turns the exit status to kFile while the rest are still
 * listed.
 */
#include "displayscommand.h"

#include "commandline.h"
#include "exitstatus.h"
#include "sendoptions.h"

#include "messages/messages.h"
#include "messages/profilemessages.h"
#include "send/displayprofile.h"
#include "service/serviceline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Only gives tr() its translation context; no object of it is made.
class DisplaysText
{
    Q_DECLARE_TR_FUNCTIONS(DisplaysText)
};

const QString kJson = QStringLiteral("json");

// The display's mounting in the words of its options: "180", "0 mirror".
QString Mounted(const DisplayOptions &d)
{
    return QString::number(d.rotation) + (d.mirror ? QStringLiteral(" mirror") : QString());
}

// `served` is a parameter because the profile does not hold it: the caller finds it out while
// running.
QJsonObject Json(const DisplayProfile::Read &read, bool served)
{
    const DisplayOptions &d = read.display;
    // Scripts read these keys, so renaming one breaks them. The size is joined into one text such
    // as "240x128", and an empty http stays empty here, where the table shows "-".
    return { { QStringLiteral("name"), d.name },
             { QStringLiteral("file"), read.file },
             { QStringLiteral("port"), d.device },
             { QStringLiteral("settings"), d.settings },
             { QStringLiteral("size"),
               QStringLiteral("%1x%2").arg(d.frame.width()).arg(d.frame.height()) },
             { QStringLiteral("invert"), d.invert },
             { QStringLiteral("rotate"), d.rotation },
             { QStringLiteral("mirror"), d.mirror },
             { QStringLiteral("row-delay"), d.rowDelayMs },
             { QStringLiteral("pace"), PaceModeName(d.pace) },
             { QStringLiteral("http"), d.http },
             { QStringLiteral("served"), served } };
}

// A table a line a display, its columns as wide as their widest entry.
void PrintTable(const QList<QStringList> &rows)
{
    // Grows to the longest row, so rows of unequal length are fine. The widths need a full pass
    // before the first line can be printed.
    QList<qsizetype> widths;
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths << 0;
            widths[i] = std::max(widths[i], row[i].size());
        }
    for (const QStringList &row : rows) {
        QString line;
        // Pads each cell but the last to its column's width plus two: in a column whose widest
        // entry has 4 characters, every cell takes 6. The last cell stays as it is, so no line
        // gets padding at its end.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        CommandLine::PrintLine(line);
    }
}

} // namespace

int RunDisplaysCommand(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CommandLine::SetUpApplication();
    CommandLine::Preamble preamble(QStringLiteral("displays"));
    QCommandLineParser &parser = preamble.Parser();
    // value(0) gives an empty text when there is no folder at all, where indexing the list would
    // be out of range.
    parser.setApplicationDescription(
        DisplaysText::tr("Lists the displays kept under a name, for --display NAME: each a file "
                         "NAME.conf of lines key=value in %1.")
            .arg(DisplayProfile::Folders().value(0)));
    parser.addOption({ kJson, DisplaysText::tr("Print them as JSON, for scripts.") });
    parser.addHelpOption();
    if (const std::optional<int> status = preamble.Parse(argc, argv))
        return *status;
    if (!parser.positionalArguments().isEmpty())
        return preamble.Usage(DisplaysText::tr("morvane displays takes no arguments."));

    int status = ExitStatus::kDone;
    // The heading is row 0, so it counts towards the column widths, and a size above 1 means at
    // least one display was read.
    QList<QStringList> rows { { DisplaysText::tr("NAME"), DisplaysText::tr("PORT"),
                                DisplaysText::tr("SIZE"), DisplaysText::tr("SETTINGS"),
                                DisplaysText::tr("MOUNTED"), DisplaysText::tr("HTTP"),
                                DisplaysText::tr("SERVED") } };
    QJsonArray json;
    const QList<DisplayProfile::Read> all = DisplayProfile::All();
    for (const DisplayProfile::Read &read : all) {
        if (!read.Ok()) {
            // Goes to standard error, which keeps the JSON on standard output whole for a script
            // even when a file is bad.
            CommandLine::PrintError(ProfileMessage(read.problem));
            status = ExitStatus::kFile;
            continue;
        }
        const DisplayOptions &d = read.display;
        // Only whether a service is found matters here; what Find returns is dropped at once.
        const bool served = ServiceLine::Find(d.device, 1000) != nullptr;
        json.append(Json(read, served));
        rows << QStringList { d.name,
                              d.device,
                              QStringLiteral("%1x%2").arg(d.frame.width()).arg(d.frame.height()),
                              d.settings + (d.invert ? QStringLiteral(" invert") : QString()),
                              Mounted(d),
                              d.http.isEmpty() ? QStringLiteral("-") : d.http,
                              served ? DisplaysText::tr("yes") : DisplaysText::tr("no") };
    }
    if (parser.isSet(kJson)) {
        // Comes before the check for no displays, so a script gets an empty array, [], and not the
        // advice meant for a person.
        CommandLine::PrintLine(
            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
    } else if (all.isEmpty()) {
        CommandLine::PrintLine(
            DisplaysText::tr("No displays yet. Keep one as %1 with lines such as port=/dev/ttyUSB0 "
                             "and size=240x128; then --display NAME stands for them.")
                .arg(QDir(DisplayProfile::Folders().value(0))
                         .filePath(QStringLiteral("NAME.conf"))));
    } else if (rows.size() > 1) {
        // Not reached when every file failed: the errors are already out, and a lone heading would
        // add nothing.
        PrintTable(rows);
    }
    return status;
}
