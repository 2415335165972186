// A picture's frames one at a time.
#include "convert/conversion.h"
#include "fixtures.h"
#include "pictures/gifframes.h"
#include "pictures/pictureframes.h"

#include <QtTest>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace Fixture;

namespace {

bool SameDots(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

using Masks = QList<QStringList>;

// Where a composed frame differs from a mask ('t' clear, '#' black, '.' white, 'r' red), or
// empty when it does not.
QString Difference(const QImage &frame, const QStringList &mask)
{
    if (frame.size() != QSize(int(mask.first().size()), int(mask.size())))
        return QStringLiteral("size %1 x %2").arg(frame.width()).arg(frame.height());
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb dot = frame.pixel(x, y);
            const QChar expected = mask[y][x];
            const bool same = expected == u't'
                ? qAlpha(dot) == 0
                : qAlpha(dot) == 255 && (dot & 0xffffff) == (MaskColour(expected) & 0xffffff);
            if (!same)
                return QStringLiteral("dot (%1, %2) is %3, expected '%4'")
                    .arg(x)
                    .arg(y)
                    .arg(dot, 8, 16, QLatin1Char('0'))
                    .arg(expected);
        }
    }
    return {};
}

GifImage Image(QRect placed, const QStringList &mask, int disposal = 1, int delay = 10)
{
    GifImage image = GifAt(placed, mask);
    image.disposal = disposal;
    image.delay = delay;
    return image;
}

bool SameBits(const std::vector<float> &a, const std::vector<float> &b)
{
    // An empty plane has no data to compare (memcmp would be handed a null pointer).
    return a.size() == b.size()
        && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

} // namespace

class TestPictureFrames : public QObject
{
    Q_OBJECT
private slots:
    void framesOneAtATime_data();
    void framesOneAtATime();
    void refusedPictureHasNoFrames();
    void composesGifFramesAsBrowsers_data();
    void composesGifFramesAsBrowsers();
    void gifWorkFollowsTheFrames();
    void framesPlacedByTheirChangesAreThemselvesPlaced_data();
    void framesPlacedByTheirChangesAreThemselvesPlaced();
    void gifDotsPastTheBudgetAreRefused();
};

void TestPictureFrames::framesOneAtATime_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Masks>("frames");
    const Masks three = { { "#..", "..." }, { ".#.", "..." }, { "..#", "..#" } };
    QList<GifFrame> gifFrames;
    for (const QStringList &mask : three)
        gifFrames << GifFromMask(mask);
    QTest::newRow("animated GIF, three frames") << Gif(3, 2, kGifPalette, gifFrames) << three;
    QTest::newRow("GIF of one frame")
        << Gif(3, 2, kGifPalette, { gifFrames.first() }) << Masks { three.first() };
    QTest::newRow("PNG") << Encode(FromMask(three.last()), "PNG") << Masks { three.last() };
}

void TestPictureFrames::framesOneAtATime()
{
    QFETCH(QByteArray, file);
    QFETCH(Masks, frames);
    PictureFrames source(file, QStringLiteral("moving.gif"));
    // Twice: a loop starts again at the first frame.
    for (int round = 0; round < 2; ++round) {
        for (const QStringList &mask : frames) {
            const PictureFrames::Frame frame = source.Next();
            QVERIFY(frame.picture.Ok());
            QVERIFY(!frame.End());
            QVERIFY2(SameDots(frame.picture.image, FromMask(mask)), qPrintable(mask.join('/')));
            if (frames.size() > 1)
                QVERIFY(frame.delayMs >= PictureFrames::kShortestDelayMs);
        }
        QVERIFY(source.Next().End());
        QVERIFY(source.Next().End());
        source.Rewind();
    }
}

void TestPictureFrames::refusedPictureHasNoFrames()
{
    QByteArray cut = Gif(3, 2, kGifPalette, { GifFromMask({ "#..", "..." }) });
    cut.chop(6);
    PictureFrames source(cut, QStringLiteral("cut.gif"));
    const PictureFrames::Frame frame = source.Next();
    QVERIFY(!frame.picture.Ok());
    QVERIFY(!frame.End());
    QCOMPARE(frame.picture.problem.file, QStringLiteral("cut.gif"));
}

