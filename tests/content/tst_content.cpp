// Test patterns and text frames, judged by their dots.
#include "content/pattern.h"
#include "content/textframe.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QtTest>

using namespace Content;

// Draws test patterns and text frames through the Content functions and judges the images by their
// dots alone, not by how they were drawn. Black decides a single dot; CountBlack, Ink and InkBands
// build on it to give a count, a bounding box and the lines of text. Most tests first call
// NotBlackAndWhite, since Black takes a grey dot for white and the later counts would hide it.
// QtTest feeds the rows of a _data slot one by one to the slot of the same name, and the tests
// share no state. The text tests need certain fonts installed. The metatypes let Pattern and Align
// be test columns.
Q_DECLARE_METATYPE(Content::Pattern)
Q_DECLARE_METATYPE(Content::Align)

namespace {

bool Black(const QImage &image, int x, int y)
{
    // The mask drops the alpha byte, so opaque black, 0xff000000, counts as black just as
    // 0x00000000 does.
    return (image.pixel(x, y) & 0xffffff) == 0;
}

// Each dot pure black or pure white; else the first one that is not, as text.
QString NotBlackAndWhite(const QImage &image)
{
    // Goes row by row from the top and stops at the first stray dot. The answer is text rather
    // than a bool so that a QCOMPARE against QString() prints the position and colour when it
    // fails.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb dot = image.pixel(x, y) & 0xffffff;
            if (dot != 0 && dot != 0xffffff)
                return QStringLiteral("dot (%1, %2) is #%3").arg(x).arg(y).arg(dot, 6, 16);
        }
    return {};
}

// The rectangle must lie inside the image, as pixel() has no defined result outside it.
int CountBlack(const QImage &image, const QRect &rect)
{
    int black = 0;
    // QRect's bottom() and right() are the last row and column inside, hence <=: a rectangle at 0
    // that is 16 wide ends at 15. Each black dot adds 1 through the bool.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            black += Black(image, x, y);
    return black;
}

