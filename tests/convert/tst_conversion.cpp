/*
 * Builds small synthetic pictures, sends them through Place for a given frame and measures the
 * dots that come back: the share of white, the bounding box of black, or an exact mask. A test is
 * a pair of slots: the _data one fills a table, the other runs once for each row and fetches the
 * columns by name, so names and types must agree between the two. The helpers keep no state and
 * the random pictures have fixed seeds, so no test depends on one before it. The last tests leave
 * dots aside and check the size to decode a picture at and the text forms of a Choice and its
 * parts.
 */
#include "convert/conversion.h"
#include "convert/kernels.h"

#include <QColorSpace>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace Convert;

namespace {

// Expected boxes and sizes in the tables below are worked out for this size, so changing it means
// working them out again. The picture of 200 x 100 fitted, for one, grows by 1.2 to 240 x 120 and
// leaves 4 rows above and below.
const QSize kFrame(240, 128);

// Alpha is masked off, so a transparent dot with white colour values counts as white too.
// NotBlackAndWhite tests the alpha itself.
bool IsWhite(QRgb dot)
{
    return (dot & 0xffffff) == 0xffffff;
}

// Each dot pure black or pure white, opaque; else the first dot that is not, as text.
QString NotBlackAndWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb dot = image.pixel(x, y);
            // Alpha comes first because the colour test after it ignores alpha: a half-transparent
            // black dot has colour 0 and would pass as pure black.
            if (qAlpha(dot) != 255 || ((dot & 0xffffff) != 0 && !IsWhite(dot)))
                return QStringLiteral("dot (%1, %2) is #%3").arg(x).arg(y).arg(dot, 8, 16);
        }
    }
    // Null when no dot was at fault. Callers compare with QString(), so a failed comparison prints
    // the first bad dot and its value.
    return {};
}

// The rectangle must lie inside the image and hold at least one dot, since its area is the
// divisor. QRect's bottom() and right() are the last row and column inside it, hence <= in both
// loops.
double WhiteShare(const QImage &image, const QRect &rect)
{
    int white = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            white += IsWhite(image.pixel(x, y));
    }
    return double(white) / (rect.width() * rect.height());
}

