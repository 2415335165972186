// Brightness, contrast, gamma and levels, judged by the dots they give: the share of white dots
// a dithered flat grey gets is the light the tone was meant to give.
#include "convert/conversion.h"
#include "convert/tone.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace Convert;

// Puts the type into Qt's meta-type system, through which addColumn<Tone>() and QFETCH carry a
// value from a data row to its test. The macro has to stand outside any namespace, hence the full
// name.
Q_DECLARE_METATYPE(Convert::Tone)
Q_DECLARE_METATYPE(Convert::Mode)

namespace {

// Picture and output share this size in most tests, so there is no scaling and no margin to
// account for. It holds 30720 dots, so a tolerance of 0.01 is about 307 dots. Some tests spell out
// coordinates that depend on it, such as 239, 127 and the strip at 220; change them together.
const QSize kFrame(240, 128);

// Standard sRGB decoding of a 0 to 255 grey to linear light from 0 to 1, with the straight piece
// near black. Grey 128 gives about 0.216, not 0.5, and that is the share of white dots a dither
// should produce.
double Light(int srgb)
{
    const double c = srgb / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QImage Grey(QSize size, int grey)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

// Counts exact white, with the mask dropping alpha so that the image format does not matter.
// QRect's bottom() and right() are inclusive, hence <=. The rectangle must lie inside the image
// and must not be empty, since its area is the divisor.
double WhiteShare(const QImage &image, const QRect &rect)
{
    int white = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            white += (image.pixel(x, y) & 0xffffff) == 0xffffff;
    return double(white) / (rect.width() * rect.height());
}

// Sets just the mode and the threshold; everything else in Choice, the fit included, keeps its
// default.
Choice Mode_(Mode mode, int threshold = kAutomaticThreshold)
{
    Choice choice;
    choice.mode = mode;
    choice.threshold = threshold;
    return choice;
}

Tone Brightness(int b)
{
    Tone tone;
    tone.brightness = b;
    return tone;
}
Tone Contrast(int c)
{
    Tone tone;
    tone.contrast = c;
    return tone;
}
Tone Gamma(double g)
{
    Tone tone;
    tone.gamma = g;
    return tone;
}

// A ramp of sRGB greys from `from` at the left to `to` at the right.
QImage Ramp(int from, int to)
{
    // QImage leaves new pixels uninitialised, so the loops below have to write every one of them.
    QImage ramp(kFrame, QImage::Format_RGB32);
    for (int x = 0; x < kFrame.width(); ++x) {
        // Dividing by width - 1 makes the last column land exactly on `to`. For Ramp(70, 170),
        // column 95 gets 70 + lround(9500 / 239) = 110.
        const int grey = from + int(std::lround(double(to - from) * x / (kFrame.width() - 1)));
        for (int y = 0; y < kFrame.height(); ++y)
            ramp.setPixel(x, y, qRgb(grey, grey, grey));
    }
    return ramp;
}

} // namespace

// Qt Test pairs the slots by name: each *_data() slot fills a table, then the slot without the
// suffix runs once per row. Renaming one of a pair without the other leaves the test without its
// rows.
class TestTone : public QObject
{
    Q_OBJECT
private slots:
    void ditheredGreyGetsTheTonedLight_data();
    void ditheredGreyGetsTheTonedLight();
    void thresholdCutsTheTonedGrey_data();
    void thresholdCutsTheTonedGrey();
    void autoLevelsStretchesThePicturesRange_data();
    void autoLevelsStretchesThePicturesRange();
    void asDrawnAndTheWhiteAroundStayUntouched();
    void words_data();
    void words();
    void nothingDarkAsDrawn_data();
    void nothingDarkAsDrawn();
};

void TestTone::ditheredGreyGetsTheTonedLight_data()
{
    // Each row below must stream its values in this column order and with exactly these types; an
    // int where a double column stands is refused at run time. That is why saturation is written
    // 1.0 and not 1.
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<int>("grey");
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<double>("light"); // what the white share should be
    QTest::addColumn<double>("within");
    // About 0.216. The brightness and gamma rows work on this light and not on the sRGB number:
    // doubled it is 0.432, halved 0.108, its square root 0.465, its square 0.047.
    const double grey128 = Light(128);
    const Mode floyd = Mode::FloydSteinberg;
    QTest::newRow("no change") << floyd << 128 << Tone() << grey128 << 0.01;
    QTest::newRow("brightness 25 doubles the light")
        << floyd << 128 << Brightness(25) << 2 * grey128 << 0.01;
    QTest::newRow("brightness -25 halves it")
        << floyd << 128 << Brightness(-25) << grey128 / 2 << 0.01;
    // The light cannot go past 1, so every dot must be white and no tolerance is allowed.
    QTest::newRow("brightness 100 saturates") << floyd << 128 << Brightness(100) << 1.0 << 0.0;
    QTest::newRow("gamma 2: square root") << floyd << 128 << Gamma(2) << std::sqrt(grey128) << 0.01;
    QTest::newRow("gamma 0.5: square") << floyd << 128 << Gamma(0.5) << grey128 * grey128 << 0.01;
    // Grey 119 has a light of about 0.184, the point around which contrast turns, so even a strong
    // contrast must leave it where it was.
    QTest::newRow("contrast keeps middle grey")
        << floyd << 119 << Contrast(80) << Light(119) << 0.01;
    // Above the pivot the curve works on the distance from white: 0.816 is 1 - 0.184, and contrast
    // 50 means an exponent of 2. Grey 160 has light 0.352, so (0.648 / 0.816) squared times 0.816
    // is 0.515, and the expected share is 0.485.
    QTest::newRow("contrast 50 lifts a light grey")
        << floyd << 160 << Contrast(50) << 1 - 0.816 * std::pow((1 - Light(160)) / 0.816, 2.0)
        << 0.01;
    // Below the pivot the same curve works on the distance from black, and contrast -100 means an
    // exponent of 0.25. Grey 50 goes from a light of 0.032 to about 0.119, closer to the pivot.
    QTest::newRow("contrast -100 lifts a dark grey")
        << floyd << 50 << Contrast(-100) << 0.184 * std::pow(Light(50) / 0.184, 0.25) << 0.01;
    QTest::newRow("Atkinson, brightness 25")
        << Mode::Atkinson << 128 << Brightness(25) << 2 * grey128 << 0.03;
    // Bayer compares against a fixed matrix, so its share of white moves in steps; the tolerance
    // is wider than for Floyd-Steinberg.
    QTest::newRow("Bayer, gamma 2") << Mode::Bayer << 128 << Gamma(2) << std::sqrt(grey128) << 0.02;
}

void TestTone::ditheredGreyGetsTheTonedLight()
{
    QFETCH(Mode, mode);
    QFETCH(int, grey);
    QFETCH(Tone, tone);
    QFETCH(double, light);
    QFETCH(double, within);
    const QImage out = Place(Grey(kFrame, grey), Mode_(mode), kFrame, tone);
    const double share = WhiteShare(out, out.rect());
    // The 1e-9 absorbs floating-point rounding, which matters for the row whose tolerance is 0.0.
    QVERIFY2(std::abs(share - light) <= within + 1e-9,
             qPrintable(QStringLiteral("white share %1, expected %2").arg(share).arg(light)));
}

void TestTone::thresholdCutsTheTonedGrey_data()
{
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("cut");
    QTest::addColumn<Tone>("tone");
    QTest::addColumn<bool>("white");
    QTest::newRow("grey 100 below the cut") << 100 << 128 << Tone() << false;
    // Twice the light of sRGB 100 is sRGB 137.
    QTest::newRow("brightness 25 lifts it over") << 100 << 128 << Brightness(25) << true;
    QTest::newRow("but not over 140") << 100 << 140 << Brightness(25) << false;
    QTest::newRow("gamma 2 lifts it over") << 100 << 128 << Gamma(2) << true;
    // The cut is given as an sRGB grey while the tone works on light: grey 180 has light 0.456,
    // half of that is 0.228, which is about grey 131 and so below 140.
    QTest::newRow("brightness -25 sinks a grey 180") << 180 << 140 << Brightness(-25) << false;
    QTest::newRow("contrast pushes a light grey up") << 140 << 150 << Contrast(50) << true;
    QTest::newRow("and a dark grey down") << 100 << 90 << Contrast(50) << false;
}

void TestTone::thresholdCutsTheTonedGrey()
{
    QFETCH(int, grey);
    QFETCH(int, cut);
    QFETCH(Tone, tone);
    QFETCH(bool, white);
    // A flat grey lies wholly on one side of the cut, so the share can be compared with exactly 1
    // or 0.
    const QImage out = Place(Grey(kFrame, grey), Mode_(Mode::Threshold, cut), kFrame, tone);
    QCOMPARE(WhiteShare(out, out.rect()), white ? 1.0 : 0.0);
}

void TestTone::autoLevelsStretchesThePicturesRange_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<bool>("strays"); // 0.3 % of the dots pure black or pure white
    QTest::newRow("Floyd-Steinberg") << Mode::FloydSteinberg << false;
    QTest::newRow("Floyd-Steinberg, a few stray dots") << Mode::FloydSteinberg << true;
    QTest::newRow("Bayer") << Mode::Bayer << false;
    QTest::newRow("threshold at 128, a few stray dots") << Mode::Threshold << true;
}