// The smallest rectangle around the black dots. It starts null, and uniting a null rectangle with
// another gives the other, so the first dot sets the box without dragging in (0, 0). A blank image
// gives QRect() back, which stylesGiveWhatTheySay relies on.
QRect Ink(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Black(image, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The rows with ink, as runs: one run a line of text.
QList<QPair<int, int>> InkBands(const QImage &image)
{
    // Pairs of first and last row, both inclusive: ink in rows 3, 4, 5 and 9 gives {3, 5} and {9,
    // 9}. The count equals the lines of text only if an empty row parts the lines and none runs
    // through a line; a lone colon would count as two.
    QList<QPair<int, int>> bands;
    for (int y = 0; y < image.height(); ++y) {
        if (CountBlack(image, QRect(0, y, image.width(), 1)) == 0)
            continue;
        // The row joins the last band only if it follows it directly; after a gap a new band
        // starts.
        if (!bands.isEmpty() && bands.last().second == y - 1)
            bands.last().second = y;
        else
            bands.append({ y, y });
    }
    return bands;
}

} // namespace

// A data slot is found by its name, the test's name with _data added, so the two must be renamed
// together. A failed QVERIFY or QCOMPARE returns from the slot, which ends that row only; the next
// row still runs.
class TestContent : public QObject
{
    Q_OBJECT
private slots:
    void patternsDrawWhatTheySay_data();
    void patternsDrawWhatTheySay();
    void rampFollowsLightFromBlackToWhite();
    void cornersShowEveryTurnAndMirror_data();
    void cornersShowEveryTurnAndMirror();
    void mountedTurnsLikeAPicture();
    void patternWords();
    void textFillsTheFrameAndIsAligned_data();
    void textFillsTheFrameAndIsAligned();
    void textAtAGivenSize();
    void lineBreaksAndWrapping_data();
    void lineBreaksAndWrapping();
    void wordTooWideIsCut();
    void defaultFacesFollowTheSize_data();
    void defaultFacesFollowTheSize();
    void stylesGiveWhatTheySay_data();
    void stylesGiveWhatTheySay();
    void boldIsWider_data();
    void boldIsWider();
    void fontNamesWithStyles_data();
    void fontNamesWithStyles();
    void escapesAndAlignments();
};

void TestContent::patternsDrawWhatTheySay_data()
{
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("black"); // how many dots are black
    QTest::addColumn<QString>("blackDots"); // "x,y" dots that must be black
    QTest::addColumn<QString>("whiteDots");
    // A dot is black where x + y is even, which is half of the 240 x 128 dots. On 3 x 3 the halves
    // are uneven: 5 black against 4 white.
    QTest::newRow("checker") << Pattern::Checker << QSize(240, 128) << 240 * 64 << "0,0 1,1 239,1"
                             << "1,0 0,1 238,127";
    QTest::newRow("checker, odd size") << Pattern::Checker << QSize(3, 3) << 5 << "0,0 2,2 1,1"
                                       << "1,0 0,1";
    QTest::newRow("stripes") << Pattern::Stripes << QSize(240, 128) << 120 * 128
                             << "0,0 0,127 2,5 238,0"
                             << "1,0 1,127 239,64";
    // Two full rows of 240 and two side columns of 126, without the corners the rows already hold:
    // 732 dots.
    QTest::newRow("border") << Pattern::Border << QSize(240, 128) << 2 * 240 + 2 * 126
                            << "0,0 239,0 0,127 239,127 120,0 0,64"
                            << "1,1 238,126 120,64";
    QTest::newRow("border, 1 x 1") << Pattern::Border << QSize(1, 1) << 1 << "0,0"
                                   << "";
    // Lines run at each multiple of 8, so 16 rows and 30 columns are black. Their 16 * 30
    // crossings would be counted twice and are taken off once: 3840 + 3840 - 480 = 7200. The last
    // lines are at x = 232 and y = 120, which leaves the corner (239, 127) white.
    QTest::newRow("grid") << Pattern::Grid << QSize(240, 128) << 240 * 16 + 128 * 30 - 16 * 30
                          << "0,0 8,3 3,8 232,127 239,120"
                          << "1,1 7,7 239,127 9,9";
    QTest::newRow("black") << Pattern::Black << QSize(37, 11) << 37 * 11 << "0,0 36,10"
                           << "";
    QTest::newRow("white") << Pattern::White << QSize(37, 11) << 0 << ""
                           << "0,0 36,10";
}

void TestContent::patternsDrawWhatTheySay()
{
    // QFETCH looks a column up by this name and type, so both must match the addColumn call in the
    // data slot.
    QFETCH(Pattern, pattern);
    QFETCH(QSize, size);
    QFETCH(int, black);
    QFETCH(QString, blackDots);
    QFETCH(QString, whiteDots);
    const QImage image = DrawPattern(pattern, size);
    QCOMPARE(image.size(), size);
    QCOMPARE(NotBlackAndWhite(image), QString());
    QCOMPARE(CountBlack(image, image.rect()), black);
    // One loop serves both lists, each paired with the answer Black must give. Skipping empty
    // parts lets a row leave a list empty, and the dot's own text is the failure message.
    for (const auto &[dots, wanted] : { std::pair(blackDots, true), std::pair(whiteDots, false) })
        for (const QString &dot : dots.split(u' ', Qt::SkipEmptyParts)) {
            const int x = dot.section(u',', 0, 0).toInt();
            const int y = dot.section(u',', 1, 1).toInt();
            QVERIFY2(Black(image, x, y) == wanted, qPrintable(dot));
        }
}

// The share of white dots grows from the left to the right as the light does.
void TestContent::rampFollowsLightFromBlackToWhite()
{
    const QImage ramp = DrawPattern(Pattern::Ramp, QSize(240, 128));
    QCOMPARE(NotBlackAndWhite(ramp), QString());
    // The ends are exact: the first column is wholly black and the last wholly white, with no
    // stray dots of the dither.
    QCOMPARE(CountBlack(ramp, QRect(0, 0, 1, 128)), 128);
    QCOMPARE(CountBlack(ramp, QRect(239, 0, 1, 128)), 0);
    // Single columns are too coarse to judge a share of white, so 15 bands of 16 columns are
    // measured, 2048 dots each. The tolerance of 0.02 is then about 41 dots.
    for (int band = 0; band < 240 / 16; ++band) {
        const QRect rect(band * 16, 0, 16, 128);
        const double white = 1 - CountBlack(ramp, rect) / double(16 * 128);
        // The light expected at the middle of the band, from 0 at column 0 to 1 at column 239.
        // Band 0 covers columns 0 to 15 with its middle at 7.5, so about 0.031; band 14 gives
        // 231.5 / 239, about 0.969.
        const double light = (band * 16 + 7.5) / 239;
        QVERIFY2(std::abs(white - light) < 0.02,
                 qPrintable(QStringLiteral("band %1: %2 white").arg(band).arg(white)));
    }
}

void TestContent::cornersShowEveryTurnAndMirror_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("240 x 128") << QSize(240, 128);
    QTest::newRow("128 x 128: quarter turns too") << QSize(128, 128);
    QTest::newRow("37 x 11") << QSize(37, 11);
}