// Any dot that is not pure white counts, greys included. Uniting a null QRect with another gives
// the other, so the first such dot starts the box, and an all-white image returns a null one with
// width and height 0.
QRect BlackBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!IsWhite(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The colour is stored as the raw dot value, with no conversion to the format. For a premultiplied
// format the caller has to pass colours already multiplied by alpha.
QImage Filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// A horizontal ramp of sRGB greys, black at the left to white at the right.
QImage GreyRamp(QSize size)
{
    QImage ramp(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        // The width must be at least 2, as width - 1 is the divisor that puts exactly 255 in the
        // last column. In a ramp 240 wide, x = 120 gives 255 * 120 / 239 = 128.03, so grey 128.
        const int grey = int(std::lround(255.0 * x / (size.width() - 1)));
        for (int y = 0; y < size.height(); ++y)
            ramp.setPixel(x, y, qRgb(grey, grey, grey));
    }
    return ramp;
}

// The dot at (0, 0) is black, and so is every dot whose x + y is even. Any 2 x 2 block therefore
// holds two dots of either colour.
QImage Checkerboard(QSize size)
{
    QImage board(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    return board;
}

// One string a row: '#' black, anything else white.
QImage FromMask(const QStringList &mask)
{
    // The width is taken from the first row, so the mask needs at least one row and the others
    // must be no shorter.
    QImage image(int(mask.first().size()), int(mask.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, mask[y][x] == u'#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

// Reads just the top left part of the given size, which the image must cover, and looks at the red
// channel alone. That is enough for greys; any grey other than 0 becomes a '.'.
QStringList ToMask(const QImage &image, QSize size)
{
    QStringList mask;
    for (int y = 0; y < size.height(); ++y) {
        QString row;
        for (int x = 0; x < size.width(); ++x)
            row += qRed(image.pixel(x, y)) == 0 ? u'#' : u'.';
        mask << row;
    }
    return mask;
}

// Rotation and mirror keep the defaults of Choice. With a mode alone, the picture stays at actual
// size and a threshold is chosen automatically.
Choice With(Mode mode, Fit fit = Fit::Actual, int threshold = kAutomaticThreshold)
{
    Choice choice;
    choice.mode = mode;
    choice.fit = fit;
    choice.threshold = threshold;
    return choice;
}

} // namespace

// Qt Test finds the tests among the private slots and calls the slot with the same name plus _data
// first. A renamed test needs its _data slot renamed with it, or its QFETCH calls find no table.
class TestConversion : public QObject
{
    Q_OBJECT

private slots:
    void ditheredRampFollowsLinearLight_data();
    void ditheredRampFollowsLinearLight();
    void ditheringAveragesLight_data();
    void ditheringAveragesLight();
    void shrinkingAveragesExactAreas_data();
    void shrinkingAveragesExactAreas();
    void automaticThresholdSeparatesTwoTones_data();
    void automaticThresholdSeparatesTwoTones();
    void fixedCutBlackensDotsBelowIt_data();
    void fixedCutBlackensDotsBelowIt();
    void transparentDotsAreWhite_data();
    void transparentDotsAreWhite();
    void fitKeepsCircleRound_data();
    void fitKeepsCircleRound();
    void placementCoversExpectedArea_data();
    void placementCoversExpectedArea();
    void orientationLandsWhereExpected_data();
    void orientationLandsWhereExpected();
    void asDrawnActualSizeIsUnchanged_data();
    void asDrawnActualSizeIsUnchanged();
    void asDrawnScaledKeepsColoursAndAlpha_data();
    void asDrawnScaledKeepsColoursAndAlpha();
    void asDrawnShrinkingAveragesExactAreas_data();
    void asDrawnShrinkingAveragesExactAreas();
    void decodeSizeLeavesTwoDotsPerFrameDot_data();
    void decodeSizeLeavesTwoDotsPerFrameDot();
    void parsesTheCommandLineWords_data();
    void parsesTheCommandLineWords();
    void choiceTextRoundTrips_data();
    void choiceTextRoundTrips();
};

// The two limits choose which bands must match closely. Bands outside them still have to be no
// darker than the band to their left.
void TestConversion::ditheredRampFollowsLinearLight_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<double>("lowestChecked"); // band luminance range where the share must
    QTest::addColumn<double>("highestChecked"); // match it within 0.03
    QTest::newRow("floyd") << Mode::FloydSteinberg << 0.0 << 1.0;
    QTest::newRow("bayer") << Mode::Bayer << 0.0 << 1.0;
    // Atkinson drops a quarter of the error: light and dark tones drift apart by design.
    QTest::newRow("atkinson") << Mode::Atkinson << 0.4 << 0.6;
}

// Cuts the dithered ramp into 15 upright bands of 16 columns and compares the share of white in
// each with the mean linear light of the same columns in the ramp.
void TestConversion::ditheredRampFollowsLinearLight()
{
    QFETCH(Mode, mode);
    QFETCH(double, lowestChecked);
    QFETCH(double, highestChecked);

    const QImage ramp = GreyRamp(kFrame);
    const QImage out = Place(ramp, With(mode), kFrame);
    QCOMPARE(out.size(), kFrame);
    QCOMPARE(NotBlackAndWhite(out), QString());

    constexpr int kBand = 16;
    // Below any possible share, so the first band passes the rising check even when it is wholly
    // black.
    double previous = -1;
    int checked = 0;
    for (int left = 0; left + kBand <= kFrame.width(); left += kBand) {
        double light = 0;
        // The ramp is the same in every row, so row 0 stands for the whole band. Greys are turned
        // into light before averaging, since the curve between the two is not straight.
        for (int x = left; x < left + kBand; ++x)
            light += Kernels::Linear(qRed(ramp.pixel(x, 0)));
        light /= kBand;
        const double share = WhiteShare(out, QRect(left, 0, kBand, kFrame.height()));
        const QByteArray where = QStringLiteral("band at x %1: luminance %2, white share %3")
                                     .arg(left)
                                     .arg(light, 0, 'f', 3)
                                     .arg(share, 0, 'f', 3)
                                     .toUtf8();
        // Holds for all modes and bands. Equal neighbours pass, which leaves room for dark bands
        // that come out all black and light ones that come out all white.
        QVERIFY2(share >= previous, where);
        previous = share;
        if (light >= lowestChecked && light <= highestChecked) {
            QVERIFY2(std::abs(share - light) <= 0.03, where);
            ++checked;
        }
    }
    // Keeps a row from passing with nothing compared. Atkinson's range holds just two bands, those
    // at x 160 and 176 with luminance about 0.45 and 0.55, so narrowing it or widening the bands
    // can fail here.
    QVERIFY(checked >= 2);
}

void TestConversion::ditheringAveragesLight_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Fit>("fit");
    QTest::addColumn<double>("share"); // of white dots expected in the whole frame

    const QImage grey128 = Filled(kFrame, qRgb(128, 128, 128));
    // On white, black at alpha 128 shows as grey 127, whose light is about 0.212: near enough to
    // the 0.216 of grey 128 for the tolerance of 0.02. Blending in linear light would give about
    // 0.5 and fail.
    QImage halfBlack = Filled(kFrame, qRgba(0, 0, 0, 128));
    // Picture values that mean linear light: grey 128 there is half the light.
    QImage linearGrey = Filled(kFrame, qRgb(128, 128, 128), QImage::Format_RGB32);
    // Setting the colour space only tags the image and changes no dot. The values stay 128 but now
    // mean 128 / 255 = 0.502 of full light.
    linearGrey.setColorSpace(QColorSpace(QColorSpace::SRgbLinear));
    // Dot-sized black and white halved: in linear light half the light, not sRGB grey 128.
    const QImage board = Checkerboard(kFrame * 2);

    const double sRgb128 = Kernels::Linear(128); // 0.216
    for (Mode mode : { Mode::FloydSteinberg, Mode::Atkinson, Mode::Bayer }) {
        // The mode text opens the row's name, and the test reads the mode back from there up to
        // the first comma. Keep the name in front and the comma after it.
        const QString name = ModeText(With(mode));
        // Atkinson keeps its tones only around half the light (see the ramp).
        if (mode != Mode::Atkinson) {
            QTest::addRow("%s, sRGB grey 128", qPrintable(name))
                << grey128 << Fit::Actual << sRgb128;
            QTest::addRow("%s, half-transparent black as on screen", qPrintable(name))
                << halfBlack << Fit::Actual << sRgb128;
        }
        QTest::addRow("%s, linear-light picture", qPrintable(name))
            << linearGrey << Fit::Actual << 128 / 255.0;
        // The board is twice the frame in both directions, so Fit halves it exactly and each frame
        // dot covers two black and two white dots. Averaging their sRGB values would give grey 127
        // or 128 and a share near 0.21.
        QTest::addRow("%s, checkerboard halved", qPrintable(name)) << board << Fit::Fit << 0.5;
    }
}

void TestConversion::ditheringAveragesLight()
{
    QFETCH(QImage, picture);
    QFETCH(Fit, fit);
    QFETCH(double, share);
    // The table has no column for the mode: a tag such as "floyd, sRGB grey 128" gives "floyd".
    // The text came from ModeText, so the parsed value is used below without a check.
    const QString mode = QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0);

    const QImage out = Place(picture, With(ParseMode(mode)->mode, fit), kFrame);
    const double white = WhiteShare(out, out.rect());
    // A tolerance of 0.02 is about 614 of the frame's 30720 dots.
    QVERIFY2(std::abs(white - share) <= 0.02,
             qPrintable(QStringLiteral("white share %1, expected %2").arg(white).arg(share)));
}

// The names tell how many picture dots a frame dot covers across and down, as 517 / 240 = 2.15.
// The ratios are not whole, so neighbouring frame dots share picture dots; "only down" keeps the
// width and shrinks the height alone.
void TestConversion::shrinkingAveragesExactAreas_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("2.15 x 2.35") << QSize(517, 301) << QSize(240, 128);
    QTest::newRow("1.5 x 1.25") << QSize(360, 160) << QSize(240, 128);
    QTest::newRow("7.3 x 1.1") << QSize(73, 11) << QSize(10, 10);
    QTest::newRow("only down") << QSize(240, 301) << QSize(240, 128);
}

