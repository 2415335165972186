/*
 * Words the problems found in layouts, values files and QR codes as translated sentences.
 * LayoutMessage() tries FileProblem() first, whose sentences name the file themselves; for other
 * kinds it puts the place from Where() before the phrase from Reason(). The QR and picture
 * sentences are complete on their own, and AfterColon() fits them in behind a place. The reader
 * argument decides whether command-line options are mentioned.
 */
#include "layoutmessages.h"

#include "picturemessages.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

using LKind = Content::LayoutProblem::Kind;
using Content::LayoutProblem;

// The context lupdate files these words under.
struct LayoutMessages
{
    Q_DECLARE_TR_FUNCTIONS(LayoutMessages)
};

// "a, b or c"
QString OneOf(const QStringList &words)
{
    // value(0) gives an empty string for an empty list, where last() below would need at least one
    // word.
    if (words.size() <= 1)
        return words.value(0);
    // The list and the last word go in with one arg() call, so a "%2" inside a word is left alone.
    return LayoutMessages::tr("%1 or %2")
        .arg(words.mid(0, words.size() - 1).join(QStringLiteral(", ")), words.last());
}

// "a, b and c"
QString AllOf(const QStringList &words)
{
    if (words.size() <= 1)
        return words.value(0);
    return LayoutMessages::tr("%1 and %2")
        .arg(words.mid(0, words.size() - 1).join(QStringLiteral(", ")), words.last());
}

QString Number(double value)
{
    // Fifteen significant digits show 0.1 as 0.1, without the binary remainder, and a million as
    // 1000000, where the default six digits would give 1e+06.
    return QString::number(value, 'g', 15);
}

// What a JSON value is, from the code the layout reader gives.
QString JsonKind(const QString &code)
{
    if (code == u"array")
        return LayoutMessages::tr("a list");
    if (code == u"object")
        return LayoutMessages::tr("an object");
    if (code == u"bool")
        return LayoutMessages::tr("true or false");
    if (code == u"number")
        return LayoutMessages::tr("a number");
    if (code == u"string")
        return LayoutMessages::tr("text");
    // A code not listed above also ends up here, so a new code needs its own line.
    return LayoutMessages::tr("null");
}

// A sentence of its own made to follow "element 2 (qr): ".
QString AfterColon(QString sentence)
{
    // The check guards the access to the first character. Only that letter changes: "There is no
    // text for the QR code." becomes "there is no text for the QR code."
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toLower();
    return sentence;
}

// "status.json: element 2 (text), "size": " — as much of it as the problem knows.
QString Where(const LayoutProblem &problem)
{
    QString where;
    // A negative element means the problem concerns no particular element. The index is 0-based,
    // so element 1 is shown as "element 2".
    if (problem.element >= 0) {
        where = problem.type.isEmpty()
            ? LayoutMessages::tr("element %1").arg(problem.element + 1)
            : LayoutMessages::tr("element %1 (%2)").arg(problem.element + 1).arg(problem.type);
    }
    // The sentences for these two kinds name the key themselves, so it would appear twice if it
    // were added here.
    if (!problem.key.isEmpty() && problem.kind != LKind::UnknownKey
        && problem.kind != LKind::MissingKey) {
        const QString key = QLatin1Char('"') + problem.key + QLatin1Char('"');
        where = where.isEmpty() ? key : LayoutMessages::tr("%1, %2").arg(where, key);
    }
    if (!problem.file.isEmpty())
        where = where.isEmpty() ? problem.file : problem.file + QStringLiteral(": ") + where;
    // The closing colon is added only when there is a place to name; otherwise the message would
    // open with a bare ": ".
    return where.isEmpty() ? where : where + QStringLiteral(": ");
}