// Whatever the display does to the frame (turned half way, mirrored, upside down; a square
// one a quarter turn too), the frame it shows differs from the pattern: the corners tell.
void TestContent::cornersShowEveryTurnAndMirror()
{
    QFETCH(QSize, size);
    const QImage corners = DrawPattern(Pattern::Corners, size);
    QCOMPARE(NotBlackAndWhite(corners), QString());
    QVERIFY(Black(corners, 0, 0));
    // Left-right, top-bottom, and both at once, which is the half turn.
    QList<QImage> changed { corners.mirrored(true, false), corners.mirrored(false, true),
                            corners.mirrored(true, true) };
    // Only a square keeps its size in a quarter turn; any other frame would differ by its size
    // alone. With the two quarter turns and their mirror images, all seven changes that map a
    // square onto itself are tried.
    if (size.width() == size.height())
        for (int degrees : { 90, 270 }) {
            const QImage turned = corners.transformed(QTransform().rotate(degrees));
            changed << turned << turned.mirrored(true, false);
        }
    // Images of different formats compare unequal even with the same dots, so each copy is brought
    // to RGB32 before the comparison.
    for (const QImage &shown : changed)
        QVERIFY(shown.convertToFormat(QImage::Format_RGB32) != corners);
}

void TestContent::mountedTurnsLikeAPicture()
{
    const QSize frame(240, 128);
    // For a quarter turn the picture is drawn with width and height swapped, 128 x 240, and
    // Mounted turns it back to the 240 x 128 of the frame.
    const QImage upright = DrawPattern(Pattern::Corners, UprightSize(frame, 90));
    QCOMPARE(upright.size(), QSize(128, 240));
    const QImage turned = Mounted(upright, 90, false);
    QCOMPARE(turned.size(), frame);
    // Clockwise: the upright top-left corner goes to the top right.
    QVERIFY(Black(turned, 239, 0));
    // A clockwise quarter turn takes the upright dot (x, y) to (239 - y, x), so this is the
    // upright dot (10, 10).
    QVERIFY(Black(turned, 239 - 10, 10));
    // A half turn flips both axes and the mirror undoes the left-right flip, which leaves the
    // top-bottom one. At 180 degrees the order of turn and mirror makes no difference, so this
    // check does not settle it.
    const QImage mirrored = Mounted(DrawPattern(Pattern::Corners, frame), 180, true);
    QCOMPARE(mirrored, DrawPattern(Pattern::Corners, frame).mirrored(false, true));
}

