/*
 * Checks the exact English sentences that PictureMessage and FolderMessage make out of a problem
 * record. The table-driven tests build one record per row, put the expected words beside it and
 * compare whole strings, so a changed comma in the wording fails a row. A separate sweep walks the
 * enumerators of kind and damage and requires different words for each value it visits. No picture
 * is read and no folder touched: the records are filled in by hand.
 */
#include "messages/picturemessages.h"

#include <QSet>
#include <QtTest>

namespace {

using Kind = PictureProblem::Kind;
using Damage = PictureProblem::Damage;

// Goes into the records and into the expected sentence in picturesInWords, so changing it moves
// both sides together.
const QString kFile = QStringLiteral("/home/a/PICDATA/caf\uFFFD <b>.png");

// Fills in only what the rows have in common. Other fields keep their defaults, and a row must set
// those its sentence quotes, such as detail, limit or size.
PictureProblem Problem(Kind kind)
{
    PictureProblem problem;
    problem.kind = kind;
    problem.file = kFile;
    return problem;
}

} // namespace

class TestPictureMessages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: it runs the data slot first,
    // then the test once per row. Renaming one without the other breaks the pair.
    void picturesInWords_data();
    void picturesInWords();
    void everyDamageHasItsOwnWords();
    void foldersInWords_data();
    void foldersInWords();
};

