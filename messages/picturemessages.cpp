/*
 * Builds the sentences that say why a picture could not be loaded and what became of the picture
 * folder. PictureMessage() puts the file's name in a frame around Reason(), which passes damage on
 * to DamageText() and exceeded limits to LimitReason(). FolderMessage() either gives a whole
 * sentence or sends a cause through CannotCreate(). The inner texts start in lower case and have
 * no final full stop, because the frame around them supplies it; a new one must do the same.
 * Nothing is stored between calls.
 */
#include "picturemessages.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

namespace {

using Kind = PictureProblem::Kind;
using Damage = PictureProblem::Damage;

// The context lupdate files these words under.
struct PictureMessages
{
    // Gives the free functions here a static tr() with this struct's name as the context.
    // Translations are looked up by that name, so renaming the struct would leave the existing
    // ones unfound.
    Q_DECLARE_TR_FUNCTIONS(PictureMessages)
};

// The result lands inside the brackets of "the file is damaged (%1)", so each text is a short
// clause that makes sense there and is never empty.
QString DamageText(const PictureProblem &problem)
{
    switch (problem.damage) {
    // Damage that was reported without a closer cause still needs words for the brackets, so None
    // shares the most general ones.
    case Damage::None:
    case Damage::Undecodable:
        return PictureMessages::tr("its dots cannot be decoded");
    case Damage::NoValidSize:
        return PictureMessages::tr("its header gives no valid size");
    case Damage::SizeMismatch:
        return PictureMessages::tr("its header and its dots disagree");
    case Damage::BmpHeaderCutShort:
        return PictureMessages::tr("the BMP header is cut short");
    case Damage::BmpNoValidSize:
        return PictureMessages::tr("the BMP header gives no valid size");
    case Damage::BmpHeaderInconsistent:
        return PictureMessages::tr("the BMP header is inconsistent");
    case Damage::BmpColourTable:
        return PictureMessages::tr("the BMP colour table is damaged");
    case Damage::BmpPixelsCutShort:
        return PictureMessages::tr("its pixel data is cut short");
    case Damage::BmpRunLengthCutShort:
        return PictureMessages::tr("its run-length pixel data is cut short");
    case Damage::BmpRunLengthOutside:
        return PictureMessages::tr("its run-length pixel data paints outside the picture");
    case Damage::GifCutShort:
        return PictureMessages::tr("its GIF data is cut short");
    case Damage::GifNoPicture:
        return PictureMessages::tr("its GIF data holds no picture");
    case Damage::GifDamaged:
        return PictureMessages::tr("its GIF data is damaged");
    case Damage::JpegCutShort:
        return PictureMessages::tr("its JPEG data is cut short");
    case Damage::JpegCorrupt:
        // The decoder's own words say where; they are English whatever the language.
        return problem.detail.isEmpty()
            ? PictureMessages::tr("its JPEG data is damaged")
            : PictureMessages::tr("its JPEG data is damaged, the decoder says \"%1\"")
                  .arg(problem.detail);
    case Damage::PngCutShort:
        return PictureMessages::tr("its PNG data is cut short");
    case Damage::BmpIndexOutsidePalette:
        return PictureMessages::tr("its dots name colours that its colour table does not have");
    }
    // For a value that no case lists, the general words are used again instead of an empty text,
    // which would leave a bare pair of brackets in the sentence.
    return PictureMessages::tr("its dots cannot be decoded");
}

// A picture beyond what the loader takes: too many bytes, too many dots, or too much work.
QString LimitReason(const PictureProblem &problem)
{
    switch (problem.kind) {
    // A megabyte is 1024 * 1024 bytes here, and the division drops the remainder: a file of
    // 5000000 bytes reads as 4 MB.
    case Kind::TooManyBytes:
        return PictureMessages::tr(
                   "the file holds %1 MB, more than the %2 MB a picture may have; make it "
                   "smaller first")
            .arg(problem.bytes / (1024 * 1024))
            .arg(kMaxPictureFileBytes / (1024 * 1024));
    // Either limit can be the one exceeded, the length of a side or the dots in all, so both are
    // named. Dots are counted in decimal millions, unlike the megabytes above.
    case Kind::TooLarge:
        return PictureMessages::tr(
                   "the picture is %1 x %2 dots, larger than the %3 dots a side and %4 million "
                   "dots in all that can be loaded; make it smaller first")
            .arg(problem.size.width())
            .arg(problem.size.height())
            .arg(kMaxPictureSide)
            .arg(kMaxPictureDots / 1'000'000);
    case Kind::TooMuchWork:
        // Has to come before the next test, which matches every GifDots problem: with a count of 0
        // not even the first frame fits, and "its first 0 frames" would help nobody.
        if (problem.work == PictureProblem::Work::GifDots && problem.count == 0)
            return PictureMessages::tr(
                       "it would take too long to load: the images of its first frame hold more "
                       "than %1 million dots in all; save it again with fewer or smaller images")
                .arg(problem.limit / 1'000'000);
        // Here count is how many frames from the start stay within the limit. It is cut to INT_MAX
        // because %n takes an int. With a limit of 200000000 and a count of 12, the text says more
        // than 200 million dots and the first 12 frames.
        if (problem.work == PictureProblem::Work::GifDots)
            return PictureMessages::tr(
                       "it would take too long to show whole: its images hold more than %1 "
                       "million dots in all, and only its first %n frame(s) come within that; "
                       "save it again with fewer or smaller frames",
                       nullptr, int(std::min<qint64>(problem.count, INT_MAX)))
                .arg(problem.limit / 1'000'000);
        // This limit is a plain number of elements, as it is one of scans below, so it is shown
        // undivided, unlike the dots of a GIF.
        if (problem.work == PictureProblem::Work::SvgElements)
            return PictureMessages::tr(
                       "it would take too long to draw: the SVG drawing is made of more than %1 "
                       "elements; simplify it or save it as PNG")
                .arg(problem.limit);
        if (problem.work == PictureProblem::Work::JpegScans)
            return PictureMessages::tr(
                       "it would take too long to load: its JPEG data is made of more than %1 "
                       "scans, where a picture needs a few dozen at most; save it again from the "
                       "program that made it")
                .arg(problem.limit);
        // Whatever was not matched above is told as PNG data. The limit is then a number of bytes
        // belonging to this picture's own size, which is why the width and height are shown beside
        // it.
        return PictureMessages::tr(
                   "it would take too long to load: its PNG image data unpacks to more than the "
                   "%1 bytes that its %2 x %3 dots need; save it again from the program that "
                   "made it")
            .arg(problem.limit)
            .arg(problem.size.width())
            .arg(problem.size.height());
    // Reason() calls this for the three kinds above only; any other would give an empty reason.
    default:
        break;
    }
    return {};
}

// Gives the part after the colon in PictureMessage(): the cause, and in most cases what to do
// about it after a semicolon.
QString Reason(const PictureProblem &problem)
{
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::NoSuchFile:
        return PictureMessages::tr("there is no such file; check the file's name");
    case Kind::Gone:
        return PictureMessages::tr(
            "the file is no longer there (it was moved or deleted after the list was "
            "read); press RE to read the picture folder again");
    case Kind::NotAFile:
        return PictureMessages::tr(
            "it is a folder or a special file, not a picture file; pick a picture file");
    case Kind::Unreadable:
        return PictureMessages::tr("the file cannot be read (%1); check that you may read it")
            .arg(problem.detail);
    case Kind::Empty:
        return PictureMessages::tr("the file is empty; pick another picture");
    case Kind::NotAPicture:
        return PictureMessages::tr(
            "the file holds no picture (no BMP, GIF, JPEG, PNG, WebP or SVG data)");
    case Kind::OtherFormat:
        // The format's name is held as bytes and is read as Latin-1, a conversion in which every
        // byte gives a character, so it cannot fail.
        return PictureMessages::tr(
                   "it is a picture in %1 format, and only BMP, GIF, JPEG, PNG, WebP and SVG "
                   "pictures can be loaded; save it in one of those formats")
            .arg(QString::fromLatin1(problem.format));
    case Kind::UnsupportedKind:
        // Only the header case is asked for; every other value of unsupported is told as a matter
        // of depth or compression. The advice is the same for both.
        return problem.unsupported == PictureProblem::Unsupported::BmpHeader
            ? PictureMessages::tr(
                "its BMP header is of a rare kind that cannot be loaded; save it again as a "
                "24-bit BMP or as PNG")
            : PictureMessages::tr(
                "its BMP depth or compression is of a rare kind that cannot be loaded; save it "
                "again as a 24-bit BMP or as PNG");
    case Kind::Damaged:
        return PictureMessages::tr(
                   "the file is damaged (%1); save it again from the program that made it")
            .arg(DamageText(problem));
    // The three limits are worded in a function of their own, and their kinds are listed here by
    // name so that this switch needs no default.
    case Kind::TooManyBytes:
    case Kind::TooLarge:
    case Kind::TooMuchWork:
        return LimitReason(problem);
    }
    return {};
}