void TestContent::patternWords()
{
    // A round trip through both functions. A pattern is covered here only if it is listed in
    // kPatterns.
    for (Pattern pattern : kPatterns)
        QCOMPARE(ParsePattern(PatternText(pattern)), pattern);
    QCOMPARE(ParsePattern(u"Checker"), std::nullopt);
    QCOMPARE(ParsePattern(u""), std::nullopt);
    QCOMPARE(ParsePattern(u"zebra"), std::nullopt);
}

void TestContent::textFillsTheFrameAndIsAligned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Align>("align");
    QTest::addColumn<int>("lines");
    QTest::newRow("a clock, centred") << "12:30" << Align::Centre << 1;
    QTest::newRow("a word, left") << "Morvane" << Align::Left << 1;
    // A reading keeps its line; a sentence is wrapped to be read.
    QTest::newRow("a temperature, right") << "21.5 °C" << Align::Right << 1;
    QTest::newRow("a sentence, centred")
        << "The meeting room is free until half past two" << Align::Centre << 4;
}

// At the largest size that fits, the text reaches across the frame or from its top to its
// bottom, and stands where it is aligned.
void TestContent::textFillsTheFrameAndIsAligned()
{
    QFETCH(QString, text);
    QFETCH(Align, align);
    QFETCH(int, lines);
    const QSize frame(240, 128);
    const TextFrame drawn = DrawText(text, frame, { .align = align });
    QCOMPARE(drawn.image.size(), frame);
    QCOMPARE(NotBlackAndWhite(drawn.image), QString());
    QVERIFY(drawn.cutWords.isEmpty());
    QCOMPARE(drawn.cutLines, 0);
    QCOMPARE(InkBands(drawn.image).size(), lines);
    const QRect ink = Ink(drawn.image);
    // Either direction may be the one that limits the size, so one of them is enough: at least 224
    // dots of ink across or 120 down.
    QVERIFY2(ink.width() > 0.93 * frame.width() || ink.height() > 0.93 * frame.height(),
             qPrintable(QStringLiteral("ink %1 x %2 at size %3")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(drawn.size)));

    const int leftGap = ink.left();
    // right() is the last column with ink, so ink that ends in column 239 leaves a gap of 0.
    const int rightGap = frame.width() - 1 - ink.right();
    if (align == Align::Left)
        QVERIFY2(leftGap <= 4, qPrintable(QString::number(leftGap)));
    else if (align == Align::Right)
        QVERIFY2(rightGap <= 4, qPrintable(QString::number(rightGap)));
    else
        QVERIFY2(std::abs(leftGap - rightGap) <= 4,
                 qPrintable(QStringLiteral("%1 left, %2 right").arg(leftGap).arg(rightGap)));
}

void TestContent::textAtAGivenSize()
{
    const TextFrame small = DrawText(QStringLiteral("Hello"), QSize(240, 128), { .size = 16 });
    QCOMPARE(small.size, 16);
    const QRect ink = Ink(small.image);
    // Hello has capitals and tall letters but nothing below the baseline, so its ink is lower than
    // the 16 dots asked.
    QVERIFY2(ink.height() >= 8 && ink.height() <= 16, qPrintable(QString::number(ink.height())));
    // Centred both ways.
    QVERIFY(std::abs(ink.center().x() - 120) <= 3);
    // More play than across, because ink without descenders need not lie in the middle of its
    // line.
    QVERIFY(std::abs(ink.center().y() - 64) <= 6);
}

void TestContent::lineBreaksAndWrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lines");
    QTest::newRow("a line break") << "TOP\nBOTTOM" << 30 << 2;
    QTest::newRow("two line breaks") << "A\nB\nC" << 30 << 3;
    QTest::newRow("a long line, wrapped at spaces")
        << "the quick brown fox jumps over the lazy dog" << 24 << 3;
    // 13 characters of about 32 dots each need some 416 dots. 7 of them fit in 240, so the text
    // breaks into 7 and 6, although it has no spaces.
    QTest::newRow("Chinese wraps between characters") << "温度二十一度湿度百分之四十" << 32 << 2;
}