void TestPictureMessages::picturesInWords_data()
{
    // Each row must stream its values in the order and with the types of these columns, and QFETCH
    // must name them exactly.
    QTest::addColumn<PictureProblem>("problem");
    // Rows leave out the final full stop, because picturesInWords adds it together with the
    // opening words.
    QTest::addColumn<QString>("reason"); // after "Cannot load the picture "<file>": "

    QTest::newRow("gone") << Problem(Kind::Gone)
                          << "the file is no longer there (it was moved or deleted after the list "
                             "was read); press RE to read the picture folder again";
    QTest::newRow("a path given that names nothing")
        << Problem(Kind::NoSuchFile) << "there is no such file; check the file's name";
    PictureProblem unreadable = Problem(Kind::Unreadable);
    unreadable.detail = QStringLiteral("Permission denied");
    QTest::newRow("unreadable")
        << unreadable << "the file cannot be read (Permission denied); check that you may read it";
    PictureProblem bytes = Problem(Kind::TooManyBytes);
    // 300 << 20 is 314,572,800 bytes. The row expects "300 MB", so the message counts a megabyte
    // as 1,048,576 bytes.
    bytes.bytes = qint64(300) << 20;
    QTest::newRow("too many bytes") << bytes
                                    << "the file holds 300 MB, more than the 128 MB a picture may "
                                       "have; make it smaller first";
    PictureProblem ppm = Problem(Kind::OtherFormat);
    ppm.format = "PPM";
    QTest::newRow("other format")
        << ppm
        << "it is a picture in PPM format, and only BMP, GIF, JPEG, PNG, WebP and SVG pictures "
           "can be loaded; save it in one of those formats";
    PictureProblem rare = Problem(Kind::UnsupportedKind);
    // The advice depends on this field too: the expected words suggest a 24-bit BMP, which would
    // make no sense for another format.
    rare.unsupported = PictureProblem::Unsupported::BmpDepthOrCompression;
    QTest::newRow("rare bmp")
        << rare
        << "its BMP depth or compression is of a rare kind that cannot be loaded; save it again "
           "as a 24-bit BMP or as PNG";
    PictureProblem cut = Problem(Kind::Damaged);
    cut.damage = Damage::BmpRunLengthOutside;
    QTest::newRow("damaged bmp") << cut
                                 << "the file is damaged (its run-length pixel data paints outside "
                                    "the picture); save it again from the program that made it";
    PictureProblem jpeg = Problem(Kind::Damaged);
    jpeg.damage = Damage::JpegCorrupt;
    // This damage carries text from the decoder, which must appear word for word inside quotation
    // marks, after the message's own description.
    jpeg.detail = QStringLiteral("Corrupt JPEG data: premature end of data segment");
    QTest::newRow("damaged jpeg, in the decoder's words")
        << jpeg
        << "the file is damaged (its JPEG data is damaged, the decoder says \"Corrupt JPEG data: "
           "premature end of data segment\"); save it again from the program that made it";
    PictureProblem large = Problem(Kind::TooLarge);
    // 60000 x 200 is 12 million dots, within the 25 million allowed, so only the side of 60000
    // breaks a limit (30000). The sentence names both limits all the same.
    large.size = QSize(60000, 200);
    QTest::newRow("too large") << large
                               << "the picture is 60000 x 200 dots, larger than the 30000 dots a "
                                  "side and 25 million dots in all that can be loaded; make it "
                                  "smaller first";
    PictureProblem scans = Problem(Kind::TooMuchWork);
    scans.work = PictureProblem::Work::JpegScans;
    scans.limit = 100;
    QTest::newRow("too many scans")
        << scans
        << "it would take too long to load: its JPEG data is made of more than 100 scans, where "
           "a picture needs a few dozen at most; save it again from the program that made it";
    PictureProblem inflating = Problem(Kind::TooMuchWork);
    // For this work the sentence needs both limit and size: 310 becomes the byte count and 10 x 10
    // the dots.
    inflating.work = PictureProblem::Work::PngImageData;
    inflating.limit = 310;
    inflating.size = QSize(10, 10);
    PictureProblem cutPng = Problem(Kind::Damaged);
    cutPng.damage = Damage::PngCutShort;
    QTest::newRow("png chunk past the file's end")
        << cutPng
        << "the file is damaged (its PNG data is cut short); save it again from the program "
           "that made it";
    PictureProblem badIndex = Problem(Kind::Damaged);
    badIndex.damage = Damage::BmpIndexOutsidePalette;
    QTest::newRow("bmp index past its colour table")
        << badIndex
        << "the file is damaged (its dots name colours that its colour table does not have); "
           "save it again from the program that made it";
    PictureProblem gifFirst = Problem(Kind::TooMuchWork);
    gifFirst.work = PictureProblem::Work::GifDots;
    // Expected in words as "500 million", not as digits. The count stays at its default here,
    // which selects the sentence about the first frame.
    gifFirst.limit = 500'000'000;
    QTest::newRow("gif dots past the budget in the first frame")
        << gifFirst
        << "it would take too long to load: the images of its first frame hold more than 500 "
           "million dots in all; save it again with fewer or smaller images";
    // The copy keeps kind, work and limit, so count alone switches the sentence from "too long to
    // load" to "too long to show whole", with 37 as the number of frames that fit.
    PictureProblem gifLater = gifFirst;
    gifLater.count = 37;
    QTest::newRow("gif dots past the budget after 37 frames")
        << gifLater
        << "it would take too long to show whole: its images hold more than 500 million dots in "
           "all, and only its first 37 frame(s) come within that; save it again with fewer or "
           "smaller frames";
    QTest::newRow("png data past its size")
        << inflating
        << "it would take too long to load: its PNG image data unpacks to more than the 310 bytes "
           "that its 10 x 10 dots need; save it again from the program that made it";
}

void TestPictureMessages::picturesInWords()
{
    QFETCH(PictureProblem, problem);
    QFETCH(QString, reason);

    // The name arrives as it is, replacement character and markup-like text included.
    QCOMPARE(PictureMessage(problem), "Cannot load the picture \"" + kFile + "\": " + reason + ".");
}