// Threshold output has no greys to compare, so the averaged value of a dot is probed from outside:
// it must be white exactly when the mean worked out here reaches the cut, at three different cuts.
void TestConversion::shrinkingAveragesExactAreas()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QSize, frame);

    // The fixed seed gives the same noise on every run, so a failing dot can be found again.
    QRandomGenerator random(5);
    QImage picture(pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < pictureSize.height(); ++y) {
        for (int x = 0; x < pictureSize.width(); ++x) {
            const int grey = int(random.bounded(256));
            picture.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    // Each frame dot the mean of the picture's area it covers, parts of dots by their part.
    const double across = double(pictureSize.width()) / frame.width();
    const double down = double(pictureSize.height()) / frame.height();
    // Works on the grey values as they are, not on light as in the dithering tests. At 1.5 dots
    // across, frame dot 1 covers 1.5 to 3.0: half of picture dot 1 and all of dot 2.
    const auto mean = [&](int fx, int fy) {
        double sum = 0;
        for (int y = int(fy * down); y < std::ceil((fy + 1) * down); ++y) {
            // The height of picture row y that lies inside the frame dot: 1 for rows wholly
            // inside, less for the first and last when the edge cuts through them. The width w
            // below is found the same way.
            const double h = std::min(y + 1.0, (fy + 1) * down) - std::max(double(y), fy * down);
            for (int x = int(fx * across); x < std::ceil((fx + 1) * across); ++x) {
                const double w
                    = std::min(x + 1.0, (fx + 1) * across) - std::max(double(x), fx * across);
                sum += w * h * qRed(picture.pixel(x, y));
            }
        }
        // The weights add up to the area covered, so dividing by it gives the mean.
        return sum / (across * down);
    };

    int compared = 0;
    for (int cut : { 100, 128, 150 }) {
        const QImage out = Place(picture, With(Mode::Threshold, Fit::Stretch, cut), frame);
        for (int y = 0; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const double expected = mean(x, y);
                // A mean of 99.7 lies below a cut of 100 but rounds to 100, which counts as white.
                // Rounding moves a mean by up to 0.5, and 0.6 leaves a little over.
                if (std::abs(expected - cut) < 0.6) // too close to call after rounding
                    continue;
                ++compared;
                QVERIFY2(IsWhite(out.pixel(x, y)) == (expected >= cut),
                         qPrintable(QStringLiteral("dot (%1, %2): mean %3, cut %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(expected)
                                        .arg(cut)));
            }
        }
    }
    // The three cuts offer three frames of dots. More than one frame's worth must remain after the
    // skipping, or the test has shown too little.
    QVERIFY(compared > frame.width() * frame.height());
}

// The rows move the two tones about and change how much of the picture each takes. In "light
// greys" even the darkest dot is 156, so a fixed cut at 128 would turn the whole picture white.
void TestConversion::automaticThresholdSeparatesTwoTones_data()
{
    QTest::addColumn<int>("dark");
    QTest::addColumn<int>("light");
    QTest::addColumn<double>("darkShare"); // of the dots
    QTest::newRow("half and half") << 60 << 190 << 0.5;
    QTest::newRow("mostly dark") << 40 << 150 << 0.85;
    QTest::newRow("mostly light, close tones") << 110 << 170 << 0.1;
    QTest::newRow("light greys") << 170 << 240 << 0.3;
}

void TestConversion::automaticThresholdSeparatesTwoTones()
{
    QFETCH(int, dark);
    QFETCH(int, light);
    QFETCH(double, darkShare);

    // Each tone with noise of up to a fifth of the gap either way, in every channel.
    QRandomGenerator random(11);
    // For 60 and 190 the noise is 26, so dark channels run from 34 to 86 and light ones from 164
    // to 216. The tones stay apart by three fifths of the gap, and a row must keep both ranges
    // within 0 to 255.
    const int noise = (light - dark) / 5;
    QImage picture(kFrame, QImage::Format_RGB32);
    QList<bool> isDark;
    for (int y = 0; y < kFrame.height(); ++y) {
        for (int x = 0; x < kFrame.width(); ++x) {
            // Filled row by row in the order the dots are drawn, so the dot at (x, y) is found
            // again at y * width + x.
            isDark << (random.generateDouble() < darkShare);
            const int base = isDark.last() ? dark : light;
            // The upper bound of bounded() is excluded, hence noise + 1. It is called once for
            // each channel, so most dots are slightly coloured rather than grey.
            const auto jitter = [&] { return base + random.bounded(-noise, noise + 1); };
            picture.setPixel(x, y, qRgb(jitter(), jitter(), jitter()));
        }
    }

    // No threshold is given, so it is found from the picture. At actual size the output dots match
    // isDark one to one.
    const QImage out = Place(picture, With(Mode::Threshold), kFrame);
    QCOMPARE(NotBlackAndWhite(out), QString());
    int wrong = 0;
    for (int y = 0; y < kFrame.height(); ++y) {
        // A dot is wrong when it is white and was drawn dark, or black and was drawn light: in
        // both cases the two flags are equal. Since the ranges do not overlap, not one such dot is
        // allowed.
        for (int x = 0; x < kFrame.width(); ++x)
            wrong += IsWhite(out.pixel(x, y)) == isDark[y * kFrame.width() + x];
    }
    QCOMPARE(wrong, 0);
}

// The ends matter most: cut 0 leaves nothing black, cut 1 blackens grey 0 alone, and cut 255 keeps
// only grey 255 white.
void TestConversion::fixedCutBlackensDotsBelowIt_data()
{
    QTest::addColumn<int>("cut");
    for (int cut : { 0, 1, 100, 128, 200, 255 })
        QTest::addRow("cut %d", cut) << cut;
}

void TestConversion::fixedCutBlackensDotsBelowIt()
{
    QFETCH(int, cut);

    // Every grey, and colours whose grey value differs from each channel.
    QImage picture(256, 4, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        picture.setPixel(x, 0, qRgb(x, x, x));
        // At x = 100 this is red 100 and green 155, and qGray gives (100 * 11 + 155 * 16) / 32 =
        // 111. A cut of 128 must blacken it although its green is above the cut.
        picture.setPixel(x, 1, qRgb(x, 255 - x, 0));
        picture.setPixel(x, 2, qRgb(0, x / 2, x));
        picture.setPixel(x, 3, qRgb(255, x, x / 3));
    }
    // The frame is the picture's own size, so nothing is scaled, cropped or padded and the dots
    // can be compared one to one.
    const QImage out = Place(picture, With(Mode::Threshold, Fit::Actual, cut), picture.size());
    QCOMPARE(NotBlackAndWhite(out), QString());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = qGray(picture.pixel(x, y));
            // A grey equal to the cut is white; taking > for >= would fail on every row with a cut
            // the greys reach.
            QVERIFY2(IsWhite(out.pixel(x, y)) == (grey >= cut),
                     qPrintable(QStringLiteral("dot (%1, %2), grey %3").arg(x).arg(y).arg(grey)));
        }
    }
}