void TestContent::lineBreaksAndWrapping()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, lines);
    const TextFrame drawn = DrawText(text, QSize(240, 128), { .size = size });
    QVERIFY(drawn.cutWords.isEmpty());
    QCOMPARE(drawn.cutLines, 0);
    // Each line must show as a band of its own, so lines that touch or overlap fail here as well
    // as a wrong number of breaks.
    QCOMPARE(InkBands(drawn.image).size(), lines);
    QVERIFY(Ink(drawn.image).width() <= 240);
}

void TestContent::wordTooWideIsCut()
{
    const QString word = QStringLiteral("Supercalifragilisticexpialidocious");
    const TextFrame drawn = DrawText(QStringLiteral("a ") + word, QSize(240, 128), { .size = 40 });
    // Only the word that is too wide is reported, and it is reported whole; the "a" before it fits
    // and is not listed.
    QCOMPARE(drawn.cutWords, QStringList { word });
    // Its beginning shows, from the left edge; the rest runs off the right edge.
    QVERIFY(CountBlack(drawn.image, QRect(0, 0, 6, 128)) > 0);
    QVERIFY(CountBlack(drawn.image, QRect(234, 0, 6, 128)) > 0);

    // Too many lines at that size: those below the frame are left out, not squeezed.
    const TextFrame tall
        = DrawText(QStringLiteral("1\n2\n3\n4\n5\n6"), QSize(240, 128), { .size = 40 });
    // At 40 dots a line, 3 lines take 120 of the 128 rows, so at least 3 of the 6 must go.
    QVERIFY(tall.cutLines >= 3);
    // Bands drawn and lines cut must add up to 6, so a line cannot show in part and be counted as
    // cut.
    QCOMPARE(InkBands(tall.image).size(), 6 - tall.cutLines);
}

void TestContent::defaultFacesFollowTheSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("pixels");
    QTest::newRow("Latin, 12 dots") << "Door A 21.5" << 12 << true;
    // This row and the next stand on both sides of the upper limit: kPixelFontBelow is the first
    // size that no longer gets a pixel font.
    QTest::newRow("Latin, largest pixel size") << "Door A 21.5" << kPixelFontBelow - 1 << true;
    QTest::newRow("Latin, from the switch on") << "Door A 21.5" << kPixelFontBelow << false;
    // The lower limit, kPixelFontFrom, is itself a pixel size; one below it the scalable face is
    // expected again.
    QTest::newRow("Latin, below the pixel sizes") << "Door A 21.5" << kPixelFontFrom - 1 << false;
    QTest::newRow("Chinese, 12 dots") << "温度湿度" << 12 << true;
    QTest::newRow("Chinese, 16 dots") << "温度湿度" << 16 << true;
    QTest::newRow("Chinese, large") << "温度湿度" << 40 << false;
    QTest::newRow("mixed, 14 dots") << "温度 21.5 °C" << 14 << true;
}

// Small text is drawn with a font made for pixels, at a size it has (never scaled, so every
// stroke is whole dots), larger text with a plain sans; Chinese has a face of each kind too.
void TestContent::defaultFacesFollowTheSize()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(bool, pixels);
    const QStringList families = DefaultFamilies(size);
    QVERIFY(!families.isEmpty());
    const QFont font = CrispFont(families, {}, size, false);
    // QFontInfo tells which font was really matched, where QFont only repeats what was asked for.
    const QFontInfo info(font);
    QCOMPARE(QFontDatabase::isSmoothlyScalable(info.family(), info.styleName()), !pixels);
    // The face may come out smaller than asked, at the nearest size it has, but not larger.
    QVERIFY2(info.pixelSize() <= size, qPrintable(QString::number(info.pixelSize())));
    const QFontMetrics metrics(font);
    // Each QChar is tested as a whole code point. That holds for the characters in these rows; one
    // beyond the basic plane would arrive as two halves.
    for (const QChar c : text)
        QVERIFY2(c.isSpace() || metrics.inFontUcs4(c.unicode()),
                 qPrintable(QStringLiteral("%1 has no %2").arg(families.join(u',')).arg(c)));

    const TextFrame drawn = DrawText(text, QSize(240, 128), { .size = size });
    QCOMPARE(NotBlackAndWhite(drawn.image), QString());
    QVERIFY(drawn.problem.IsNone());
    const QRect ink = Ink(drawn.image);
    // At size 12 the ink must be 7 to 14 dots high, which catches text drawn at a wrong size.
    QVERIFY2(ink.height() > size / 2 && ink.height() <= size + 2,
             qPrintable(QString::number(ink.height())));
}