// Each file's frames as a browser shows them: dots no image paints stay clear, images with no
// delay between them make one frame, and the marks for what happens to an image before the
// next is drawn are followed.
void TestPictureFrames::composesGifFramesAsBrowsers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Masks>("frames");
    QTest::addColumn<QList<int>>("delays");

    const QSize screen(4, 3);
    const QStringList whiteScreen = { "....", "....", "...." };
    QTest::newRow("dots no image paints stay clear")
        << GifOf(screen, kGifPalette,
                 { Image(QRect(1, 1, 2, 1), { "#r" }), Image(QRect(3, 0, 1, 1), { "#" }) }, true)
        << Masks { { "tttt", "t#rt", "tttt" }, { "ttt#", "t#rt", "tttt" } }
        << QList<int> { 100, 100 };
    QTest::newRow("cleared to the background: clear, not black")
        << GifOf(screen, kGifPalette,
                 { Image(QRect(0, 0, 4, 3), whiteScreen),
                   Image(QRect(1, 0, 2, 2), { "##", "##" }, 2), Image(QRect(0, 2, 1, 1), { "r" }) },
                 true)
        << Masks { whiteScreen, { ".##.", ".##.", "...." }, { ".tt.", ".tt.", "r..." } }
        << QList<int> { 100, 100, 100 };
    QTest::newRow("put back what was under")
        << GifOf(screen, kGifPalette,
                 { Image(QRect(0, 0, 4, 3), { "#...", "....", "...r" }),
                   Image(QRect(0, 0, 2, 2), { "rr", "rr" }, 3), Image(QRect(3, 0, 1, 1), { "#" }),
                   Image(QRect(2, 2, 1, 1), { "#" }) },
                 true)
        << Masks { { "#...", "....", "...r" },
                   { "rr..", "rr..", "...r" },
                   { "#..#", "....", "...r" },
                   { "#..#", "....", "..#r" } }
        << QList<int> { 100, 100, 100, 100 };
    // Put back twice in a row: each image's own underside.
    QTest::newRow("put back after each of two images")
        << GifOf(screen, kGifPalette,
                 { Image(QRect(0, 0, 4, 3), whiteScreen), Image(QRect(0, 0, 1, 1), { "#" }, 3),
                   Image(QRect(1, 0, 1, 1), { "r" }, 3), Image(QRect(3, 2, 1, 1), { "#" }) },
                 true)
        << Masks { whiteScreen,
                   { "#...", "....", "...." },
                   { ".r..", "....", "...." },
                   { "....", "....", "...#" } }
        << QList<int> { 100, 100, 100, 100 };
    GifImage tile = Image(QRect(0, 0, 2, 3), { "#.", ".#", "##" });
    tile.control = false;
    QTest::newRow("an image without a delay joins the next")
        << GifOf(screen, kGifPalette,
                 { tile, Image(QRect(2, 0, 2, 3), { "rr", "..", "r#" }, 1, 50),
                   Image(QRect(0, 0, 1, 1), { "r" }, 1, 30) },
                 true)
        << Masks { { "#.rr", ".#..", "##r#" }, { "r.rr", ".#..", "##r#" } }
        << QList<int> { 500, 300 };
    QTest::newRow("a zero delay joins the next, in a file that gives delays") << GifOf(
        screen, kGifPalette,
        { Image(QRect(0, 0, 4, 1), { "####" }, 1, 0), Image(QRect(0, 1, 4, 1), { "rrrr" }, 1, 0),
          Image(QRect(0, 2, 4, 1), { "...." }, 1, 20), Image(QRect(0, 0, 1, 1), { "." }, 1, 0),
          Image(QRect(3, 2, 1, 1), { "#" }, 1, 0) },
        true) << Masks { { "####", "rrrr", "...." }, { ".###", "rrrr", "...#" } }
                                                                              << QList<int> { 200,
                                                                                              100 };
    // Tiles of a picture of more colours than one palette holds, no delays anywhere.
    QList<GifImage> tiles;
    for (int i = 0; i < 4; ++i) {
        GifImage part = Image(QRect(i, 0, 1, 3), { "#", "r", "." });
        part.control = false;
        part.localPalette = { qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(1, 1, 1) };
        tiles << part;
    }
    tiles[3].control = true;
    tiles[3].delay = 0;
    QTest::newRow("tiles without delays, not looping: one picture")
        << GifOf(screen, { qRgb(9, 9, 9) }, tiles, false) << Masks { { "####", "rrrr", "...." } }
        << QList<int> { 0 };
    // "As fast as you like": every image its own frame, each shown for the default time.
    QTest::newRow("no delays anywhere, looping: each image a frame") << GifOf(
        screen, kGifPalette,
        { Image(QRect(0, 0, 4, 3), whiteScreen, 1, 0), Image(QRect(0, 0, 1, 1), { "#" }, 1, 0) },
        true) << Masks { whiteScreen, { "#...", "....", "...." } } << QList<int> { 100, 100 };
    GifImage overlap = Image(QRect(1, 0, 3, 2), { "tr#", "t.t" });
    overlap.transparent = 3;
    QTest::newRow("transparent dots show the image below")
        << GifOf(screen, kGifPalette,
                 { Image(QRect(0, 0, 4, 3), { "##..", "##..", "...." }), overlap }, true)
        << Masks { { "##..", "##..", "...." }, { "##r#", "##..", "...." } }
        << QList<int> { 100, 100 };
    QTest::newRow("an image past the screen's edge is cut to it")
        << GifOf(screen, kGifPalette,
                 { Image(QRect(0, 0, 4, 3), whiteScreen),
                   Image(QRect(2, 1, 3, 3), { "#r#", "r#r", "###" }) },
                 true)
        << Masks { whiteScreen, { "....", "..#r", "..r#" } } << QList<int> { 100, 100 };
    GifImage interlaced
        = Image(QRect(0, 0, 1, 10), { "#", ".", "r", ".", "#", "r", "#", ".", "r", "#" });
    interlaced.interlaced = true;
    QTest::newRow("interlaced rows in their places")
        << GifOf(QSize(1, 10), kGifPalette, { interlaced }, false)
        << Masks { { "#", ".", "r", ".", "#", "r", "#", ".", "r", "#" } } << QList<int> { 0 };
    // A palette of two colours: indices 2 and 3 name none and leave the dot as it was.
    QTest::newRow("indices past the palette leave the dot")
        << GifOf(screen, { qRgb(0, 0, 0), qRgb(255, 255, 255) },
                 { Image(QRect(0, 0, 4, 3), whiteScreen), Image(QRect(0, 0, 4, 1), { "#r.t" }) },
                 true)
        << Masks { whiteScreen, { "#...", "....", "...." } } << QList<int> { 100, 100 };
}