void TestConversion::transparentDotsAreWhite_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QImage>("picture");

    // Transparent black, the usual background of a logo; a black ring drawn on it.
    const QImage clear = Filled(QSize(300, 200), qRgba(0, 0, 0, 0));
    QImage logo = clear;
    {
        // The inner block ends the painter before the image is copied into the table.
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 12));
        painter.drawEllipse(QRectF(50, 20, 160, 160));
    }
    // A cut of 255 is the strictest here: a transparent dot that came out one step darker than
    // white would turn black. Plain "threshold" has to cope with a wholly clear picture, which has
    // no two tones to separate.
    for (const char *mode : { "threshold", "threshold=255", "floyd", "atkinson", "bayer" }) {
        QTest::addRow("%s, transparent", mode) << QString::fromLatin1(mode) << clear;
        QTest::addRow("%s, ring on transparent", mode) << QString::fromLatin1(mode) << logo;
    }
}

void TestConversion::transparentDotsAreWhite()
{
    QFETCH(QString, mode);
    QFETCH(QImage, picture);

    const QImage out = Place(picture, *ParseMode(mode), kFrame);
    QCOMPARE(NotBlackAndWhite(out), QString());
    // Only the ring's own dots may be black: none in its middle, none outside it.
    const QRect ring(50 - 6, 20 - 6, 172, 172);
    // The ring's centre is (130, 100) and its inner edge 80 - 6 = 74 dots away. The corners of
    // this square are about 64 away, so it lies clear of the ink. The outer box above likewise
    // adds half the pen, 6, on each side.
    const QRect middle(130 - 45, 100 - 45, 90, 90);
    // The square reaches down to row 144 but the frame ends at 127. Without the intersection
    // WhiteShare would read outside the image.
    QCOMPARE(WhiteShare(out, middle & out.rect()), 1.0);
    const QRect visible = ring & out.rect();
    int blackOutside = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x)
            blackOutside += !IsWhite(out.pixel(x, y)) && !visible.contains(x, y);
    }
    QCOMPARE(blackOutside, 0);
}

// The sizes cover shrinking, growing and quarter turns, where the turned width and height decide
// the scale. The picture of 50 x 40 grows by 3.2, the smaller of 240 / 50 and 128 / 40.
void TestConversion::fitKeepsCircleRound_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QString>("mode");
    QTest::newRow("wide photo shrunk") << QSize(1200, 900) << 0 << "threshold";
    QTest::newRow("tall picture shrunk") << QSize(300, 700) << 0 << "floyd";
    QTest::newRow("small picture grown") << QSize(50, 40) << 0 << "bayer";
    QTest::newRow("wide picture turned") << QSize(900, 400) << 90 << "threshold";
    QTest::newRow("odd sizes turned") << QSize(333, 517) << 270 << "atkinson";
}