// Answers only for the kinds that concern the file as a whole. The empty result for any other kind
// is what sends LayoutMessage() on to Where() and Reason(), so a kind handled here needs no case
// there.
QString FileProblem(const LayoutProblem &problem)
{
    switch (problem.kind) {
    case LKind::Unreadable:
        return LayoutMessages::tr("Could not read the layout %1: %2.")
            .arg(problem.file, problem.detail);
    case LKind::NotAFile:
        return LayoutMessages::tr("%1 is a folder or a special file, not a layout file.")
            .arg(problem.file);
    case LKind::TooLarge:
        // The limit is in bytes and shown in whole KiB: 65536 reads as 64. The division drops a
        // remainder.
        return LayoutMessages::tr("The layout %1 is larger than the %2 KiB a layout may be.")
            .arg(problem.file)
            .arg(problem.limit / 1024);
    case LKind::BadJson:
        // A layout may come without a file name; the sentence then begins "The layout is not valid
        // JSON".
        return LayoutMessages::tr("%1 is not valid JSON: %2 at byte %3.")
            .arg(problem.file.isEmpty() ? LayoutMessages::tr("The layout") : problem.file,
                 problem.detail)
            .arg(problem.offset);
    default:
        break;
    }
    return {};
}

// Gives the phrase that follows the place, which is why most of these begin in lower case and
// speak of "it": the element or key that Where() has just named.
QString Reason(const LayoutProblem &problem, Messages::Reader reader)
{
    switch (problem.kind) {
    case LKind::NotAnObject:
    case LKind::NoElements:
        return LayoutMessages::tr(
            "a layout is a JSON object with a list of elements: {\"elements\": [{\"type\": "
            "\"text\", ...}, ...]}.");
    case LKind::TooManyElements:
        return LayoutMessages::tr("the layout has %1 elements; it may have at most %2.")
            .arg(problem.count)
            .arg(problem.limit);
    case LKind::NotAnElement:
        return LayoutMessages::tr("an element is an object such as {\"type\": \"text\", ...}.");
    case LKind::NoType:
        return LayoutMessages::tr("it has no \"type\"; say which it is: %1.")
            .arg(OneOf(Content::LayoutTypes()));
    case LKind::UnknownType:
        return LayoutMessages::tr("there is no type \"%1\"; the types are %2.")
            .arg(problem.detail, AllOf(Content::LayoutTypes()));
    case LKind::UnknownKey:
        // Without an element the key stands at the top level of the layout, where "elements" is
        // the only one allowed.
        if (problem.element < 0)
            return LayoutMessages::tr("unknown key \"%1\"; a layout holds only \"elements\".")
                .arg(problem.key);
        // mid(1) leaves out the first entry of the type's key list, so this sentence depends on
        // the order in which LayoutKeys() gives them.
        return LayoutMessages::tr("unknown key \"%1\"; a %2 takes %3.")
            .arg(problem.key, problem.type, AllOf(Content::LayoutKeys(problem.type).mid(1)));
    case LKind::MissingKey:
        return LayoutMessages::tr("\"%1\" is missing.").arg(problem.key);
    case LKind::BadValue:
        // The detail is a code for the kind of value found, not the value itself: "array" makes
        // "it cannot be a list."
        return LayoutMessages::tr("it cannot be %1.").arg(JsonKind(problem.detail));
    case LKind::BadNumber:
        return LayoutMessages::tr("\"%1\" is not a number.").arg(problem.detail);
    case LKind::NotWhole:
        return LayoutMessages::tr("%1 is not a whole number; it counts dots.").arg(problem.detail);
    case LKind::OutOfRange:
        // An upper bound of a million or more is treated as no bound worth naming. With low 1 and
        // high 1e6, a 0 reads "0 is too small; it takes 1 or more."; with high 240 the sentence
        // gives both ends.
        if (problem.high >= 1e6)
            return LayoutMessages::tr("%1 is too small; it takes %2 or more.")
                .arg(problem.detail, Number(problem.low));
        return LayoutMessages::tr("%1 is out of range; it takes %2 to %3.")
            .arg(problem.detail, Number(problem.low), Number(problem.high));
    case LKind::BadWord:
        return LayoutMessages::tr("\"%1\" is not a word it takes; it takes %2.")
            .arg(problem.detail, OneOf(problem.words));
    case LKind::MissingValue:
        // One arg() fills both %1 markers: for temp it reads "{temp} has no value; give it with
        // --set temp=VALUE". Any other reader is pointed to the values file alone.
        if (reader == Messages::Reader::CommandLine)
            return LayoutMessages::tr(
                       "{%1} has no value; give it with --set %1=VALUE or in the --values file.")
                .arg(problem.detail);
        return LayoutMessages::tr("{%1} has no value; give it in the values file.")
            .arg(problem.detail);
    case LKind::TooLongFilled:
        return LayoutMessages::tr(
                   "with its placeholders filled it comes to more than %1 characters.")
            .arg(problem.limit);
    case LKind::OutsideFrame:
        // Words present mean that a point is at fault: they hold the names for its two
        // coordinates, and only the box's x and y are used. Without words the whole box is meant.
        if (!problem.words.isEmpty())
            return LayoutMessages::tr(
                       "the point %1, %2 (%3, %4) lies outside the frame of %5 x %6 dots, whose "
                       "last dot is %7, %8.")
                .arg(problem.words.value(0), problem.words.value(1))
                .arg(problem.box.x())
                .arg(problem.box.y())
                .arg(problem.frame.width())
                .arg(problem.frame.height())
                .arg(problem.frame.width() - 1)
                .arg(problem.frame.height() - 1);
        return LayoutMessages::tr(
                   "its box (x %1, y %2, w %3, h %4) does not lie within the frame of %5 x %6 "
                   "dots.")
            .arg(problem.box.x())
            .arg(problem.box.y())
            .arg(problem.box.width())
            .arg(problem.box.height())
            .arg(problem.frame.width())
            .arg(problem.frame.height());
    case LKind::EmptyRange:
        // For this kind low and high carry the element's own "min" and "max", not the limits of an
        // allowed range as under OutOfRange.
        return LayoutMessages::tr("\"min\" (%1) must be less than \"max\" (%2).")
            .arg(Number(problem.low), Number(problem.high));
    case LKind::UnknownFont:
        return LayoutMessages::tr(
                   "no font family \"%1\" is installed (fc-list lists those that are).")
            .arg(problem.detail);
    case LKind::TextDoesNotFit:
        // A positive count is the text size that was tried, in dots, so a smaller one can be
        // advised. Otherwise even the smallest size failed, and only the box or the text can
        // change.
        if (problem.count > 0)
            return LayoutMessages::tr(
                       "\"%1\" does not fit its box of %2 x %3 dots at %4 dots; give a smaller "
                       "\"size\", or \"fit\".")
                .arg(problem.detail)
                .arg(problem.box.width())
                .arg(problem.box.height())
                .arg(problem.count);
        return LayoutMessages::tr(
                   "\"%1\" does not fit its box of %2 x %3 dots even at the smallest size; make "
                   "the box larger or the text shorter.")
            .arg(problem.detail)
            .arg(problem.box.width())
            .arg(problem.box.height());
    case LKind::TextCut: {
        // The two parts are independent and may both apply; they are then joined by "; " within
        // the brackets. Here the count is a number of lines, not a text size as in the case above.
        QStringList parts;
        if (!problem.words.isEmpty())
            parts << LayoutMessages::tr("cut at the box's edge: %1")
                         .arg(problem.words.join(QStringLiteral(", ")));
        if (problem.count > 0)
            parts << LayoutMessages::tr("%n line(s) left out below the others", nullptr,
                                        int(problem.count));
        return LayoutMessages::tr("the text does not all fit its box (%1).")
            .arg(parts.join(QStringLiteral("; ")));
    }
    case LKind::Qr:
        return AfterColon(QrMessage(problem.qr));
    case LKind::Picture:
        // The reader is passed on so that the picture sentence can suit the same audience.
        return AfterColon(PictureMessage(problem.picture, reader));
    default:
        break;
    }
    return {};
}

} // namespace