// A dull picture, sRGB 70 to 170, comes out from black to white; a few stray dots beyond its
// range do not hold it open.
void TestTone::autoLevelsStretchesThePicturesRange()
{
    QFETCH(Mode, mode);
    QFETCH(bool, strays);
    QImage picture = Ramp(70, 170);
    if (strays) {
        // The fixed seed gives the same dots on every run. The loop makes 92 writes, alternating
        // white and black, so both ends of the range have strays.
        QRandomGenerator random(3);
        for (int i = 0; i < kFrame.width() * kFrame.height() * 3 / 1000; ++i)
            picture.setPixel(int(random.bounded(kFrame.width())),
                             int(random.bounded(kFrame.height())),
                             i % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    Tone levels;
    levels.autoLevels = true;
    // With the cut fixed at 128, the greys that should change sides are known beforehand.
    const Choice choice = Mode_(mode, mode == Mode::Threshold ? 128 : kAutomaticThreshold);
    // The same picture without levels is the control: it shows that the differences checked below
    // come from the stretch.
    const QImage plain = Place(picture, choice, kFrame);
    const QImage out = Place(picture, choice, kFrame, levels);
    const QRect left(0, 0, 6, kFrame.height());
    const QRect right(kFrame.width() - 6, 0, 6, kFrame.height());
    const QRect middle(kFrame.width() / 2 - 3, 0, 6, kFrame.height());
    QVERIFY2(WhiteShare(out, left) < 0.03, qPrintable(QString::number(WhiteShare(out, left))));
    QVERIFY2(WhiteShare(out, right) > 0.97, qPrintable(QString::number(WhiteShare(out, right))));
    // Only a dithered result has shares between 0 and 1 that can be compared with a light; a
    // threshold is checked by which greys change sides.
    if (mode != Mode::Threshold) {
        QVERIFY(WhiteShare(plain, left) > 0.04); // sRGB 70 is 6 % light
        QVERIFY(WhiteShare(plain, right) < 0.45); // sRGB 170 is 40 %
        // In between, the light is stretched as light: the middle, sRGB 120 (19 % between
        // 6 % and 40 %), gets about 38 %.
        const double expected = (Light(120) - Light(70)) / (Light(170) - Light(70));
        QVERIFY2(std::abs(WhiteShare(out, middle) - expected) < 0.05,
                 qPrintable(QString::number(WhiteShare(out, middle))));
    } else {
        // Cut at grey 128 after the stretch: sRGB 105 to 110, below the cut as they are,
        // are above it stretched.
        const QRect between(85, 0, 11, kFrame.height());
        QVERIFY(WhiteShare(plain, between) < 0.02);
        QVERIFY2(WhiteShare(out, between) > 0.98,
                 qPrintable(QString::number(WhiteShare(out, between))));
    }
}

void TestTone::asDrawnAndTheWhiteAroundStayUntouched()
{
    Tone dark;
    dark.brightness = -100;
    dark.contrast = 100;
    dark.autoLevels = true;
    const QImage grey = Grey(QSize(60, 40), 200);
    // The mode stays at its default here, and with it even an extreme tone must give the same
    // image as no tone at all.
    Choice fit;
    fit.fit = Fit::Fit;
    QCOMPARE(Place(grey, fit, kFrame, dark), Place(grey, fit, kFrame));

    // Fitted into the frame, the picture leaves white on either side; darkened to black, the
    // picture goes black and that white stays white.
    fit.mode = Mode::FloydSteinberg;
    // The 60 x 40 picture grows 3.2 times to 192 x 128, leaving 24 white columns on each side. The
    // strips checked below are 20 wide, and the middle runs from 40 to 199, so none of them
    // touches the seam.
    const QImage out = Place(grey, fit, kFrame, dark);
    QCOMPARE(WhiteShare(out, QRect(0, 0, 20, 128)), 1.0);
    QCOMPARE(WhiteShare(out, QRect(220, 0, 20, 128)), 1.0);
    QCOMPARE(WhiteShare(out, QRect(40, 0, 160, 128)), 0.0);
}

void TestTone::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("canonical"); // ToText() of what was read
    QTest::newRow("nothing") << "" << true << "";
    QTest::newRow("all four") << "brightness=10 contrast=-20 gamma=1.8 auto-levels" << true
                              << "brightness=10 contrast=-20 gamma=1.8 auto-levels";
    // The text written back has a fixed word order, drops values equal to the default and loses
    // the plus sign.
    QTest::newRow("any order, defaults left out")
        << "auto-levels gamma=1 brightness=+5 contrast=0" << true << "brightness=5 auto-levels";
    QTest::newRow("limits") << "brightness=-100 contrast=100 gamma=0.2" << true
                            << "brightness=-100 contrast=100 gamma=0.2";
    QTest::newRow("gamma 5") << "gamma=5" << true << "gamma=5";
    QTest::newRow("brightness past 100") << "brightness=101" << false << "";
    QTest::newRow("contrast not a number") << "contrast=more" << false << "";
    QTest::newRow("contrast with a fraction") << "contrast=1.5" << false << "";
    // Both ends of the gamma range are inclusive: 0.2 and 5 are accepted above, while 0.19 and
    // 5.01 are refused.
    QTest::newRow("gamma below 0.2") << "gamma=0.19" << false << "";
    QTest::newRow("gamma past 5") << "gamma=5.01" << false << "";
    // The value would be 1, well within range; it is the notation that is refused.
    QTest::newRow("gamma in exponent form") << "gamma=1e0" << false << "";
    QTest::newRow("gamma negative") << "gamma=-1" << false << "";
    // A repeated word makes the whole text invalid; neither value wins.
    QTest::newRow("a word twice") << "brightness=1 brightness=2" << false << "";
    QTest::newRow("empty value") << "brightness=" << false << "";
    QTest::newRow("unknown word") << "levels" << false << "";
}

void TestTone::words()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, canonical);
    const std::optional<Tone> tone = ParseTone(text);
    QCOMPARE(tone.has_value(), valid);
    // A refused text leaves the optional empty, and dereferencing it below would be undefined.
    if (!valid)
        return;
    QCOMPARE(ToText(*tone), canonical);
    // The written form must read back to an equal tone, so saving and loading loses nothing.
    QCOMPARE(ParseTone(ToText(*tone)), tone);
}