void TestPictureFrames::composesGifFramesAsBrowsers()
{
    QFETCH(QByteArray, file);
    QFETCH(Masks, frames);
    QFETCH(QList<int>, delays);

    PictureFrames source(file, QStringLiteral("composed.gif"));
    for (int i = 0; i < frames.size(); ++i) {
        const PictureFrames::Frame frame = source.Next();
        QVERIFY2(frame.picture.Ok() && !frame.End(), qPrintable(QString::number(i + 1)));
        const QString difference = Difference(frame.picture.image, frames[i]);
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("frame %1: %2").arg(i + 1).arg(difference)));
        QCOMPARE(frame.delayMs, delays[i]);
    }
    QVERIFY(source.Next().End());

    // Composed within a part only (what a caller shows of the screen), each later frame is
    // that part of the whole one, whatever the images and their clearing do outside it.
    PictureFrames whole(file, QStringLiteral("composed.gif"));
    std::vector<QImage> full;
    for (PictureFrames::Frame frame = whole.Next(); !frame.End(); frame = whole.Next())
        full.push_back(frame.picture.image);
    const QSize screen = full.front().size();
    const QList<QRect> parts = { QRect(1, 1, 2, 2), QRect(0, 0, 1, 1), QRect(2, 0, 2, 3),
                                 QRect(-1, -1, 3, 3), QRect(QPoint(0, 0), screen) };
    for (const QRect &part : parts) {
        PictureFrames clipped(file, QStringLiteral("composed.gif"), {},
                              [&](QSize size) { return size == screen ? part : QRect(); });
        const QRect kept = part & QRect(QPoint(0, 0), screen);
        for (std::size_t i = 0; i < full.size(); ++i) {
            const PictureFrames::Frame frame = clipped.Next();
            QVERIFY(frame.picture.Ok() && !frame.End());
            const QImage expected = i == 0 ? full[i] : full[i].copy(kept);
            QVERIFY2(frame.picture.image == expected,
                     qPrintable(QStringLiteral("frame %1 within %2,%3 %4x%5")
                                    .arg(i + 1)
                                    .arg(part.x())
                                    .arg(part.y())
                                    .arg(part.width())
                                    .arg(part.height())));
        }
        QVERIFY(clipped.Next().End());
    }
}

