/*
 * Puts a finding, a tally of unlisted findings or a failed save into one translated line.
 * FindingText() joins a place and a description, and UntoldText() words the same kinds in the
 * plural, because its line stands for many findings. Each function works from its arguments alone
 * and keeps no state.
 */
#include "findingtext.h"
#include "messages.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// The context of these words, named so that lupdate finds them.
struct FindingWords
{
    Q_DECLARE_TR_FUNCTIONS(FindingWords)
};

QString ByteName(char byte)
{
    // A plain char may be signed, so it is made unsigned first; otherwise a byte such as 0xE9
    // would be negative in the comparison and in the hex output.
    const auto code = quint8(byte);
    // Only printable ASCII is shown as a character: 'A' gives 'A' (0x41), a tab gives 0x09.
    if (code >= 0x20 && code < 0x7f)
        return QStringLiteral("'%1' (0x%2)").arg(QChar(byte)).arg(code, 2, 16, QLatin1Char('0'));
    return QStringLiteral("0x%1").arg(code, 2, 16, QLatin1Char('0'));
}

} // namespace

QString FindingText(const Finding &f, int width)
{
    // A negative row means the finding lies outside a frame. Rows count from 0 in the finding but
    // from 1 for the user, so row 0 reads "row 1"; the frame number is 1-based already.
    const QString where = f.row < 0
        ? FindingWords::tr("offset %1, frame %2").arg(f.offset).arg(f.frame)
        : FindingWords::tr("offset %1, frame %2, row %3").arg(f.offset).arg(f.frame).arg(f.row + 1);
    QString what;
    switch (f.kind) {
    case FindingKind::DataBeforeStart:
        // tr() picks the plural form from an int, while the count is 64-bit, so it goes through
        // PluralCount().
        what = FindingWords::tr("%n byte(s) outside a frame, before a start command", nullptr,
                                Messages::PluralCount(f.count));
        break;
    case FindingKind::RowTooLong:
        what = FindingWords::tr(
                   "the row is longer than the width of %1 dots; the dots from here on are dropped")
                   .arg(width);
        break;
    case FindingKind::RowTooShort:
        // For this kind the count holds the dots the row did have, for example 238 of 240.
        what = FindingWords::tr("the row ends after %1 of %2 dots").arg(f.count).arg(width);
        break;
    case FindingKind::ForeignByte:
        what = FindingWords::tr("%1 is not a dot ('0' or '1') nor a CR; ignored")
                   .arg(ByteName(f.byte));
        break;
    case FindingKind::LineFeed:
        what = FindingWords::tr("an LF; the device ends rows with a CR alone");
        break;
    case FindingKind::StartInFrame:
        what = FindingWords::tr(
            "a start command before the frame's last row; the frame is cut short");
        break;
    case FindingKind::FrameCutShort:
        what = FindingWords::tr(
            "the stream ends before the frame's last row; the frame is cut short");
        break;
    }
    return where + QStringLiteral(": ") + what;
}

QString UntoldText(const FindingTally::Untold &untold, int width)
{
    QString what;
    switch (untold.kind) {
    case FindingKind::DataBeforeStart:
        what = FindingWords::tr("bytes outside a frame");
        break;
    case FindingKind::RowTooLong:
        what = FindingWords::tr("rows longer than the width of %1 dots").arg(width);
        break;
    case FindingKind::RowTooShort:
        what = FindingWords::tr("rows shorter than the width of %1 dots").arg(width);
        break;
    case FindingKind::ForeignByte:
        what = FindingWords::tr("bytes that are neither a dot ('0' or '1') nor a CR");
        break;
    case FindingKind::LineFeed:
        what = FindingWords::tr("LFs");
        break;
    case FindingKind::StartInFrame:
        what = FindingWords::tr("start commands before the frame's last row");
        break;
    case FindingKind::FrameCutShort:
        what = FindingWords::tr("frames cut short");
        break;
    }
    // tr() fills %n itself and leaves %1 and %2 to the arg() calls, which must stay in this order:
    // frame first, then the description.
    return FindingWords::tr("frame %1: %n more of this kind, not listed: %2", nullptr,
                            Messages::PluralCount(untold.count))
        .arg(untold.frame)
        .arg(what);
}

QString SaveFailureText(const QString &path, int osError)
{
    // Both texts go into a single arg() call, so a "%2" within the path is not taken for a
    // placeholder. strerror() answers in the locale's encoding, hence fromLocal8Bit().
    return FindingWords::tr("Could not save %1: %2. No more frames are saved.")
        .arg(path, QString::fromLocal8Bit(std::strerror(osError)));
}