void TestConversion::fitKeepsCircleRound()
{
    QFETCH(QSize, pictureSize);
    QFETCH(int, rotation);
    QFETCH(QString, mode);

    // A filled black circle of 0.8 the picture's short side, centred: clear of the edges,
    // where a picture grown by interpolation would smear it one way only.
    QImage picture = Filled(pictureSize, qRgb(255, 255, 255), QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const double side = 0.8 * std::min(pictureSize.width(), pictureSize.height());
        painter.drawEllipse(
            QRectF(QPointF(0, 0), QSizeF(side, side))
                .translated((pictureSize.width() - side) / 2, (pictureSize.height() - side) / 2));
    }
    // ParseMode gives a whole Choice with the mode set; fit and rotation are then put in by hand.
    Choice choice = *ParseMode(mode);
    choice.fit = Fit::Fit;
    choice.rotation = rotation;

    const QImage out = Place(picture, choice, kFrame);
    QCOMPARE(out.size(), kFrame);
    const QRect box = BlackBox(out);
    // Unequal scales across and down would make the circle an ellipse and its box oblong. One dot
    // is allowed for rounding at the edges.
    QVERIFY2(std::abs(box.width() - box.height()) <= 1,
             qPrintable(QStringLiteral("black box %1 x %2").arg(box.width()).arg(box.height())));
    // As large as the picture's scale makes it.
    const QSize turned = rotation % 180 ? pictureSize.transposed() : pictureSize;
    // The smaller of the two ratios, so that the whole picture fits. For 900 x 400 turned by 90 it
    // is 128 / 900 = 0.142, and the circle becomes 0.8 * 400 * 0.142 = 45.5 dots across.
    const double scale = std::min(double(kFrame.width()) / turned.width(),
                                  double(kFrame.height()) / turned.height());
    const double diameter = 0.8 * std::min(turned.width(), turned.height()) * scale;
    // A grown picture's edge is interpolated across one of its dots: up to `scale` dots.
    QVERIFY2(
        std::abs(box.height() - diameter) <= std::max(2.0, scale),
        qPrintable(QStringLiteral("diameter %1, expected %2").arg(box.height()).arg(diameter)));
    // Taken as QRectF because QRect's own centre is rounded to a whole dot: columns 60 to 179 have
    // their centre at 120, where QRect would say 119.
    const QPointF centre = QRectF(box).center();
    QVERIFY2(std::abs(centre.x() - kFrame.width() / 2.0) <= 1
                 && std::abs(centre.y() - kFrame.height() / 2.0) <= 1,
             qPrintable(QStringLiteral("centred at (%1, %2)").arg(centre.x()).arg(centre.y())));
}

void TestConversion::placementCoversExpectedArea_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Fit>("fit");
    QTest::addColumn<QRect>("black"); // the black dots' bounding box in the frame
    QTest::addColumn<int>("blackDots");

    const QImage wide = Filled(QSize(200, 100), qRgb(0, 0, 0));
    const QImage tall = Filled(QSize(100, 400), qRgb(0, 0, 0));
    const QImage large = Filled(QSize(300, 200), qRgb(0, 0, 0));
    const QImage small = Filled(QSize(100, 50), qRgb(0, 0, 0));
    // White thirds at the left and right of a black middle.
    QImage band = Filled(QSize(300, 100), qRgb(255, 255, 255));
    // The painter is a temporary and ends with this statement, before the image is copied. Filled
    // into the frame, the black starts at (100 - 56.25) * 1.28 = 56 and is 100 * 1.28 = 128 dots
    // wide.
    QPainter(&band).fillRect(100, 0, 100, 100, Qt::black);

    QTest::newRow("fit wide") << wide << Fit::Fit << QRect(0, 4, 240, 120) << 240 * 120;
    // Fitted by 128 / 400 = 0.32 the picture is 32 dots wide, which leaves (240 - 32) / 2 = 104 on
    // either side. Filled, in the next row, it grows by 240 / 100 = 2.4 and what stands over the
    // height is cut off.
    QTest::newRow("fit tall") << tall << Fit::Fit << QRect(104, 0, 32, 128) << 32 * 128;
    QTest::newRow("fill tall") << tall << Fit::Fill << QRect(0, 0, 240, 128) << 240 * 128;
    QTest::newRow("stretch small") << small << Fit::Stretch << QRect(0, 0, 240, 128) << 240 * 128;
    QTest::newRow("actual, larger than the frame")
        << large << Fit::Actual << QRect(0, 0, 240, 128) << 240 * 128;
    // At actual size the picture sits in the top left corner, not in the middle as with Fit, and
    // the rest of the frame is white.
    QTest::newRow("actual, smaller than the frame")
        << small << Fit::Actual << QRect(0, 0, 100, 50) << 100 * 50;
    // Fill scales by 1.28 and keeps the middle 187.5 columns: x 56 to 244 of the picture.
    QTest::newRow("fill crops both sides evenly")
        << band << Fit::Fill << QRect(56, 0, 128, 128) << 128 * 128;
}

void TestConversion::placementCoversExpectedArea()
{
    QFETCH(QImage, picture);
    QFETCH(Fit, fit);
    QFETCH(QRect, black);
    QFETCH(int, blackDots);

    // The cut is fixed at 128 because most of these pictures are black all over and so offer no
    // second tone to find a threshold from.
    const QImage out = Place(picture, With(Mode::Threshold, fit, 128), kFrame);
    QCOMPARE(out.size(), kFrame);
    const QRect box = BlackBox(out);
    QVERIFY2(std::abs(box.left() - black.left()) <= 1 && std::abs(box.top() - black.top()) <= 1
                 && std::abs(box.right() - black.right()) <= 1
                 && std::abs(box.bottom() - black.bottom()) <= 1,
             qPrintable(QStringLiteral("black box (%1, %2) %3 x %4")
                            .arg(box.left())
                            .arg(box.top())
                            .arg(box.width())
                            .arg(box.height())));
    // Turns the share of white back into a count of black dots; rounding removes the small error
    // of the division.
    const int dots
        = int(std::lround((1 - WhiteShare(out, out.rect())) * out.width() * out.height()));
    // The box alone would not notice white holes inside it, so the dots are counted as well. The
    // tolerance is one dot all along the edge: 720 of 28800 for "fit wide".
    QVERIFY2(std::abs(dots - blackDots) <= 2 * (black.width() + black.height()),
             qPrintable(QStringLiteral("%1 black dots").arg(dots)));
}