void TestPictureMessages::everyDamageHasItsOwnWords()
{
    // A kind or a damage that fell through to another's words would lose a fact on its way
    // to the user.
    QSet<QString> seen;
    // Relies on the enumerators being consecutive, with Gone and TooMuchWork as the ends. A kind
    // added after TooMuchWork is not visited until this bound is moved.
    for (int kind = int(Kind::Gone); kind <= int(Kind::TooMuchWork); ++kind) {
        // The words for Damaged depend on the damage field, so the second loop covers this kind.
        if (Kind(kind) == Kind::Damaged)
            continue;
        const QString words = PictureMessage(Problem(Kind(kind)));
        // All records name the same file, so two messages can differ only in their reason. On
        // failure the offending sentence is printed.
        QVERIFY2(!words.isEmpty() && !seen.contains(words), qPrintable(words));
        seen << words;
    }
    // Uses the same set as the first loop, so a damage must differ from the other kinds' words as
    // well as from other damages. The end bound needs moving when a damage is added after it.
    for (int damage = int(Damage::NoValidSize); damage <= int(Damage::BmpIndexOutsidePalette);
         ++damage) {
        PictureProblem problem = Problem(Kind::Damaged);
        problem.damage = Damage(damage);
        const QString words = PictureMessage(problem);
        QVERIFY2(!seen.contains(words), qPrintable(words));
        seen << words;
    }
    // A default-constructed record stands for no problem and must give no text.
    QVERIFY(PictureMessage(PictureProblem()).isEmpty());
}

void TestPictureMessages::foldersInWords_data()
{
    QTest::addColumn<FolderProblem>("problem");
    QTest::addColumn<QString>("words");

    // Detail and count are optional because only some kinds quote them.
    const auto folder = [](FolderProblem::Kind kind, const QString &detail = {}, int count = 0) {
        FolderProblem problem;
        problem.kind = kind;
        problem.folder = QStringLiteral("/home/a/PICDATA");
        problem.detail = detail;
        problem.count = count;
        return problem;
    };
    // Shared ending of the rows where the folder could not be created. It brings its own full stop
    // at the front, so those rows stop without one.
    const QString after = QStringLiteral(
        ". Create the folder yourself (or make room for it), then start the program again; until "
        "then the picture list stays empty.");
    QTest::newRow("created: the real path")
        << folder(FolderProblem::Kind::Created)
        << QStringLiteral("The picture folder /home/a/PICDATA was created.");
    QTest::newRow("a file in its place")
        << folder(FolderProblem::Kind::FileInTheWay)
        << "The picture folder \"/home/a/PICDATA\" could not be created: a file of that name is "
           "in its place; rename or move that file"
            + after;
    QTest::newRow("a link to nowhere in its place")
        << folder(FolderProblem::Kind::DanglingLink)
        << "The picture folder \"/home/a/PICDATA\" could not be created: a link of that name is "
           "in its place and leads nowhere; remove that link"
            + after;
    // The system's reason stands alone here, with no advice of its own before the shared ending.
    QTest::newRow("the system's reason")
        << folder(FolderProblem::Kind::CannotCreate, QStringLiteral("Permission denied"))
        << "The picture folder \"/home/a/PICDATA\" could not be created: Permission denied" + after;
    // The folder exists in this case, so the shared ending does not apply. A count of 1 still
    // reads "file(s)", as there is no separate singular.
    QTest::newRow("one name that cannot be opened")
        << folder(FolderProblem::Kind::NamesUnopenable, QStringLiteral("Permission denied"), 1)
        << "1 picture file(s) in the picture folder \"/home/a/PICDATA\" cannot be opened "
           "(Permission denied) and are left out of the list; check that you may open that "
           "folder and its files.";
}

void TestPictureMessages::foldersInWords()
{
    QFETCH(FolderProblem, problem);
    QFETCH(QString, words);

    // Unlike the picture rows, these hold the complete message, so nothing is added before
    // comparing.
    QCOMPARE(FolderMessage(problem), words);
}

// Creates a QCoreApplication rather than a GUI application, so the test runs without a display.
// Code that needs a GUI application cannot be tested here.
QTEST_GUILESS_MAIN(TestPictureMessages)
#include "tst_picturemessages.moc"