QString LayoutMessage(const LayoutProblem &problem, Messages::Reader reader)
{
    // Needed before the rest: with no problem, Where() could still return a file name and a colon
    // with no reason after it.
    if (problem.IsNone())
        return {};
    // This goes before Where(), which would put the file name in front of a sentence that already
    // contains it.
    if (const QString words = FileProblem(problem); !words.isEmpty())
        return words;
    return Where(problem) + Reason(problem, reader);
}

QString ValuesMessage(const Content::ValuesProblem &problem, Messages::Reader reader)
{
    using VKind = Content::ValuesProblem::Kind;
    switch (problem.kind) {
    case VKind::None:
        return {};
    case VKind::Unreadable:
        return LayoutMessages::tr("Could not read the values file %1: %2.")
            .arg(problem.file, problem.detail);
    case VKind::NotAFile:
        return LayoutMessages::tr("%1 is a folder or a special file, not a values file.")
            .arg(problem.file);
    case VKind::TooLarge:
        return LayoutMessages::tr("The values file %1 is larger than the %2 KiB it may be.")
            .arg(problem.file)
            .arg(problem.limit / 1024);
    case VKind::BadJson:
        return LayoutMessages::tr("The values file %1 is not valid JSON: %2 at byte %3.")
            .arg(problem.file, problem.detail)
            .arg(problem.offset);
    case VKind::NotAnObject:
        return LayoutMessages::tr(
                   "The values file %1 is not a JSON object such as {\"temp\": 21.5, \"door\": "
                   "\"open\"}.")
            .arg(problem.file);
    case VKind::BadValue:
        // JsonKind() supplies the words after the key, so a list under "door" reads: gives "door"
        // a list.
        return LayoutMessages::tr(
                   "The values file %1 gives \"%2\" %3; a value is text, a number, or true or "
                   "false.")
            .arg(problem.file, problem.key, JsonKind(problem.detail));
    case VKind::BadSetting:
        // A setting comes as NAME=VALUE and not from a file, so neither sentence names one; only
        // the command-line reader is told of --set.
        if (reader == Messages::Reader::CommandLine)
            return LayoutMessages::tr(
                       "--set takes NAME=VALUE, the name made of letters, digits, '_', '-' and "
                       "'.'; it was given \"%1\".")
                .arg(problem.detail);
        return LayoutMessages::tr(
                   "A value is set as NAME=VALUE, the name made of letters, digits, '_', '-' and "
                   "'.'; \"%1\" is not.")
            .arg(problem.detail);
    }
    return {};
}

QString QrMessage(const Content::QrProblem &problem)
{
    using QKind = Content::QrProblem::Kind;
    switch (problem.kind) {
    case QKind::None:
        return {};
    case QKind::Empty:
        return LayoutMessages::tr("There is no text for the QR code.");
    case QKind::TooLong:
        // The length is in UTF-8 bytes, not characters: an "é" counts as two. Digits are packed
        // more tightly in a QR code, so their limit is given separately.
        return LayoutMessages::tr(
                   "The text is %1 bytes long (as UTF-8), more than a QR code holds: %2 bytes, "
                   "or %3 digits.")
            .arg(problem.bytes)
            .arg(Content::kMaxQrBytes)
            .arg(Content::kMaxQrDigits);
    case QKind::NoRoom:
        // Each marker appears twice and one arg() fills both places, as the code is square: needed
        // 33 and room 29 give "33 x 33" and "29 x 29". The needed size must include the quiet zone
        // for the sentence to hold.
        return LayoutMessages::tr(
                   "The QR code needs %1 x %1 dots with its quiet zone, and there are only %2 x "
                   "%2 dots for it.")
            .arg(problem.needed)
            .arg(problem.room);
    }
    return {};
}