void TestContent::stylesGiveWhatTheySay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font"); // as --font takes it
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("margin");
    QTest::addColumn<Align>("align");
    // Kept as an int, so that the enum needs no metatype; the test casts the drawn kind the same
    // way.
    QTest::addColumn<int>("problem"); // TextProblem::Kind
    QTest::addColumn<QSize>("frame");
    const int none = int(TextProblem::Kind::None);
    const QSize display(240, 128);
    QTest::newRow("largest that fits") << "Door A"
                                       << "" << 0 << 0 << Align::Centre << none << display;
    QTest::newRow("largest inside a margin") << "Door A"
                                             << "" << 0 << 20 << Align::Centre << none << display;
    QTest::newRow("margin, left") << "21.5 °C"
                                  << "" << 24 << 10 << Align::Left << none << display;
    QTest::newRow("margin, right") << "21.5 °C"
                                   << "" << 24 << 10 << Align::Right << none << display;
    QTest::newRow("pixel size inside a margin") << "温度 21.5"
                                                << "" << 14 << 3 << Align::Left << none << display;
    QTest::newRow("a family with a style")
        << "Door A"
        << "DejaVu Sans Bold" << 30 << 0 << Align::Centre << none << display;
    QTest::newRow("a bitmap family")
        << "Door A"
        << "WenQuanYi Bitmap Song" << 16 << 2 << Align::Centre << none << display;
    QTest::newRow("too large: W at 230")
        << "W"
        << "" << 230 << 0 << Align::Centre << int(TextProblem::Kind::TooLarge) << display;
    // The margin counts on both sides: 30 leaves 68 of the 128 rows, too few for a W at 100.
    QTest::newRow("too large inside a margin")
        << "W"
        << "" << 100 << 30 << Align::Centre << int(TextProblem::Kind::TooLarge) << display;
    QTest::newRow("too large in a small frame")
        << "12:30"
        << "DejaVu Sans" << 40 << 0 << Align::Centre << int(TextProblem::Kind::TooLarge)
        << QSize(60, 20);
    // Twice 64 takes all 128 rows. The 112 columns that remain do not help, so the problem is the
    // room and not the size.
    QTest::newRow("a margin that leaves no room")
        << "Door A"
        << "" << 0 << 64 << Align::Centre << int(TextProblem::Kind::NoRoom) << display;
    // A zero-width space: the text is not empty, yet it has no dot to draw.
    QTest::newRow("nothing that shows")
        << QStringLiteral("\u200b") << "" << 20 << 0 << Align::Centre
        << int(TextProblem::Kind::NoInk) << display;
}

