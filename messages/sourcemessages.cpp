/*
 * Gives the words for any reason a source yields no frame, by handing the problem to the message
 * function for its kind. Only the text file's words are made here, by TextFileMessage; the rest
 * come from the picture, text and layout messages. The reader is passed along wherever the wording
 * depends on who reads it.
 */
#include "sourcemessages.h"

#include "layoutmessages.h"
#include "picturemessages.h"
#include "textmessages.h"

#include <QCoreApplication>

namespace {

class SourceMessages
{
    Q_DECLARE_TR_FUNCTIONS(SourceMessages)
};

// The command line names the option the file came with; the window has none to name.
QString TextFileMessage(const SourceProblem &problem, Messages::Reader reader)
{
    using Problem = Content::TextFileRead::Problem;
    QString words;
    switch (problem.textFile) {
    // Returns before the option's name is put in front, so no problem gives an empty string on the
    // command line too.
    case Problem::None:
        return {};
    case Problem::Unreadable:
        words = SourceMessages::tr("%1 cannot be read (%2).").arg(problem.path, problem.detail);
        break;
    case Problem::TooLong:
        words = SourceMessages::tr("%1 holds more than %2 characters.")
                    .arg(problem.path)
                    .arg(Content::kMaxTextChars);
        break;
    case Problem::NoText:
        words = SourceMessages::tr("%1 holds no text: give the words to show.").arg(problem.path);
        break;
    }
    // The option's name stays outside tr(), since it must read the same in every language.
    if (reader == Messages::Reader::CommandLine)
        return QStringLiteral("--text-file: ") + words;
    return words;
}

} // namespace

QString SourceMessage(const SourceProblem &problem, Messages::Reader reader)
{
    switch (problem.kind) {
    case SourceProblem::Kind::None:
        return {};
    case SourceProblem::Kind::Picture:
        return PictureMessage(problem.picture, reader);
    case SourceProblem::Kind::TextFile:
        return TextFileMessage(problem, reader);
    case SourceProblem::Kind::Text:
        return TextMessage(problem.text, reader);
    case SourceProblem::Kind::Qr:
        return QrMessage(problem.qr);
    // A layout can have several problems at once: each gets its own line, in the order they are
    // listed, and an empty list gives an empty string. The braces keep the list local to this
    // case, as later labels may not jump over its construction.
    case SourceProblem::Kind::Layout: {
        QStringList all;
        for (const Content::LayoutProblem &each : problem.layout)
            all << LayoutMessage(each, reader);
        return all.join(QLatin1Char('\n'));
    }
    case SourceProblem::Kind::Values:
        return ValuesMessage(problem.values, reader);
    }
    return {};
}