void TestConversion::orientationLandsWhereExpected_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QStringList>("expected");

    // The picture: an L with a long foot, the same under no turn or mirror.
    // ###.
    // #...
    // #...
    QTest::newRow("0") << 0 << false << QStringList { "###.", "#...", "#..." };
    // A quarter turn makes the 4 x 3 picture 3 x 4. Its left column, all black, becomes the top
    // row, and its top row ###. is now read down the right column.
    QTest::newRow("90 clockwise") << 90 << false << QStringList { "###", "..#", "..#", "..." };
    QTest::newRow("180") << 180 << false << QStringList { "...#", "...#", ".###" };
    QTest::newRow("270") << 270 << false << QStringList { "...", "#..", "#..", "###" };
    QTest::newRow("0 mirrored") << 0 << true << QStringList { ".###", "...#", "...#" };
    // Turned first, then left and right swapped on the display.
    QTest::newRow("90 mirrored") << 90 << true << QStringList { "###", "#..", "#..", "..." };
    // Turned by 180 and then mirrored, the picture is simply upside down: the foot of the L keeps
    // its left end.
    QTest::newRow("180 mirrored") << 180 << true << QStringList { "#...", "#...", "###." };
    QTest::newRow("270 mirrored") << 270 << true << QStringList { "...", "..#", "..#", "###" };
}

void TestConversion::orientationLandsWhereExpected()
{
    QFETCH(int, rotation);
    QFETCH(bool, mirror);
    QFETCH(QStringList, expected);
    const QImage picture = FromMask({ "###.", "#...", "#..." });
    // The expected mask sets the size to check, so it must be written in the turned picture's
    // width and height.
    const QSize size(int(expected.first().size()), int(expected.size()));

    Choice choice;
    choice.rotation = rotation;
    choice.mirror = mirror;
    // As drawn: the turned picture itself.
    const QImage asDrawn = Place(picture, choice, QSize(6, 6));
    // The frame of 6 x 6 is larger, yet the result is no larger than the turned picture: as drawn
    // at actual size nothing is padded.
    QCOMPARE(asDrawn.size(), size);
    QCOMPARE(ToMask(asDrawn, size), expected);

    // Converted: the same dots at the frame's top left, white beyond. Pure black and white
    // leave no error to spread, so every mode gives them back exactly.
    for (Mode mode : { Mode::Threshold, Mode::FloydSteinberg, Mode::Bayer }) {
        choice.mode = mode;
        const QImage converted = Place(picture, choice, QSize(6, 6));
        QCOMPARE(converted.size(), QSize(6, 6));
        QCOMPARE(ToMask(converted, size), expected);
        // The union equals the picture's rectangle only if no black dot lies outside it, which
        // ToMask cannot tell as it reads that part alone.
        QCOMPARE(BlackBox(converted) | QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
    }

    // Each dot a 3 x 3 block, shrunk back by fitting it into a frame of the turned size.
    const QImage large = picture.scaled(picture.size() * 3);
    // Scaling up by 3 without smoothing only repeats dots. Each frame dot then covers exactly one
    // block of a single colour, so its mean is again pure black or white.
    for (Mode mode : { Mode::Threshold, Mode::FloydSteinberg }) {
        choice.mode = mode;
        choice.fit = Fit::Fit;
        QCOMPARE(ToMask(Place(large, choice, size), size), expected);
    }

    // Fitted into a frame three times the turned size: each dot becomes a 3 x 3 block.
    choice.fit = Fit::Fit;
    // The mode is still FloydSteinberg, left over from the loop above.
    const QImage fitted = Place(picture, choice, size * 3);
    QStringList blocks;
    for (int y = 0; y < size.height(); ++y) {
        QString row;
        // Looks at the middle dot of each 3 x 3 block, whose centre falls on the centre of the
        // picture dot. Interpolation between neighbouring dots can change the outer dots of a
        // block.
        for (int x = 0; x < size.width(); ++x)
            row += qRed(fitted.pixel(3 * x + 1, 3 * y + 1)) == 0 ? u'#' : u'.';
        blocks << row;
    }
    QCOMPARE(blocks, expected);
}

void TestConversion::asDrawnActualSizeIsUnchanged_data()
{
    QTest::addColumn<QImage>("picture");
    QImage alpha = Filled(QSize(300, 200), qRgba(10, 20, 30, 40));
    // One dot that differs near a corner: a shift or turn of the otherwise even picture would
    // show.
    alpha.setPixel(3, 4, qRgba(0, 0, 0, 255));
    QImage indexed(5, 3, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(0, 0, 0), qRgb(255, 0, 0) });
    // Index 1 of the colour table, so red. The indexed and mono rows check that their formats are
    // not widened to 32 bits.
    indexed.fill(1);
    QImage profiled = Filled(QSize(4, 4), qRgb(1, 2, 3), QImage::Format_RGB32);
    profiled.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    QTest::newRow("larger than the frame, with alpha") << alpha;
    QTest::newRow("indexed") << indexed;
    QTest::newRow("mono") << FromMask({ "#.#", ".#." }).convertToFormat(QImage::Format_Mono);
    QTest::newRow("with a colour profile") << profiled;
}

void TestConversion::asDrawnActualSizeIsUnchanged()
{
    QFETCH(QImage, picture);
    // A default Choice is as drawn, at actual size, with no turn or mirror. The picture of 300 x
    // 200 must come back whole although the frame is smaller.
    const QImage out = Place(picture, Choice(), kFrame);
    // Format, dots and colour profile are checked one by one, so a failure tells which of them
    // changed.
    QCOMPARE(out.format(), picture.format());
    QCOMPARE(out, picture);
    QCOMPARE(out.colorSpace(), picture.colorSpace());
}