// Each frame touches the dots its images cover, not the whole screen: on a screen of 2,000 x
// 2,000 dots, a frame of one dot changes one dot (and the one cleared before it). A caller
// that holds every frame still sees each as it was.
void TestPictureFrames::gifWorkFollowsTheFrames()
{
    const QSize screen(2000, 2000);
    QList<GifImage> images;
    QList<QPoint> dots;
    for (int i = 0; i < 20; ++i) {
        dots << QPoint((i * 397) % screen.width(), (i * 701) % screen.height());
        images << Image(QRect(dots.last(), QSize(1, 1)), { "#" }, i % 2 == 0 ? 2 : 1);
    }
    const QByteArray file = GifOf(screen, kGifPalette, images, true);
    GifFrames gif(file, screen);
    QList<QImage> held;
    for (int i = 0; i < images.size(); ++i) {
        GifFrames::Frame frame = gif.Next();
        QVERIFY2(frame.problem.IsNone() && !frame.image.isNull(), qPrintable(QString::number(i)));
        qint64 changed = 0;
        for (const QRect &rect : frame.changed)
            changed += qint64(rect.width()) * rect.height();
        QVERIFY2(changed <= (i == 0 ? qint64(screen.width()) * screen.height() : 2),
                 qPrintable(QStringLiteral("frame %1 changed %2 dots").arg(i + 1).arg(changed)));
        held << frame.image;
    }
    QVERIFY(gif.Next().image.isNull());
    // Frame i shows its own dot, the odd frames' dots before it, and nothing else of later
    // frames; an even frame's dot is cleared before the next is drawn.
    for (int i = 0; i < held.size(); ++i) {
        for (int j = 0; j < dots.size(); ++j) {
            const bool shown = j == i || (j < i && j % 2 == 1);
            QVERIFY2((qAlpha(held[i].pixel(dots[j])) != 0) == shown,
                     qPrintable(QStringLiteral("frame %1, dot of frame %2").arg(i + 1).arg(j + 1)));
        }
    }
}

// The dots of all images are counted: the image that would pass the budget is refused with
// the frames after it, saying how many frames came within it.
void TestPictureFrames::gifDotsPastTheBudgetAreRefused()
{
    const QSize screen(4, 3);
    const QStringList whiteScreen = { "....", "....", "...." };
    const QByteArray threeFrames
        = GifOf(screen, kGifPalette,
                { Image(QRect(0, 0, 4, 3), whiteScreen), Image(QRect(0, 0, 4, 3), whiteScreen),
                  Image(QRect(0, 0, 4, 3), whiteScreen) },
                true);
    GifFrames gif(threeFrames, screen, 30);
    QVERIFY(!gif.Next().image.isNull());
    QVERIFY(!gif.Next().image.isNull());
    const GifFrames::Frame refused = gif.Next();
    QVERIFY(refused.image.isNull());
    QCOMPARE(refused.problem.kind, PictureProblem::Kind::TooMuchWork);
    QCOMPARE(refused.problem.work, PictureProblem::Work::GifDots);
    QCOMPARE(refused.problem.limit, qint64(30));
    QCOMPARE(refused.problem.count, qint64(2));
    QVERIFY(gif.Next().image.isNull());
    QVERIFY(gif.Next().problem.IsNone());

    // An image claiming 60,000 x 60,000 dots is refused before any of it is decoded; the
    // frames come with the file's name, and Rewind() starts afresh.
    const QByteArray huge = GifOf(
        screen, kGifPalette,
        { Image(QRect(0, 0, 4, 3), whiteScreen), Image(QRect(0, 0, 60000, 60000), { "#" }) }, true);
    PictureFrames frames(huge, QStringLiteral("huge.gif"));
    for (int round = 0; round < 2; ++round) {
        QVERIFY(frames.Next().picture.Ok());
        const PictureFrames::Frame second = frames.Next();
        QVERIFY(!second.picture.Ok() && !second.End());
        QCOMPARE(second.picture.problem.work, PictureProblem::Work::GifDots);
        QCOMPARE(second.picture.problem.limit, kMaxGifDots);
        QCOMPARE(second.picture.problem.count, qint64(1));
        QCOMPARE(second.picture.problem.file, QStringLiteral("huge.gif"));
        QVERIFY(frames.Next().End());
        frames.Rewind();
    }
}