// Whatever the style, the frame is black and white and the text keeps inside the margin; a
// text none of which would show is a problem that names the size that would, never a blank
// frame.
void TestContent::stylesGiveWhatTheySay()
{
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(int, size);
    QFETCH(int, margin);
    QFETCH(Align, align);
    QFETCH(int, problem);
    QFETCH(QSize, frame);
    TextStyle style { .align = align, .size = size, .margin = margin };
    if (!font.isEmpty()) {
        const auto face = InstalledFont(font);
        // A font that is not installed fails the row here, before face is dereferenced.
        QVERIFY2(face, qPrintable(font));
        style.family = face->family;
        style.fontStyle = face->style;
    }
    const TextFrame drawn = DrawText(text, frame, style);
    QCOMPARE(drawn.image.size(), frame);
    QCOMPARE(NotBlackAndWhite(drawn.image), QString());
    QCOMPARE(int(drawn.problem.kind), problem);
    if (problem != int(TextProblem::Kind::None)) {
        // With a problem the image still has the full size but no black dot, so part of a text is
        // never shown along with a problem.
        QCOMPARE(Ink(drawn.image), QRect());
        if (drawn.problem.kind == TextProblem::Kind::TooLarge) {
            QCOMPARE(drawn.problem.size, size);
            // The size named fits the whole text, and is below the one asked.
            const int fitting = drawn.problem.fittingSize;
            QVERIFY2(fitting >= kMinTextSize && fitting < size,
                     qPrintable(QString::number(fitting)));
            TextStyle smaller = style;
            smaller.size = fitting;
            // The suggested size is tried with the same text, frame and margin, and must work
            // without cuts. That a larger one would not fit as well is not checked.
            const TextFrame fits = DrawText(text, frame, smaller);
            QVERIFY(fits.problem.IsNone());
            QCOMPARE(fits.cutLines, 0);
            QVERIFY(fits.cutWords.isEmpty());
        }
        if (drawn.problem.kind == TextProblem::Kind::NoRoom) {
            QCOMPARE(drawn.problem.margin, margin);
            QCOMPARE(drawn.problem.frame, frame);
        }
        // The checks below need ink, which a frame with a problem does not have.
        return;
    }
    QCOMPARE(drawn.cutLines, 0);
    QVERIFY(drawn.cutWords.isEmpty());
    // A margin of 20 leaves columns 20 to 219 and rows 20 to 107, which is 200 x 88.
    const QRect inside = QRect(QPoint(0, 0), frame).adjusted(margin, margin, -margin, -margin);
    const QRect ink = Ink(drawn.image);
    // contains() is false for a null rectangle, so a frame left blank without a problem fails here
    // too.
    QVERIFY2(inside.contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
    if (align == Align::Left)
        QVERIFY2(ink.left() - margin <= 2, qPrintable(QString::number(ink.left())));
    if (align == Align::Right)
        QVERIFY2(inside.right() - ink.right() <= 2, qPrintable(QString::number(ink.right())));
    // Inside a margin of 20 this asks for more than 180 dots across or at least 80 down.
    if (size == 0) // the largest that fits reaches the margin on one side at least
        QVERIFY(ink.width() > 0.9 * inside.width() || ink.height() > 0.9 * inside.height());
}

void TestContent::boldIsWider_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("size");
    QTest::newRow("default, 12 dots") << "Door 21"
                                      << "" << 12;
    QTest::newRow("default, 14 dots") << "Door 21"
                                      << "" << 14;
    QTest::newRow("default, 16 dots, Chinese") << "温度湿度"
                                               << "" << 16;
    QTest::newRow("default, large") << "Door 21"
                                    << "" << 40;
    QTest::newRow("default, large, Chinese") << "温度 21"
                                             << "" << 40;
    QTest::newRow("a bold face") << "Door 21"
                                 << "DejaVu Sans" << 20;
    QTest::newRow("a bitmap face without bold") << "Door 21"
                                                << "WenQuanYi Bitmap Song" << 13;
    QTest::newRow("an outline face without bold") << "温度 Door"
                                                  << "AR PL UMing CN" << 24;
}