void TestTone::nothingDarkAsDrawn_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("nothingDark");
    QImage photo = Ramp(1, 250);
    QTest::newRow("greys, no black") << photo << kFrame << true;
    QImage oneBlack = photo;
    // QImage shares its data until written to, so this write detaches the copy and `photo` keeps
    // its lack of black. The dot sits in the last column and row, which the 200 x 100 frame below
    // cuts off.
    oneBlack.setPixel(239, 127, qRgb(0, 0, 0));
    QTest::newRow("one black dot") << oneBlack << kFrame << false;
    QTest::newRow("the black dot outside the frame") << oneBlack << QSize(200, 100) << true;
    // Nothing is dark here either, yet the answer is false: as the transparent and null rows also
    // show, true needs something visible that is not white.
    QTest::newRow("plain white") << Grey(kFrame, 255) << kFrame << false;
    QImage clear(kFrame, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTest::newRow("transparent") << clear << kFrame << false;
    QImage halfBlack(kFrame, QImage::Format_ARGB32);
    halfBlack.fill(qRgba(0, 0, 0, 128));
    // Black counts as dark only when opaque, and the grey 1 row shows that it must also be exactly
    // black.
    QTest::newRow("half-transparent black") << halfBlack << kFrame << true;
    QImage premultiplied = halfBlack.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    premultiplied.setPixelColor(5, 5, Qt::black);
    QTest::newRow("premultiplied, one opaque black") << premultiplied << kFrame << false;
    QTest::newRow("near black") << Grey(kFrame, 1) << kFrame << true;
    QTest::newRow("no picture") << QImage() << kFrame << false;
}

void TestTone::nothingDarkAsDrawn()
{
    QFETCH(QImage, picture);
    QFETCH(QSize, frame);
    QFETCH(bool, nothingDark);
    QCOMPARE(ShowsNothingDark(picture, frame), nothingDark);
}

// Supplies main(), which creates the application object and runs the slots. The moc include after
// it is needed because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTone)
#include "tst_tone.moc"