QTEST_GUILESS_MAIN(TestPictureFrames)
void TestPictureFrames::framesPlacedByTheirChangesAreThemselvesPlaced_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QSize>("frame");
    const QSize frame(24, 14);
    const QSize large(83, 59); // a third to a fifth of a frame dot each way, never whole
    QTest::newRow("threshold, fitted") << large << "threshold fit" << frame;
    QTest::newRow("threshold at 100, filling, turned") << large << "threshold=100 fill 90" << frame;
    QTest::newRow("floyd, fitted, turned and mirrored") << large << "floyd fit 90 mirror" << frame;
    QTest::newRow("floyd, filling, mirrored") << large << "floyd fill mirror" << frame;
    QTest::newRow("atkinson, stretched, turned") << large << "atkinson stretch 270" << frame;
    QTest::newRow("bayer, turned upside down") << large << "bayer fit 180" << frame;
    QTest::newRow("floyd, a long thin screen") << QSize(230, 9) << "floyd stretch" << frame;
    QTest::newRow("floyd, at actual size") << large << "floyd actual 90" << frame;
    QTest::newRow("exact, fitted") << large << "exact fit mirror" << frame;
    QTest::newRow("exact, filling, turned") << large << "exact fill 270" << frame;
    QTest::newRow("exact, stretched, a long thin screen")
        << QSize(230, 9) << "exact stretch" << frame;
    QTest::newRow("exact, grown") << QSize(9, 7) << "exact stretch 90" << frame;
    QTest::newRow("threshold, the frame's own size") << QSize(24, 14) << "threshold fit" << frame;
    QTest::newRow("floyd, the frame's size turned") << QSize(14, 24) << "floyd fit 90" << frame;
    QTest::newRow("floyd, grown") << QSize(9, 7) << "floyd stretch 90 mirror" << frame;
    QTest::newRow("atkinson, grown one way, shrunk the other")
        << QSize(60, 8) << "atkinson stretch" << frame;
}

// Each frame of an animation prepared from the one before and the dots it changed has, to the
// bit, the plane and the dots of that frame prepared alone: the command line sends them so.
void TestPictureFrames::framesPlacedByTheirChangesAreThemselvesPlaced()
{
    QFETCH(QSize, screen);
    QFETCH(QString, choice);
    QFETCH(QSize, frame);
    const std::optional<Convert::Choice> chosen = Convert::ParseChoice(choice);
    QVERIFY(chosen);
    PictureFrames frames(ChangingGif(screen), QStringLiteral("changing.gif"), {},
                         [&](QSize size) { return Convert::ShownPart(size, *chosen, frame); });
    Convert::FramePlanes planes;
    int count = 0;
    for (PictureFrames::Frame next = frames.Next(); !next.End(); next = frames.Next()) {
        QVERIFY(next.picture.Ok());
        const QImage &image = next.picture.image;
        const Convert::Prepared alone = Convert::Prepare(image, *chosen, frame);
        const Convert::Prepared followed = planes.Prepare(image, *chosen, frame, next.changed);
        const QString which = QStringLiteral("frame %1").arg(++count);
        QVERIFY2(SameBits(followed.plane.light, alone.plane.light), qPrintable(which));
        QCOMPARE(followed.offset, alone.offset);
        QVERIFY2(Convert::Finish(followed) == Convert::Place(image, *chosen, frame),
                 qPrintable(which));
    }
    QCOMPARE(count, 9);
}

#include "tst_pictureframes.moc"