void TestConversion::asDrawnScaledKeepsColoursAndAlpha_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<int>("alpha");
    QTest::newRow("half-transparent") << Filled(QSize(100, 100), qRgba(255, 0, 0, 128)) << 128;
    QTest::newRow("opaque") << Filled(QSize(100, 100), qRgb(255, 0, 0), QImage::Format_RGB32)
                            << 255;
    // Red 128 at alpha 128 is full red once the alpha is divided out, so this row expects the same
    // colour as the others. Multiplying by alpha a second time would leave it near half red.
    QTest::newRow("premultiplied")
        << Filled(QSize(300, 300), qRgba(128, 0, 0, 128), QImage::Format_ARGB32_Premultiplied)
        << 128;
    QImage indexed(50, 50, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgba(255, 0, 0, 128) });
    indexed.fill(0);
    QTest::newRow("indexed") << indexed << 128;
}

void TestConversion::asDrawnScaledKeepsColoursAndAlpha()
{
    QFETCH(QImage, picture);
    QFETCH(int, alpha);

    // A red picture fitted: the same colour, transparent where it does not reach.
    const QImage out = Place(picture, With(Mode::AsDrawn, Fit::Fit), kFrame);
    QCOMPARE(out.size(), kFrame);
    // All rows have square pictures, which fit as 128 x 128 in columns 56 to 183. The dot at x 120
    // is therefore inside, and those checked at 10 and 229 lie in the empty margins. A step of 1
    // is allowed for rounding when alpha is multiplied in and out.
    const QColor inside = out.pixelColor(120, 64);
    QVERIFY(std::abs(inside.red() - 255) <= 1);
    QCOMPARE(inside.green(), 0);
    QVERIFY(std::abs(inside.alpha() - alpha) <= 1);
    QCOMPARE(out.pixelColor(10, 64).alpha(), 0);
    QCOMPARE(out.pixelColor(229, 64).alpha(), 0);
}

// A row of dots, top row only: the frame dots as drawn, premultiplied.
using Dots = QList<QRgb>;

// Repeats the same dots in every row. Values are stored as given, so for a premultiplied format
// they must be premultiplied already.
QImage RowOf(const Dots &dots, int rows = 1, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(int(dots.size()), rows, format);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, dots[x]);
    }
    return image;
}

void TestConversion::asDrawnShrinkingAveragesExactAreas_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Dots>("expected"); // premultiplied, as the frame holds them
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QImage oneWhite = RowOf({ black, black, black, black }, 2);
    // Shrunk from 4 x 2 to 2 x 1, the right dot covers this white one and three black: 255 / 4 =
    // 63.75, rounded to 64. The mean is of the stored values, not of linear light.
    oneWhite.setPixel(3, 1, white);
    QTest::newRow("black where all it covers is, grey where a quarter is white")
        << oneWhite << Dots { black, qRgb(64, 64, 64) };
    // Three dots shared by two make 1.5 each: one black and half the white, so 255 * 0.5 / 1.5 =
    // 85 on both sides.
    QTest::newRow("parts of dots by their share")
        << RowOf({ black, white, black }) << Dots { qRgb(85, 85, 85), qRgb(85, 85, 85) };
    // Red at alpha 0 is nothing once premultiplied, so it leaves no tint. Alpha and colours are (0
    // + 255) / 2 = 127.5, rounded up to 128.
    QTest::newRow("a transparent dot adds no colour")
        << RowOf({ qRgba(0, 0, 0, 0), white, qRgba(255, 0, 0, 0), white })
        << Dots { qRgba(128, 128, 128, 128), qRgba(128, 128, 128, 128) };
    // Already premultiplied, so the values are averaged as they stand: red 100 and 0 give 50, blue
    // 0 and 50 give 25, alpha 100 and 50 give 75.
    QTest::newRow("premultiplied as read") << RowOf({ qRgba(100, 0, 0, 100), qRgba(0, 0, 50, 50) },
                                                    1, QImage::Format_ARGB32_Premultiplied)
                                           << Dots { qRgba(50, 0, 25, 75) };
    // Three white dots of four: 255 * 3 / 4 = 191.25, rounded to 191. The indices must be turned
    // into colours before averaging.
    QTest::newRow("opaque, indexed")
        << RowOf({ black, white, white, white }).convertToFormat(QImage::Format_Indexed8)
        << Dots { qRgb(191, 191, 191) };
}

// Shrunk as drawn, each frame dot is the mean of exactly the area it covers, alpha and the
// premultiplied colours each rounded to the nearest step, not down: a dot a quarter white is
// grey 64, not 63, and only a dot black but for less than half a step is sent black.
void TestConversion::asDrawnShrinkingAveragesExactAreas()
{
    QFETCH(QImage, picture);
    QFETCH(Dots, expected);
    // The frame is one dot high and as wide as the expected list. With Stretch, width and height
    // shrink by their own ratios, as in the picture with two rows.
    const QSize frame(int(expected.size()), 1);
    const QImage out = Place(picture, With(Mode::AsDrawn, Fit::Stretch), frame)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(out.size(), frame);
    // The conversion above makes the dots 32-bit and premultiplied, the form the expected values
    // have. With a single row, this scan line is the whole image.
    const auto *row = reinterpret_cast<const QRgb *>(out.constScanLine(0));
    QCOMPARE(Dots(row, row + frame.width()), expected);
}