// Bold has more black dots and is at least as wide, in black and white, whatever the face:
// its own bold, or strokes made wider as dots where it has none.
void TestContent::boldIsWider()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, size);
    TextStyle style { .align = Align::Left, .size = size, .family = family };
    const TextFrame regular = DrawText(text, QSize(240, 128), style);
    // Only the weight changes between the two drawings, so a difference in dots comes from nothing
    // else.
    style.bold = true;
    const TextFrame bold = DrawText(text, QSize(240, 128), style);
    QCOMPARE(NotBlackAndWhite(bold.image), QString());
    QVERIFY(bold.problem.IsNone());
    // A cut word would lose some of its dots and spoil the comparison.
    QVERIFY(bold.cutWords.isEmpty());
    const QRect frame(0, 0, 240, 128);
    const int thin = CountBlack(regular.image, frame);
    const int thick = CountBlack(bold.image, frame);
    // Bold needs over 15 percent more black: with 1000 dots in the regular text, more than 1150. A
    // few dots that differ by chance are not enough.
    QVERIFY2(thick > thin * 1.15, qPrintable(QStringLiteral("%1 against %2").arg(thick).arg(thin)));
    QVERIFY(Ink(bold.image).width() >= Ink(regular.image).width());
}

void TestContent::fontNamesWithStyles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family"); // empty: refused
    QTest::addColumn<QString>("style");
    QTest::newRow("a family, in any case") << "dejavu sans"
                                           << "DejaVu Sans"
                                           << "";
    QTest::newRow("a family and its style") << "DejaVu Sans Bold"
                                            << "DejaVu Sans"
                                            << "Bold";
    QTest::newRow("a style in any case") << "dejavu sans bold oblique"
                                         << "DejaVu Sans"
                                         << "Bold Oblique";
    // The words could also be split as DejaVu Sans with the style Condensed Bold; the longer
    // family name has to be taken.
    QTest::newRow("the longest family wins") << "DejaVu Sans Condensed Bold"
                                             << "DejaVu Sans Condensed"
                                             << "Bold";
    QTest::newRow("spaces as typed") << "  DejaVu   Sans  Bold "
                                     << "DejaVu Sans"
                                     << "Bold";
    QTest::newRow("a pixel font") << "wenquanyi bitmap song"
                                  << "WenQuanYi Bitmap Song"
                                  << "";
    // An unknown style refuses the whole name instead of falling back to the plain family.
    QTest::newRow("a style it has not") << "DejaVu Sans Heavy"
                                        << ""
                                        << "";
    QTest::newRow("a family not installed") << "No Such Font 12345"
                                            << ""
                                            << "";
    QTest::newRow("a style alone") << "Bold"
                                   << ""
                                   << "";
    QTest::newRow("nothing") << ""
                             << ""
                             << "";
}

void TestContent::fontNamesWithStyles()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(QString, style);
    const std::optional<FontFace> face = InstalledFont(name);
    if (family.isEmpty()) {
        // The message may be evaluated even when the check passes, so it reads face only if there
        // is one.
        QVERIFY2(!face, qPrintable(face ? face->family + u'/' + face->style : QString()));
        return;
    }
    QVERIFY(face);
    QCOMPARE(face->family, family);
    QCOMPARE(face->style, style);
}

void TestContent::escapesAndAlignments()
{
    // The C++ literal doubles each backslash: the text passed in is A, a backslash, n, B, as typed
    // in a shell.
    QCOMPARE(Unescaped(QStringLiteral("A\\nB")), QStringLiteral("A\nB"));
    // The first backslash uses up the second, so the n after them stays a letter. Replacing
    // backslash-n throughout before the doubled backslashes would put a line break here.
    QCOMPARE(Unescaped(QStringLiteral("C:\\\\new")), QStringLiteral("C:\\new"));
    // A backslash before another character, or at the very end, stays as it is.
    QCOMPARE(Unescaped(QStringLiteral("50\\% \\")), QStringLiteral("50\\% \\"));
    // The American spelling gives the same value; an unknown word gives nullopt and not a default.
    QCOMPARE(ParseAlign(u"center"), Align::Centre);
    QCOMPARE(ParseAlign(u"middle"), std::nullopt);
}

// QTEST_MAIN creates the application object before the tests run. Fonts need a GUI application, so
// QTEST_APPLESS_MAIN would not do.
QTEST_MAIN(TestContent)
#include "tst_content.moc"