QString CannotCreate(const FolderProblem &problem, const QString &why)
{
    // The frame for each cause that leaves the program without its folder. It adds the full stop
    // after the cause, so why must come without one.
    return PictureMessages::tr(
               "The picture folder \"%1\" could not be created: %2. Create the folder yourself (or "
               "make room for it), then start the program again; until then the picture list "
               "stays empty.")
        .arg(problem.folder, why);
}

} // namespace

// The same words for both readers: a problem tells by its kind whether a name came from the
// list (press RE) or was given (check the name).
QString PictureMessage(const PictureProblem &problem, Messages::Reader /*reader*/)
{
    // An empty text stands for no problem. Without this test the frame would be returned with no
    // reason in it.
    if (problem.IsNone())
        return {};
    // Name and reason go in by one call, which fills both markers in a single pass. With two
    // calls, a file named "a%2.png" would have the reason written into its name as well.
    return PictureMessages::tr("Cannot load the picture \"%1\": %2.")
        .arg(problem.file, Reason(problem));
}

QString FolderMessage(const FolderProblem &problem)
{
    switch (problem.kind) {
    case FolderProblem::Kind::None:
        return {};
    // A notice and not a failure, though it comes back as text like the others: a text that is not
    // empty does not by itself mean that the folder is unusable.
    case FolderProblem::Kind::Created:
        // The folder by its real path: there are no drive letters here. The Chinese words are
        // the notice's own, joined to the path with nothing between.
        return PictureMessages::tr("The picture folder %1 was created.").arg(problem.folder);
    case FolderProblem::Kind::FileInTheWay:
        return CannotCreate(
            problem,
            PictureMessages::tr("a file of that name is in its place; rename or move that file"));
    // Told apart from a file in the way because such a link points to something that does not
    // exist, and removing it is what makes room for the folder.
    case FolderProblem::Kind::DanglingLink:
        return CannotCreate(
            problem,
            PictureMessages::tr(
                "a link of that name is in its place and leads nowhere; remove that link"));
    case FolderProblem::Kind::CannotCreate:
        // The detail is passed on as it was reported, not translated here, and stands in the
        // middle of the sentence where the other two causes put their own words.
        return CannotCreate(problem, problem.detail);
    // The folder is there in this case and its other pictures stay listed, so the frame of
    // CannotCreate() would be wrong. The count goes through %n for its plural form, the folder and
    // the cause through arg().
    case FolderProblem::Kind::NamesUnopenable:
        return PictureMessages::tr(
                   "%n picture file(s) in the picture folder \"%1\" cannot be opened (%2) and are "
                   "left out of the list; check that you may open that folder and its files.",
                   nullptr, problem.count)
            .arg(problem.folder, problem.detail);
    }
    return {};
}
