/*
 * Explains why a text gives no frame and what to change, in words that suit the reader: the
 * command line is told which option to give, the window which choice to make. TextMessage picks by
 * the problem's kind and leaves the two kinds that carry numbers to TooLarge and NoRoom. Each
 * variant is a whole sentence in its own tr() call, so a translator never has to join pieces.
 */
#include "textmessages.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using TextKind = Content::TextProblem::Kind;

// The context lupdate files these words under.
struct TextMessages
{
    Q_DECLARE_TR_FUNCTIONS(TextMessages)
};

// A fittingSize of 0 means that no size fits, so there is none to suggest and the advice turns to
// shortening the text or cutting the margin. Otherwise %2 stands twice in the sentence and a
// single arg() fills both: size 40 with a fitting size of 24 names 24 as what fits and as the most
// to give.
QString TooLarge(const Content::TextProblem &problem, Messages::Reader reader)
{
    const bool commandLine = reader == Messages::Reader::CommandLine;
    if (problem.fittingSize == 0)
        return commandLine ? TextMessages::tr("The text does not fit the frame at any size: "
                                              "nothing of it would show. Shorten it, or give "
                                              "a smaller --margin.")
                           : TextMessages::tr("The text does not fit the frame at any size: "
                                              "nothing of it would show. Shorten it, or choose "
                                              "a smaller margin.");
    return commandLine
        ? TextMessages::tr("The text does not fit the frame at --font-size %1: nothing of it "
                           "would show. It fits at %2 dots: give --font-size %2 or less, or "
                           "leave --font-size out for the largest that fits.")
              .arg(problem.size)
              .arg(problem.fittingSize)
        : TextMessages::tr("The text does not fit the frame at %1 dots: nothing of it would "
                           "show. It fits at %2 dots: choose %2 or less, or \"Largest that "
                           "fits\".")
              .arg(problem.size)
              .arg(problem.fittingSize);
}

// The margin is taken from both sides, so the shorter side decides. In a frame of 128 x 32 the
// most is (32 - 1) / 2 = 15, which leaves 2 dots; 16 would leave none. The lower bound of 0 keeps
// a frame without a valid size from suggesting a negative margin.
QString NoRoom(const Content::TextProblem &problem, Messages::Reader reader)
{
    // The largest margin that leaves a dot of room either way.
    const int most = std::max(0, (std::min(problem.frame.width(), problem.frame.height()) - 1) / 2);
    return reader == Messages::Reader::CommandLine
        ? TextMessages::tr("--margin %1 leaves no room for the text in a frame of %2 x %3 "
                           "dots: give %4 or less.")
              .arg(problem.margin)
              .arg(problem.frame.width())
              .arg(problem.frame.height())
              .arg(most)
        : TextMessages::tr("A margin of %1 dots leaves no room for the text in a frame of %2 "
                           "x %3 dots: choose %4 or less.")
              .arg(problem.margin)
              .arg(problem.frame.width())
              .arg(problem.frame.height())
              .arg(most);
}

} // namespace

QString TextMessage(const Content::TextProblem &problem, Messages::Reader reader)
{
    switch (problem.kind) {
    case TextKind::None:
        return {};
    case TextKind::TooLarge:
        return TooLarge(problem, reader);
    case TextKind::NoRoom:
        return NoRoom(problem, reader);
    // These words name no option or control, so both readers get the same.
    case TextKind::NoInk:
        return TextMessages::tr("The text has no letter that shows: give the words to show.");
    }
    return {};
}