// The expected sizes are the picture halved as often as still leaves two dots for each frame dot.
// Fitted, 4000 x 3000 becomes about 171 x 128, so 342 x 256 are needed: an eighth, 500 x 375, is
// enough, and another halving is not.
void TestConversion::decodeSizeLeavesTwoDotsPerFrameDot_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QSize>("decodeSize");
    QTest::newRow("photo fitted: an eighth")
        << QSize(4000, 3000) << "floyd fit 0" << QSize(500, 375);
    QTest::newRow("photo filled: an eighth")
        << QSize(4000, 3000) << "bayer fill 0" << QSize(500, 375);
    // The size is that of the picture before the turn, as a decoder would deliver it, so it stays
    // upright although the frame is wide.
    QTest::newRow("photo turned and fitted")
        << QSize(3000, 4000) << "floyd fit 90" << QSize(375, 500);
    // Across 2000 / 240 = 8.3 dots share a frame dot, down 3000 / 128 = 23.4. A quarter leaves 500
    // columns for the 480 needed; an eighth would leave 250.
    QTest::newRow("photo stretched: the side shrunk least decides")
        << QSize(2000, 3000) << "floyd stretch 0" << QSize(500, 750);
    // Fitted, 5.9 picture dots go to a frame dot each way. Half the size leaves 2.9, a quarter
    // just 1.5.
    QTest::newRow("a quarter would leave less than two")
        << QSize(1000, 750) << "threshold fit 0" << QSize(500, 375);
    QTest::newRow("actual size: all of it")
        << QSize(4000, 3000) << "floyd actual 0" << QSize(4000, 3000);
    // Less than two dots a frame dot to begin with, 200 / 128 = 1.56, so nothing can be spared. As
    // drawn follows the same rule as the other modes.
    QTest::newRow("small picture") << QSize(300, 200) << "exact fit 0" << QSize(300, 200);
}

void TestConversion::decodeSizeLeavesTwoDotsPerFrameDot()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QString, choice);
    QFETCH(QSize, decodeSize);
    QCOMPARE(DecodeSizeFor(pictureSize, *ParseChoice(choice), kFrame), decodeSize);
}

void TestConversion::parsesTheCommandLineWords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("readBack"); // the parsed value written out again

    QTest::newRow("exact") << "mode"
                           << "exact" << true << "exact";
    QTest::newRow("threshold") << "mode"
                               << "threshold" << true << "threshold";
    QTest::newRow("threshold=0") << "mode"
                                 << "threshold=0" << true << "threshold=0";
    QTest::newRow("threshold=255") << "mode"
                                   << "threshold=255" << true << "threshold=255";
    // Leading zeros are accepted in a threshold and dropped when it is written out. A rotation is
    // stricter: "090" is refused below.
    QTest::newRow("threshold=007") << "mode"
                                   << "threshold=007" << true << "threshold=7";
    QTest::newRow("floyd") << "mode"
                           << "floyd" << true << "floyd";
    QTest::newRow("atkinson") << "mode"
                              << "atkinson" << true << "atkinson";
    QTest::newRow("bayer") << "mode"
                           << "bayer" << true << "bayer";
    // Values outside 0 to 255, a sign, a missing number or "=", capitals, a space in front, and a
    // word that belongs to the fits. Refused rows leave readBack empty, as it is not looked at.
    for (const char *bad : { "threshold=256", "threshold=-1", "threshold=", "threshold=+5",
                             "threshold=1000", "threshold 5", "Floyd", "", " floyd", "fit" })
        QTest::addRow("mode \"%s\"", bad) << "mode" << bad << false << "";

    for (const char *fit : { "actual", "fit", "fill", "stretch" })
        QTest::addRow("fit %s", fit) << "fit" << fit << true << fit;
    for (const char *bad : { "Fit", "fit ", "crop", "0" })
        QTest::addRow("fit \"%s\"", bad) << "fit" << bad << false << "";

    for (const char *rotation : { "0", "90", "180", "270" })
        QTest::addRow("rotation %s", rotation) << "rotation" << rotation << true << rotation;
    for (const char *bad : { "45", "360", "-90", "090", "", "ninety" })
        QTest::addRow("rotation \"%s\"", bad) << "rotation" << bad << false << "";
}

void TestConversion::parsesTheCommandLineWords()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, readBack);

    // Stays empty when the text is refused, so one comparison below serves all three kinds. A kind
    // other than "mode" or "fit" goes to ParseRotation.
    std::optional<QString> parsed;
    if (kind == u"mode") {
        if (const auto choice = ParseMode(text))
            parsed = ModeText(*choice);
    } else if (kind == u"fit") {
        if (const auto fit = ParseFit(text))
            parsed = FitText(*fit);
    } else if (const auto rotation = ParseRotation(text)) {
        parsed = QString::number(*rotation);
    }
    QCOMPARE(parsed.has_value(), valid);
    // For a refused text there is no value to take out of the optional.
    if (valid)
        QCOMPARE(*parsed, readBack);
}

// The canonical text has mode, fit and rotation in that order, with "mirror" added when set. Words
// may come in any order and may be left out, but two words of one kind are refused, even the same
// one twice.
void TestConversion::choiceTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical"); // empty: refused

    QTest::newRow("default") << "exact actual 0"
                             << "exact actual 0";
    QTest::newRow("empty is the default") << ""
                                          << "exact actual 0";
    QTest::newRow("everything") << "threshold=90 fill 270 mirror"
                                << "threshold=90 fill 270 mirror";
    QTest::newRow("any order, missing words default") << "mirror 180 bayer"
                                                      << "bayer actual 180 mirror";
    QTest::newRow("mode twice") << "floyd bayer"
                                << "";
    QTest::newRow("fit twice") << "fit fill"
                               << "";
    QTest::newRow("mirror twice") << "mirror mirror"
                                  << "";
    QTest::newRow("unknown word") << "floyd fit upside-down"
                                  << "";
}

void TestConversion::choiceTextRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);

    const std::optional<Choice> choice = ParseChoice(text);
    // A failed QCOMPARE leaves the function here. Past this line, an empty choice means that
    // refusal was expected, and the test ends early as passed.
    QCOMPARE(choice.has_value(), !canonical.isEmpty());
    if (!choice)
        return;
    QCOMPARE(ToText(*choice), canonical);
    // Reading the written text again must give an equal Choice, so ToText may leave out nothing
    // that differs from the defaults.
    QCOMPARE(ParseChoice(ToText(*choice)), choice);
}

// Makes the main function with an application object and runs the slots. The class is declared in
// a source file, so the moc output has to be included after it for its meta-object to be built.
QTEST_MAIN(TestConversion)
#include "tst_conversion.moc"
