#include "asnobody.h"
#include "fixtures.h"
#include "pictures/picturecheck.h"
#include "pictures/picturefolder.h"
#include "pictures/pictureloader.h"

#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

using namespace Fixture;

namespace {

using Kind = PictureProblem::Kind;
using Damage = PictureProblem::Damage;

// What a mask's dot is as decoded: its colour and alpha as stored, 8 bits a channel.
QRgb Decoded(QChar dot)
{
    return dot == u'd' ? qRgb(0, 0, 0) : MaskColour(dot);
}

QString DescribeDot(QRgb c)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)")
        .arg(qRed(c))
        .arg(qGreen(c))
        .arg(qBlue(c))
        .arg(qAlpha(c));
}

// Where two pictures differ, or empty when they hold the same dots.
QString FirstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("dot (%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(DescribeDot(a.pixel(x, y)), DescribeDot(b.pixel(x, y)));
        }
    }
    return {};
}

// A JPEG with the size in its frame header replaced.
QByteArray WithJpegSize(QByteArray jpeg, int width, int height)
{
    const qsizetype frame = jpeg.indexOf("\xff\xc2");
    if (frame < 0)
        qFatal("fixture: no progressive frame header");
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xff);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xff);
    return jpeg;
}

QString Describe(const PictureProblem &problem)
{
    return QStringLiteral("kind %1, damage %2, work %3, detail \"%4\", file \"%5\"")
        .arg(int(problem.kind))
        .arg(int(problem.damage))
        .arg(int(problem.work))
        .arg(problem.detail, problem.file);
}

// Two rows of every kind of dot a lossless format can hold without alpha.
const QStringList kOpaqueMask = { "#.rn#.#", "n#..r##" };

QStringList LargeMask()
{
    QStringList mask(200, QString(300, u'.'));
    mask[0][0] = u'#';
    mask[100][150] = u'#';
    mask[199][299] = u'#';
    return mask;
}

// A 16-bit RGB PNG whose tRNS chunk makes (257, 257, 257) transparent: 't' dots hold that
// colour; 'n' dots hold (256, 257, 257), the same near black at 8 bits, and stay opaque.
QByteArray Png16WithTransparentColour(const QStringList &mask, bool interlaced)
{
    const int width = int(mask.first().size());
    const int height = int(mask.size());
    QList<quint16> samples;
    for (const QString &row : mask) {
        for (QChar dot : row) {
            switch (dot.toLatin1()) {
            case 't':
                samples << 257 << 257 << 257;
                break;
            case 'n':
                samples << 256 << 257 << 257;
                break;
            default: {
                const QRgb colour = MaskColour(dot);
                samples << quint16(qRed(colour) * 257) << quint16(qGreen(colour) * 257)
                        << quint16(qBlue(colour) * 257);
            }
            }
        }
    }
    QByteArray key;
    for (int i = 0; i < 3; ++i)
        key.append("\x01\x01", 2);
    return PngStart(width, height, 16, 2, interlaced) + PngChunk("tRNS", key)
        + PngRowsAndEnd(width, height, 16, 3, interlaced, samples);
}

// An 8-bit RGB PNG of the mask with the chunks given before its image data.
QByteArray PngWithChunks(const QStringList &mask, const QByteArray &chunks)
{
    const int width = int(mask.first().size());
    const int height = int(mask.size());
    QList<quint16> samples;
    for (const QString &row : mask) {
        for (QChar dot : row) {
            const QRgb colour = MaskColour(dot);
            samples << quint16(qRed(colour)) << quint16(qGreen(colour)) << quint16(qBlue(colour));
        }
    }
    return PngStart(width, height, 8, 2) + chunks
        + PngRowsAndEnd(width, height, 8, 3, false, samples);
}

// An iCCP chunk: a name, its end, the compression method, then the packed profile.
QByteArray IccChunk(const QByteArray &profile)
{
    return PngChunk("iCCP", QByteArray("icc\0\0", 5) + Deflated(profile));
}

// A small sound PNG at path.
bool WriteSmallPng(const QString &path)
{
    const QByteArray png = Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "png");
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size();
}

} // namespace

// Each row puts its own kind of unreadable thing at the path; false when it could not.
using UnreadableSetUp = bool (*)(const QString &path);
Q_DECLARE_METATYPE(UnreadableSetUp)

class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void decodesJpegOnlyAsLargeAsAsked_data();
    void decodesJpegOnlyAsLargeAsAsked();
    void loadsPicturesAsDecoded_data();
    void loadsPicturesAsDecoded();
    void decodesJpegAsQtDoes_data();
    void decodesJpegAsQtDoes();
    void decodesGifDataAsQtDoes_data();
    void decodesGifDataAsQtDoes();
    void appliesJpegColourProfiles_data();
    void appliesJpegColourProfiles();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void readsBmpChannelsAtTheirDepth_data();
    void readsBmpChannelsAtTheirDepth();
    void givesPngDecoderOnlyWhatMakesTheDots_data();
    void givesPngDecoderOnlyWhatMakesTheDots();
    void refusesCostlyFilesQuickly_data();
    void refusesCostlyFilesQuickly();
    void checksBmpPixelsOnItsOwn_data();
    void checksBmpPixelsOnItsOwn();
    void refusesWhatCannotBeRead_data();
    void refusesWhatCannotBeRead();
    void readsWebpAndSvg_data();
    void readsWebpAndSvg();
    void refusesCostlyWebpAndSvg_data();
    void refusesCostlyWebpAndSvg();
    void drawsSvgWithNothingFromOutside_data();
    void drawsSvgWithNothingFromOutside();

private:
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

QString TestPictureLoader::write(const QString &name, const QByteArray &bytes)
{
    return WriteFixture(m_dir, name, bytes);
}

void TestPictureLoader::loadsPicturesAsDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("mask");
    QTest::addColumn<int>("tolerance"); // per channel; JPEG is lossy away from flat black

    const auto opaque = [](const char *format) {
        return Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), format);
    };
    QTest::newRow("bmp 24-bit") << opaque("bmp") << "a.bmp" << kOpaqueMask << 0;
    QTest::newRow("png 8-bit") << opaque("png") << "a.png" << kOpaqueMask << 0;

    const QStringList monoMask = { "#.#..##..#", "..........", "##########", ".#.#.#.#.#" };
    QTest::newRow("bmp 1-bit, first palette entry white")
        << Bmp1Bit(monoMask) << "mono.bmp" << monoMask << 0;
    QTest::newRow("bmp 24-bit top-down")
        << Bmp24TopDown(kOpaqueMask) << "topdown.bmp" << kOpaqueMask << 0;

    // Bottom row first: a run of 3 black; 3 dots given one by one (white, black, white) and a
    // pad byte; end of row. Then 2 white; a jump of 2 dots right; 2 black; end of row. Then
    // 1 black and the end of the picture. Skipped dots are transparent, not palette colour
    // 0 (red), which is what memory left at zero would give.
    const QByteArray rle8("\x03\x01\x00\x03\x02\x01\x02\x00\x00\x00"
                          "\x02\x02\x00\x02\x02\x00\x02\x01\x00\x00"
                          "\x01\x01\x00\x01",
                          24);
    QTest::newRow("bmp 8-bit run-length with skipped dots")
        << BmpRle(6, 3, 1, { qRgb(255, 0, 0), qRgb(0, 0, 0), qRgb(255, 255, 255) }, rle8)
        << "rle8.bmp" << QStringList { "#ttttt", "..tt##", "###.#." } << 0;
    // Bottom row: a run of 5 dots alternating black and white. Top row: 5 dots given one by
    // one in 3 bytes, padded to 4. End of row after each, then the end of the picture.
    const QByteArray rle4("\x05\x10\x00\x00"
                          "\x00\x05\x11\x00\x10\x00\x00\x00"
                          "\x00\x01",
                          14);
    QTest::newRow("bmp 4-bit run-length")
        << BmpRle(5, 2, 2, { qRgb(255, 255, 255), qRgb(0, 0, 0) }, rle4) << "rle4.bmp"
        << QStringList { "##..#", "#.#.#" } << 0;

    const QStringList gifMask = { "#.rt", "t#.#", "rr##" };
    QTest::newRow("gif") << Gif(4, 3, kGifPalette, { GifFromMask(gifMask) }) << "a.gif" << gifMask
                         << 0;
    const GifFrame allWhite { QList<int>(12, 1), -1 };
    QTest::newRow("gif animated, first frame shown")
        << Gif(4, 3, kGifPalette, { GifFromMask(gifMask), allWhite, allWhite }) << "anim.gif"
        << gifMask << 0;

    // Flat 8 x 8 blocks in grey: the black block decodes to exact black.
    const QStringList jpegMask(8, QStringLiteral("########........"));
    QTest::newRow("jpeg") << Encode(FromMask(jpegMask, QImage::Format_Grayscale8), "jpeg", 100)
                          << "a.jpg" << jpegMask << 4;

    const QStringList deepMask = { "#d.n", "n.d#" };
    QTest::newRow("png 16-bit") << Png16(deepMask) << "deep.png" << deepMask << 0;
    const QStringList alphaMask = { "#th.", "hth#", "...t" };
    QTest::newRow("png with transparent and half-transparent black")
        << Encode(FromMask(alphaMask, QImage::Format_ARGB32), "png") << "alpha.png" << alphaMask
        << 0;

    // Image data exactly as long as the rows need: interlaced, some passes are empty.
    for (const QSize size : { QSize(1, 1), QSize(3, 2), QSize(13, 7), QSize(8, 8) }) {
        const QStringList black(size.height(), QString(size.width(), u'#'));
        const QByteArray name
            = QStringLiteral("png %1 x %2").arg(size.width()).arg(size.height()).toLatin1();
        QTest::newRow(name + ", interlaced")
            << BlackPng(size.width(), size.height(), true) << "interlaced.png" << black << 0;
        QTest::newRow(name) << BlackPng(size.width(), size.height(), false) << "plain.png" << black
                            << 0;
    }

    // Qt 6.4 decodes these with a quarter of each row left as whatever memory held.
    const QStringList keyedMask = { "t#.nr", "n.tt#", "#tr.n" };
    QTest::newRow("png 16-bit RGB with a transparent colour")
        << Png16WithTransparentColour(keyedMask, false) << "keyed.png" << keyedMask << 0;
    QTest::newRow("png 16-bit RGB with a transparent colour, interlaced")
        << Png16WithTransparentColour(keyedMask, true) << "keyed.png" << keyedMask << 0;

    // Text, metadata and private chunks are never handed to the decoder, however large:
    // 4 MB of text, text and a profile that each inflate to 64 MB.
    const QByteArray inflating = Deflated(QByteArray(64 << 20, 'x'));
    QTest::newRow("png with large text, metadata and private chunks")
        << PngWithChunks(
               kOpaqueMask,
               PngChunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(4 << 20, 'x'))
                   + PngChunk("zTXt", QByteArray("Comment\0\0", 9) + inflating)
                   + IccChunk(QByteArray(64 << 20, 'x')) + PngChunk("prVt", QByteArray(1000, 'p'))
                   + PngChunk("sPLT", QByteArray("s\0\x08", 3) + QByteArray(600, 'c')))
        << "annotated.png" << kOpaqueMask << 0;

    // An 8-bit BMP of a 100-colour table whose dots all name one of them.
    QList<QRgb> hundred(100, qRgb(255, 255, 255));
    hundred[99] = qRgb(0, 0, 0);
    QTest::newRow("bmp 8-bit, a short colour table, every index within it")
        << BmpIndexed(3, 2, 8, hundred, { 99, 0, 99, 0, 0, 99 }) << "short-table.bmp"
        << QStringList { "#.#", "..#" } << 0;

    // The dots no image paints are clear, never black; images with no delay between them
    // make the first frame together.
    QTest::newRow("gif screen larger than its image")
        << GifOf(QSize(4, 3), kGifPalette, { GifAt(QRect(1, 1, 2, 2), { "#.", ".r" }) }, false)
        << "small-image.gif" << QStringList { "tttt", "t#.t", "t.rt" } << 0;
    GifImage left = GifAt(QRect(0, 0, 2, 2), { "#.", ".#" });
    left.control = false;
    const GifImage right = GifAt(QRect(2, 0, 2, 2), { "rr", "#." });
    const GifImage later = GifAt(QRect(0, 0, 4, 2), { "....", "...." });
    QTest::newRow("gif first frame of two images, no delay between")
        << GifOf(QSize(4, 2), kGifPalette, { left, right, later }, true) << "tiles.gif"
        << QStringList { "#.rr", ".##." } << 0;

    QTest::newRow("png named .bmp") << opaque("png") << "png.bmp" << kOpaqueMask << 0;
    QTest::newRow("bmp named .GIF") << opaque("bmp") << "bmp.GIF" << kOpaqueMask << 0;
    QTest::newRow("png larger than the panel, unscaled")
        << Encode(FromMask(LargeMask(), QImage::Format_RGB32), "png") << "large.png" << LargeMask()
        << 0;
}

void TestPictureLoader::loadsPicturesAsDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QStringList, mask);
    QFETCH(int, tolerance);

    const LoadedPicture picture = LoadPicture(write(fileName, bytes));
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
    const bool seeThrough
        = mask.join(QString()).contains(QRegularExpression(QStringLiteral("[th]")));
    QCOMPARE(picture.image.format(), seeThrough ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QCOMPARE(picture.image.size(), QSize(int(mask.first().size()), int(mask.size())));

    for (int y = 0; y < mask.size(); ++y) {
        for (int x = 0; x < mask[y].size(); ++x) {
            const QChar dot = mask[y][x];
            const QRgb read = picture.image.pixel(x, y);
            const QRgb expected = Decoded(dot);
            const QString where = QStringLiteral("dot (%1, %2) '%3' reads %4, expected %5")
                                      .arg(x)
                                      .arg(y)
                                      .arg(dot)
                                      .arg(DescribeDot(read), DescribeDot(expected));
            QVERIFY2(qAlpha(read) == qAlpha(expected), qPrintable(where));
            if (qAlpha(expected) == 0)
                continue; // a clear dot has no colour to speak of
            // Black exactly where the picture holds black: this is what the send turns into
            // the black bit.
            QVERIFY2(
                (qRgb(qRed(read), qGreen(read), qBlue(read)) == qRgb(0, 0, 0))
                    == (qRgb(qRed(expected), qGreen(expected), qBlue(expected)) == qRgb(0, 0, 0)),
                qPrintable(where));
            QVERIFY2(std::abs(qRed(read) - qRed(expected)) <= tolerance
                         && std::abs(qGreen(read) - qGreen(expected)) <= tolerance
                         && std::abs(qBlue(read) - qBlue(expected)) <= tolerance,
                     qPrintable(where));
        }
    }
}

void TestPictureLoader::decodesJpegAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // A colour picture with detail in every channel, so that a swapped channel, a shifted
    // row or another way of upsampling shows.
    QImage colour(61, 37, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y) {
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 4, y * 7, (x * y) % 256));
    }
    QTest::newRow("colour, 4:2:0") << Encode(colour, "jpeg", 75);
    QTest::newRow("grey") << Encode(colour.convertToFormat(QImage::Format_Grayscale8), "jpeg", 90);

    // Inverted CMYK, as Adobe's programs write it.
    tjhandle compressor = tjInitCompress();
    std::vector<uchar> cmyk(std::size_t(colour.width()) * colour.height() * 4);
    for (std::size_t i = 0; i < cmyk.size(); ++i)
        cmyk[i] = uchar((i * 37) % 256);
    unsigned char *jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(compressor, cmyk.data(), colour.width(), colour.width() * 4, colour.height(),
                    TJPF_CMYK, &jpeg, &size, TJSAMP_444, 90, 0)
        != 0)
        qFatal("fixture: cannot write a CMYK JPEG: %s", tjGetErrorStr2(compressor));
    // A DC scan and AC scans up to the limit: still an ordinary picture.
    QTest::newRow("progressive, as many scans as allowed")
        << ProgressiveJpeg(40, 24, kMaxJpegScans - 1, Progression::Refining);
    QTest::newRow("cmyk") << QByteArray(reinterpret_cast<const char *>(jpeg), qsizetype(size));
    tjFree(jpeg);
    tjDestroy(compressor);
}

void TestPictureLoader::decodesJpegAsQtDoes()
{
    QFETCH(QByteArray, bytes);

    const LoadedPicture picture = LoadPicture(write(QStringLiteral("same.jpg"), bytes));
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
    const QImage qt = QImage::fromData(bytes, "jpeg");
    QVERIFY(!qt.isNull());
    const QString difference = FirstDifference(picture.image, qt);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// GIF image data is decoded here; Qt's decoder, which composes frames its own way but reads
// a single opaque image as any decoder must, is the reference for the codes: the table
// growing to 12 bits, starting afresh or staying full, strings running across rows, a code
// defined by its own use.
void TestPictureLoader::decodesGifDataAsQtDoes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i)
        colours << qRgb(i, (i * 7) % 256, 255 - i);
    const QSize size(320, 200);
    QList<int> noisy;
    quint32 seed = 12345;
    for (int i = 0; i < size.width() * size.height(); ++i) {
        seed = seed * 1103515245 + 12345;
        // Mostly a few colours, so strings repeat and grow; now and then any colour.
        noisy << int((seed >> 16) % 16 == 0 ? (seed >> 8) % 256 : (seed >> 20) % 4);
    }
    QTest::newRow("256 colours, the table started afresh when full")
        << GifPacked(size, colours, noisy, true);
    QTest::newRow("256 colours, the table left full") << GifPacked(size, colours, noisy, false);
    QList<int> runs;
    for (int i = 0; i < 97 * 61; ++i)
        runs << ((i / 500) % 2);
    QTest::newRow("2 colours in long runs")
        << GifPacked(QSize(97, 61), colours.mid(0, 2), runs, true);
    QList<int> column;
    for (int i = 0; i < 3000; ++i)
        column << (i * i / 7) % 16;
    QTest::newRow("16 colours, one dot wide")
        << GifPacked(QSize(1, 3000), colours.mid(0, 16), column, false);
}

void TestPictureLoader::decodesGifDataAsQtDoes()
{
    QFETCH(QByteArray, bytes);

    const LoadedPicture picture = LoadPictureData(bytes, QStringLiteral("packed.gif"));
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
    const QImage qt = QImage::fromData(bytes, "gif");
    QVERIFY(!qt.isNull());
    const QString difference
        = FirstDifference(picture.image, qt.convertToFormat(QImage::Format_RGB32));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPictureLoader::appliesJpegColourProfiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("inSrgb"); // every dot, as the conversion sees it

    const auto flat = [](QRgb colour, QImage::Format format) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        return Encode(image.convertToFormat(format), "jpeg", 100);
    };
    const QByteArray grey = flat(qRgb(128, 128, 128), QImage::Format_RGB32);
    const QByteArray greyOnly = flat(qRgb(128, 128, 128), QImage::Format_Grayscale8);
    const QByteArray red = flat(qRgb(180, 60, 60), QImage::Format_RGB32);
    // Stored 128 in linear light is sRGB 188: the profile cannot go unnoticed.
    const QByteArray linear = QColorSpace(QColorSpace::SRgbLinear).iccProfile();
    const QByteArray greyLinear = GreyIccProfile(1.0);
    const QRgb asStored = qRgb(128, 128, 128);
    const QRgb linearShown = qRgb(188, 188, 188);

    QTest::newRow("no profile") << grey << asStored;
    QTest::newRow("linear light") << JpegWithIcc(grey, IccParts(linear, 1)) << linearShown;
    QList<IccPart> shuffled = IccParts(linear, 3);
    std::swap(shuffled[0], shuffled[2]);
    QTest::newRow("linear light in three parts, stored last first")
        << JpegWithIcc(grey, shuffled) << linearShown;
    // Adobe RGB's red is deeper than sRGB's: a stored 180 shows as sRGB 208.
    QTest::newRow("adobe rgb") << JpegWithIcc(
        red, IccParts(QColorSpace(QColorSpace::AdobeRgb).iccProfile(), 1))
                               << qRgb(208, 57, 57);
    QTest::newRow("grey picture, grey linear profile")
        << JpegWithIcc(greyOnly, IccParts(greyLinear, 1)) << linearShown;

    // A profile that cannot be used is ignored, as the PNG decoder ignores one: the dots as
    // stored, taken as sRGB.
    QList<IccPart> missing = IccParts(linear, 3);
    missing.removeAt(1);
    QTest::newRow("a part missing") << JpegWithIcc(grey, missing) << asStored;
    QList<IccPart> twice = IccParts(linear, 2);
    twice[1].sequence = 1;
    QTest::newRow("a part numbered twice") << JpegWithIcc(grey, twice) << asStored;
    QTest::newRow("not a profile")
        << JpegWithIcc(grey, { IccPart { 1, 1, QByteArray(200, 'x') } }) << asStored;
    QTest::newRow("grey picture, colour profile")
        << JpegWithIcc(greyOnly, IccParts(linear, 1)) << asStored;
    QTest::newRow("colour picture, grey profile")
        << JpegWithIcc(grey, IccParts(greyLinear, 1)) << asStored;
}

void TestPictureLoader::appliesJpegColourProfiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, inSrgb);

    // Decoded whole and decoded at half its size, as the window asks for a large picture.
    for (const QSize wanted : { QSize(), QSize(8, 8) }) {
        const LoadedPicture picture = LoadPictureData(bytes, QStringLiteral("profiled.jpg"),
                                                      [wanted](QSize) { return wanted; });
        QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
        QImage shown = picture.image;
        if (shown.colorSpace().isValid())
            shown.convertToColorSpace(QColorSpace::SRgb);
        const QRgb dot = shown.pixel(shown.width() / 2, shown.height() / 2);
        QVERIFY2(std::abs(qRed(dot) - qRed(inSrgb)) <= 2
                     && std::abs(qGreen(dot) - qGreen(inSrgb)) <= 2
                     && std::abs(qBlue(dot) - qBlue(inSrgb)) <= 2,
                 qPrintable(QStringLiteral("decoded at %1 x %2: %3, expected %4")
                                .arg(picture.image.width())
                                .arg(picture.image.height())
                                .arg(DescribeDot(dot), DescribeDot(inSrgb))));
    }
}

void TestPictureLoader::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<PictureProblem>("expected"); // kind, damage or work, and their facts

    const auto problem = [](Kind kind) {
        PictureProblem out;
        out.kind = kind;
        return out;
    };
    const auto damaged = [](Damage damage) {
        PictureProblem out;
        out.kind = Kind::Damaged;
        out.damage = damage;
        return out;
    };

    const QByteArray png = Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "png");
    const QByteArray bmp24 = Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "bmp");
    const QStringList monoMask = { "#.#..##..#", "..........", "##########", ".#.#.#.#.#" };
    const QList<QRgb> palette = { qRgb(255, 255, 255), qRgb(0, 0, 0) };
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 4 % 256, y * 5 % 256, (x ^ y) * 4 % 256));
    }
    const QByteArray jpeg = Encode(photo, "jpeg", 90);
    const QByteArray gif = Gif(4, 3, kGifPalette, { GifFromMask({ "#.r#", "#.r#", "#.r#" }) });

    QTest::newRow("empty") << QByteArray() << "empty.png" << problem(Kind::Empty);
    QTest::newRow("not a picture")
        << QByteArray("holiday notes\n") << "notes.jpg" << problem(Kind::NotAPicture);
    PictureProblem ppm = problem(Kind::OtherFormat);
    ppm.format = "PPM";
    QTest::newRow("ppm picture") << Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "ppm")
                                 << "a.png" << ppm;
    PictureProblem xbm = problem(Kind::OtherFormat);
    xbm.format = "XBM";
    QTest::newRow("xbm picture") << Encode(FromMask(kOpaqueMask, QImage::Format_Mono), "xbm")
                                 << "a.bmp" << xbm;

    QTest::newRow("png cut short")
        << png.chopped(png.size() / 3) << "cut.png" << damaged(Damage::PngCutShort);
    // A chunk claiming more than the file holds: each took seconds and gigabytes in the
    // decoder, which set aside room for the claim before it found the file's end.
    const QByteArray pngHeader = PngStart(1, 1, 8, 0);
    const QByteArray claimsTwoGb = pngHeader + PngChunk("zTXt", QByteArray("a\0\0", 3), 0x7ffffff0);
    QTest::newRow("png of 44 bytes, a zTXt chunk claiming 2 GB")
        << claimsTwoGb.left(44) << "ztxt.png" << damaged(Damage::PngCutShort);
    for (const char *type : { "tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT" }) {
        const QByteArray bytes
            = pngHeader + PngChunk(type, QByteArray("k\0\0\0abcdefgh", 12), 0x7fffffff);
        QTest::newRow(qPrintable(
            QStringLiteral("png of 57 bytes, a %1 chunk claiming 2 GB").arg(QLatin1String(type))))
            << bytes.left(57) << "claims.png" << damaged(Damage::PngCutShort);
    }
    QTest::newRow("png, a chunk length past the format's limit")
        << pngHeader + PngChunk("tEXt", QByteArray("a\0b", 3), 0x80000003) << "limit.png"
        << damaged(Damage::PngCutShort);
    // Qt's own PNG reader refuses these; no check of ours is needed for them.
    QByteArray damagedPng = png;
    const qsizetype idat = damagedPng.indexOf("IDAT");
    damagedPng[idat + 6] = char(damagedPng[idat + 6] ^ 0x55);
    QTest::newRow("png with a damaged chunk")
        << damagedPng << "damaged.png" << damaged(Damage::Undecodable);
    PictureProblem inflating = problem(Kind::TooMuchWork);
    inflating.work = PictureProblem::Work::PngImageData;
    inflating.limit = 10 * (1 + 10 * 3); // ten rows of ten RGB dots, each with its filter byte
    inflating.count = inflating.limit + 1;
    inflating.size = QSize(10, 10);
    QTest::newRow("png whose image data inflates past its rows")
        << InflatingPng(10, 10, 64 * 1024) << "inflating.png" << inflating;
    QTest::newRow("png image data one byte too long")
        << BlackPng(10, 10, false, 1) << "plus1.png" << inflating;
    PictureProblem interlacedOver = inflating;
    interlacedOver.size = QSize(13, 7);
    // The seven passes of 13 x 7 hold 1, 1, 1, 2, 2, 4 and 3 rows of 2, 2, 4, 3, 7, 6 and 13
    // dots, each row with its filter byte.
    interlacedOver.limit = 1 * 7 + 1 * 7 + 1 * 13 + 2 * 10 + 2 * 22 + 4 * 19 + 3 * 40;
    interlacedOver.count = interlacedOver.limit + 1;
    QTest::newRow("png interlaced, image data one byte too long")
        << BlackPng(13, 7, true, 1) << "plus1.png" << interlacedOver;

    QTest::newRow("bmp 1-bit cut short")
        << Bmp1Bit(monoMask).chopped(4) << "mono.bmp" << damaged(Damage::BmpPixelsCutShort);
    QTest::newRow("bmp 24-bit cut short")
        << bmp24.chopped(3) << "a.bmp" << damaged(Damage::BmpPixelsCutShort);
    QTest::newRow("bmp 8-bit run-length cut short")
        << BmpRle(6, 3, 1, palette, QByteArray("\x03\x01\x00\x00\x06\x00", 6)) << "rle8.bmp"
        << damaged(Damage::BmpRunLengthCutShort);
    QTest::newRow("bmp 8-bit run-length run past the row's end")
        << BmpRle(6, 3, 1, palette, QByteArray("\x07\x01\x00\x01", 4)) << "rle8.bmp"
        << damaged(Damage::BmpRunLengthOutside);
    QTest::newRow("bmp 8-bit run-length jump above the picture")
        << BmpRle(6, 3, 1, palette, QByteArray("\x00\x02\x00\x05\x00\x01", 6)) << "rle8.bmp"
        << damaged(Damage::BmpRunLengthOutside);
    QTest::newRow("bmp 4-bit run-length cut inside its dots")
        << BmpRle(5, 2, 2, palette, QByteArray("\x00\x05\x11\x00", 4)) << "rle4.bmp"
        << damaged(Damage::BmpRunLengthCutShort);
    // A dot naming a colour past the end of the table: such dots were drawn black.
    QList<QRgb> hundred(100, qRgb(255, 255, 255));
    QTest::newRow("bmp 8-bit, an index past its 100-entry colour table")
        << BmpIndexed(3, 2, 8, hundred, { 0, 99, 100, 0, 0, 0 }) << "badindex.bmp"
        << damaged(Damage::BmpIndexOutsidePalette);
    QTest::newRow("bmp 4-bit, an index past its 3-entry colour table")
        << BmpIndexed(5, 1, 4, { qRgb(0, 0, 0), qRgb(9, 9, 9), qRgb(255, 255, 255) },
                      { 0, 1, 2, 15, 0 })
        << "badindex.bmp" << damaged(Damage::BmpIndexOutsidePalette);
    QTest::newRow("bmp 8-bit run-length, a run of an index past the table")
        << BmpRle(6, 3, 1, palette, QByteArray("\x03\x02\x00\x01", 4)) << "rle8.bmp"
        << damaged(Damage::BmpIndexOutsidePalette);
    QTest::newRow("bmp 4-bit run-length, dots given one by one past the table")
        << BmpRle(5, 2, 2, palette, QByteArray("\x00\x03\x10\x20\x00\x01", 6)) << "rle4.bmp"
        << damaged(Damage::BmpIndexOutsidePalette);
    QTest::newRow("bmp colour table past the file's end")
        << BmpIndexed(3, 2, 8, QList<QRgb>(256, qRgb(0, 0, 0)), { 0, 0, 0, 0, 0, 0 }).left(400)
        << "short.bmp" << damaged(Damage::BmpColourTable);
    PictureProblem rare = problem(Kind::UnsupportedKind);
    rare.unsupported = PictureProblem::Unsupported::BmpDepthOrCompression;
    QTest::newRow("bmp of a compression not read")
        << BmpRle(5, 2, 4, palette, QByteArray(8, '\0')) << "rare.bmp" << rare;

    QTest::newRow("jpeg cut short")
        << jpeg.chopped(jpeg.size() / 3) << "cut.jpg" << damaged(Damage::JpegCutShort);
    QTest::newRow("jpeg cut at its end marker")
        << jpeg.chopped(2) << "cut.jpg" << damaged(Damage::JpegCutShort);
    // 64 bytes overwritten in the middle of the coded data, the markers around them standing:
    // only the decoder can tell, by a marker where coded data should be. (Damage that leaves
    // valid codes of the right total length decodes as garbage unnoticed: libjpeg-turbo even
    // takes an impossible code silently. No decoder check finds that.)
    QByteArray overwritten = jpeg;
    const qsizetype middle = jpeg.size() / 2;
    for (qsizetype at = middle; at < middle + 64; ++at)
        overwritten[at] = char(0x5a);
    overwritten[middle + 20] = char(0xff);
    overwritten[middle + 21] = char(0xd4);
    QTest::newRow("jpeg with 64 bytes overwritten")
        << overwritten << "overwritten.jpg" << damaged(Damage::JpegCorrupt);
    PictureProblem scans = problem(Kind::TooMuchWork);
    scans.work = PictureProblem::Work::JpegScans;
    scans.limit = kMaxJpegScans;
    scans.count = kMaxJpegScans + 1;
    QTest::newRow("jpeg of more scans than the limit, in a valid progression")
        << ProgressiveJpeg(16, 16, kMaxJpegScans + 1, Progression::Refining) << "scans.jpg"
        << scans;

    QTest::newRow("gif first frame cut short")
        << gif.chopped(4) << "cut.gif" << damaged(Damage::GifCutShort);

    PictureProblem tooLarge = problem(Kind::TooLarge);
    tooLarge.size = QSize(60000, 60000);
    QTest::newRow("bmp header 60000 x 60000")
        << BmpHeaderOnly(60000, 60000, 24) << "huge.bmp" << tooLarge;
    QTest::newRow("png header 60000 x 60000")
        << PngHeaderOnly(60000, 60000) << "huge.png" << tooLarge;
    QTest::newRow("gif screen 60000 x 60000")
        << Gif(60000, 60000, kGifPalette, {}) << "huge.gif" << tooLarge;
    QTest::newRow("jpeg header 60000 x 60000")
        << WithJpegSize(ProgressiveJpeg(16, 16, 0, Progression::Refining), 60000, 60000)
        << "huge.jpg" << tooLarge;
}

void TestPictureLoader::refusesBrokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(PictureProblem, expected);

    const QString path = write(fileName, bytes);
    const LoadedPicture picture = LoadPicture(path);
    const PictureProblem &got = picture.problem;
    QVERIFY(!picture.Ok());
    QVERIFY(picture.image.isNull());
    QCOMPARE(got.file, QDir::toNativeSeparators(path));
    QVERIFY2(got.kind == expected.kind && got.damage == expected.damage
                 && got.unsupported == expected.unsupported && got.work == expected.work,
             qPrintable(Describe(got)));
    QCOMPARE(got.format, expected.format);
    QCOMPARE(got.size, expected.size);
    QCOMPARE(got.limit, expected.limit);
    if (expected.count != 0)
        QCOMPARE(got.count, expected.count);
    // The decoder's own words travel with a damaged JPEG, for the message to name.
    if (got.damage == Damage::JpegCorrupt || got.damage == Damage::JpegCutShort)
        QVERIFY(!got.detail.isEmpty());
}

// BMP colour masks of any width, alpha of 1 to 4 bits among them: each channel scaled from
// its own largest value, so that a full 4-bit or 1-bit alpha is opaque and a 10-bit red of
// 1023 is 255. Pictures of two rows of two dots, the top row first in `shown`.
void TestPictureLoader::readsBmpChannelsAtTheirDepth_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QRgb>>("shown");

    const auto bmp = [](int bits, const QList<quint32> &masks, int infoSize,
                        const QList<quint32> &topRowFirst, int compression = 3) {
        // Stored bottom row first.
        const QList<quint32> stored = topRowFirst.mid(2, 2) + topRowFirst.mid(0, 2);
        return BmpBitFields(2, 2, bits, masks, infoSize, compression, stored);
    };
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb clear = qRgba(0, 0, 0, 0);

    QTest::newRow("16-bit 4-4-4-4")
        << bmp(16, { 0x0f00, 0x00f0, 0x000f, 0xf000 }, 108, { 0xf000, 0xffff, 0x0000, 0x8f00 })
        << QList<QRgb> { black, white, clear, qRgba(255, 0, 0, 136) };
    QTest::newRow("16-bit 5-5-5-1")
        << bmp(16, { 0x7c00, 0x03e0, 0x001f, 0x8000 }, 124, { 0x8000, 0xffff, 0x7fff, 0xfc00 })
        << QList<QRgb> { black, white, clear, qRgb(255, 0, 0) };
    QTest::newRow("16-bit 1-9-2-4")
        << bmp(16, { 0x0800, 0x07fc, 0x0003, 0xf000 }, 56, { 0xf000, 0xffff, 0xf7fc, 0x5801 })
        << QList<QRgb> { black, white, qRgb(0, 255, 0), qRgba(255, 0, 85, 85) };
    QTest::newRow("32-bit 10-10-10-2")
        << bmp(32, { 0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000 }, 56,
               { 0xc0000000, 0xffffffff, 0x3ff00000, 0x60000000 })
        << QList<QRgb> { black, white, clear, qRgba(128, 0, 0, 85) };
    QTest::newRow("32-bit 6-17-5-4")
        << bmp(32, { 0xfc000000, 0x03fffe00, 0x000001f0, 0x0000000f }, 108,
               { 0x0000000f, 0xffffffff, 0x03fffe0f, 0x00000008 })
        << QList<QRgb> { black, white, qRgb(0, 255, 0), qRgba(0, 0, 0, 136) };
    QTest::newRow("32-bit 8-12-8-4") << bmp(32, { 0xff000000, 0x00fff000, 0x00000ff0, 0x0000000f },
                                            124, { 0x0000000f, 0xffffffff, 0xff00000f, 0x00000000 })
                                     << QList<QRgb> { black, white, qRgb(255, 0, 0), clear };
    QTest::newRow("32-bit, alpha after the short header (compression 6)")
        << bmp(32, { 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000 }, 40,
               { 0xff000000, 0xffffffff, 0x00000000, 0x80ff0000 }, 6)
        << QList<QRgb> { black, white, clear, qRgba(255, 0, 0, 128) };
    // Writers that leave the alpha bits unset mean an opaque picture, as browsers show it.
    QTest::newRow("32-bit with an alpha mask and every alpha 0")
        << bmp(32, { 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000 }, 124,
               { 0x00000000, 0x00ffffff, 0x00ff0000, 0x00000000 })
        << QList<QRgb> { black, white, qRgb(255, 0, 0), black };
    QTest::newRow("16-bit 5-6-5, no alpha")
        << bmp(16, { 0xf800, 0x07e0, 0x001f }, 40, { 0x0000, 0xffff, 0x07e0, 0x8000 })
        << QList<QRgb> { black, white, qRgb(0, 255, 0), qRgb(132, 0, 0) };
}

void TestPictureLoader::readsBmpChannelsAtTheirDepth()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QRgb>, shown);

    const LoadedPicture picture = LoadPictureData(bytes, QStringLiteral("masks.bmp"));
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
    QCOMPARE(picture.image.size(), QSize(2, 2));
    const bool seeThrough
        = std::any_of(shown.begin(), shown.end(), [](QRgb c) { return qAlpha(c) != 255; });
    QCOMPARE(picture.image.format(), seeThrough ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int i = 0; i < 4; ++i) {
        const QRgb read = picture.image.pixel(i % 2, i / 2);
        const QRgb expected = shown[i];
        const QString where = QStringLiteral("dot (%1, %2) reads %3, expected %4")
                                  .arg(i % 2)
                                  .arg(i / 2)
                                  .arg(DescribeDot(read), DescribeDot(expected));
        // A clear dot has no colour to speak of.
        QVERIFY2(qAlpha(read) == qAlpha(expected)
                     && (qAlpha(expected) == 0 || (read & 0xffffff) == (expected & 0xffffff)),
                 qPrintable(where));
    }
}

// Which of a PNG's chunks the decoder is given: those that make the dots, each within its
// size and once; nothing else, so no claim of size in the rest costs anything.
void TestPictureLoader::givesPngDecoderOnlyWhatMakesTheDots_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("given");

    const QByteArray icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    QTest::newRow("text") << PngChunk("tEXt", QByteArray("Title\0x", 7)) << false;
    QTest::newRow("compressed text")
        << PngChunk("zTXt", QByteArray("T\0\0", 3) + Deflated("x")) << false;
    QTest::newRow("international text") << PngChunk("iTXt", QByteArray("T\0\0\0\0\0x", 8)) << false;
    QTest::newRow("private") << PngChunk("prVt", "secret") << false;
    QTest::newRow("gamma") << PngChunk("gAMA", QByteArray("\0\0\xb1\x8f", 4)) << true;
    QTest::newRow("gamma of the wrong size") << PngChunk("gAMA", QByteArray(5, '\1')) << false;
    QTest::newRow("gamma twice") << PngChunk("gAMA", QByteArray("\0\0\xb1\x8f", 4))
            + PngChunk("gAMA", "\0\1\0\0")
                                 << true; // the first only: checked below by count
    QTest::newRow("standard colour space") << PngChunk("sRGB", QByteArray(1, '\0')) << true;
    QTest::newRow("colour profile") << IccChunk(icc) << true;
    QTest::newRow("colour profile inflating past 4 MB")
        << IccChunk(QByteArray(5 << 20, 'x')) << false;
    QTest::newRow("colour profile cut short")
        << PngChunk("iCCP", QByteArray("icc\0\0", 5) + Deflated(icc).left(40)) << false;
    QTest::newRow("transparency of 8-bit RGB") << PngChunk("tRNS", QByteArray(6, '\0')) << true;
}

void TestPictureLoader::givesPngDecoderOnlyWhatMakesTheDots()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, given);

    const QByteArray png = PngWithChunks(kOpaqueMask, chunk);
    const PictureCheck::PngChunks chunks = PictureCheck::ReadPngChunks(png);
    QVERIFY2(chunks.problem.IsNone(), qPrintable(Describe(chunks.problem)));
    const QByteArray type = chunk.mid(4, 4);
    QCOMPARE(chunks.forDecoder.count(type), given ? 1 : 0);
    // The rest of the file as it was, in its order.
    const QByteArray without = PngWithChunks(kOpaqueMask, {});
    const qsizetype header = 8 + 25; // the signature and the header chunk
    const qsizetype first = 12 + qsizetype(quint8(chunk[2]) << 8 | quint8(chunk[3]));
    QCOMPARE(chunks.forDecoder,
             given ? without.left(header) + chunk.left(first) + without.mid(header) : without);

    const LoadedPicture picture = LoadPictureData(png, QStringLiteral("chunks.png"));
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
}

void TestPictureLoader::refusesCostlyFilesQuickly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");

    // Each took seconds of decoding before it loaded: every scan visits all 390,625 blocks
    // of a 5000 x 5000 picture, and libpng inflates image data to its end.
    QTest::newRow("jpeg 5000 x 5000 of 20,000 repeated scans")
        << ProgressiveJpeg(5000, 5000, 20'000, Progression::Repeated) << int(Kind::TooMuchWork);
    QTest::newRow("jpeg 5000 x 5000 of 882 scans in a valid progression")
        << ProgressiveJpeg(5000, 5000, 882, Progression::Refining) << int(Kind::TooMuchWork);
    QTest::newRow("png 10 x 10 inflating to 256 MiB")
        << InflatingPng(10, 10, qint64(256) << 20) << int(Kind::TooMuchWork);
}

void TestPictureLoader::refusesCostlyFilesQuickly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);

    const QString path = write(QStringLiteral("costly"), bytes);
    QElapsedTimer timer;
    timer.start();
    const LoadedPicture picture = LoadPicture(path);
    const qint64 took = timer.elapsed();
    qInfo("refused in %lld ms", took);
    QVERIFY2(int(picture.problem.kind) == kind, qPrintable(Describe(picture.problem)));
    // Well under a second on an idle machine; the bound only catches a return of the
    // unbounded work, which took from 3 to 49 s.
    QVERIFY2(took < 10'000, qPrintable(QStringLiteral("took %1 ms").arg(took)));
}

void TestPictureLoader::checksBmpPixelsOnItsOwn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");

    const QList<QRgb> palette = { qRgb(255, 255, 255), qRgb(0, 0, 0) };
    QTest::newRow("24-bit, 60000 x 60000")
        << BmpHeaderOnly(60000, 60000, 24) << int(Kind::TooLarge);
    QTest::newRow("32-bit, 30000 x 30000, rows past 2^32 bytes")
        << BmpHeaderOnly(30000, 30000, 32) << int(Kind::TooLarge);
    QTest::newRow("8-bit run-length, 60000 x 60000")
        << BmpRle(60000, 60000, 1, palette, QByteArray("\x00\x01", 2)) << int(Kind::TooLarge);
    QTest::newRow("8-bit run-length, 5000 x 5000, cut short")
        << BmpRle(5000, 5000, 1, palette, QByteArray("\x03\x01", 2)) << int(Kind::Damaged);
}

void TestPictureLoader::checksBmpPixelsOnItsOwn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);

    // Without the loader's size gate in front: the check must bound itself.
    const PictureCheck::BmpHeader header = PictureCheck::ReadBmpHeader(bytes);
    QVERIFY(header.problem.IsNone());
    const PictureCheck::BmpPixels pixels = PictureCheck::CheckBmpPixels(bytes, header);
    QCOMPARE(int(pixels.problem.kind), kind);
    QVERIFY(pixels.painted.empty());
}

void TestPictureLoader::refusesWhatCannotBeRead_data()
{
    QTest::addColumn<UnreadableSetUp>("setUp");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("listed"); // loaded as the folder's list gives it, not by its path

    // Only a name from the list can have gone since; a path given names nothing.
    QTest::newRow("gone since the list was read") << UnreadableSetUp([](const QString &path) {
        PictureFolder folder(QFileInfo(path).path());
        return WriteSmallPng(path) && folder.List().size() == 1 && QFile::remove(path);
    }) << int(Kind::Gone) << QString() << true;
    QTest::newRow("a path given that names nothing")
        << UnreadableSetUp([](const QString &) { return true; }) << int(Kind::NoSuchFile)
        << QString() << false;
    QTest::newRow("link to nowhere") << UnreadableSetUp([](const QString &path) {
        return ::symlink("missing.png", QFile::encodeName(path).constData()) == 0;
    }) << int(Kind::NoSuchFile) << QString()
                                     << false;
    QTest::newRow("folder") << UnreadableSetUp(
        [](const QString &path) { return QDir().mkdir(path); })
                            << int(Kind::NotAFile) << QString() << false;
    QTest::newRow("fifo, without waiting for a writer") << UnreadableSetUp([](const QString &path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    }) << int(Kind::NotAFile) << QString() << false;
    QTest::newRow("link to a fifo") << UnreadableSetUp([](const QString &path) {
        const QString pipe = QFileInfo(path).dir().filePath(QStringLiteral("pipe"));
        return ::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0
            && ::symlink("pipe", QFile::encodeName(path).constData()) == 0;
    }) << int(Kind::NotAFile) << QString()
                                    << false;
    QTest::newRow("device") << UnreadableSetUp([](const QString &path) {
        return ::symlink("/dev/zero", QFile::encodeName(path).constData()) == 0;
    }) << int(Kind::NotAFile)
                            << QString() << false;
    QTest::newRow("unreadable") << UnreadableSetUp([](const QString &path) {
        return WriteSmallPng(path) && QFile::setPermissions(path, QFileDevice::WriteOwner);
    }) << int(Kind::Unreadable) << "Permission denied"
                                << false;
}

void TestPictureLoader::refusesWhatCannotBeRead()
{
    QFETCH(UnreadableSetUp, setUp);
    QFETCH(int, problem);
    QFETCH(QString, detail);
    QFETCH(bool, listed);

    // Root reads any file: the permission case runs again as an ordinary user.
    if (problem == int(Kind::Unreadable))
        RUN_AS_NOBODY_WHEN_ROOT();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.png"));
    QVERIFY(setUp(path));

    const LoadedPicture picture
        = LoadPicture(listed ? PictureFolder(dir.path()).File(QStringLiteral("a.png"))
                             : PictureFile::FromPath(path));
    QVERIFY(!picture.Ok());
    QVERIFY(picture.image.isNull());
    QCOMPARE(picture.problem.file, QDir::toNativeSeparators(path));
    QVERIFY2(int(picture.problem.kind) == problem, qPrintable(Describe(picture.problem)));
    QCOMPARE(picture.problem.detail, detail);
}

// A JPEG is decoded scaled by 1/2, 1/4 or 1/8 when that still gives at least the size asked
// for; other formats, and a size not smaller, decode whole.
void TestPictureLoader::decodesJpegOnlyAsLargeAsAsked_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("jpeg, nothing asked") << "jpg" << QSize() << QSize(2000, 1000);
    QTest::newRow("jpeg, a quarter exactly") << "jpg" << QSize(500, 250) << QSize(500, 250);
    QTest::newRow("jpeg, between an eighth and a quarter")
        << "jpg" << QSize(300, 100) << QSize(500, 250);
    QTest::newRow("jpeg, an eighth") << "jpg" << QSize(10, 10) << QSize(250, 125);
    QTest::newRow("jpeg, larger than the picture")
        << "jpg" << QSize(4000, 4000) << QSize(2000, 1000);
    QTest::newRow("png decodes whole") << "png" << QSize(500, 250) << QSize(2000, 1000);
}

void TestPictureLoader::decodesJpegOnlyAsLargeAsAsked()
{
    QFETCH(QString, format);
    QFETCH(QSize, asked);
    QFETCH(QSize, decoded);
    QTemporaryDir dir;
    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 0; y < 1000; ++y)
        for (int x = 1000; x < 2000; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    const QString path = dir.filePath(QStringLiteral("big.") + format);
    QVERIFY(picture.save(path));
    QSize seen;
    const LoadedPicture loaded = LoadPicture(path, [&](QSize size) {
        seen = size;
        return asked;
    });
    QVERIFY(loaded.Ok());
    QCOMPARE(loaded.image.size(), decoded);
    if (format == QLatin1String("jpg"))
        QCOMPARE(seen, QSize(2000, 1000)); // asked with the picture's own size
    // Scaled, not cut: the left half stays black, the right half white.
    const QImage &image = loaded.image;
    QVERIFY(qGray(image.pixel(image.width() / 4, image.height() / 2)) < 20);
    QVERIFY(qGray(image.pixel(image.width() * 3 / 4, image.height() / 2)) > 235);
}

// An SVG document of the size given, holding body.
QByteArray Svg(const QByteArray &size, const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        + size + ">" + body + "</svg>\n";
}

void TestPictureLoader::readsWebpAndSvg_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("black");
    QTest::addColumn<QList<QPoint>>("clear");

    const QStringList mask = { "#..t", "..##", "t..." };
    QTest::newRow("webp") << Webp(mask) << QSize(4, 3) << QList<QPoint> { { 0, 0 }, { 3, 1 } }
                          << QList<QPoint> { { 3, 0 }, { 0, 2 } };
    // The first frame shows, as a still picture does; the second would paint (1, 0) black.
    QTest::newRow("animated webp, its first frame")
        << AnimatedWebp(QSize(3, 2), { { "#..", "..#" }, { ".#.", "..." } }) << QSize(3, 2)
        << QList<QPoint> { { 0, 0 }, { 2, 1 } } << QList<QPoint> {};
    QTest::newRow("svg") << Svg("width=\"40\" height=\"20\"",
                                "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"black\"/>")
                         << QSize(40, 20) << QList<QPoint> { { 5, 5 } }
                         << QList<QPoint> { { 30, 5 } };
    QTest::newRow("svg sized by its viewBox")
        << Svg("viewBox=\"0 0 8 4\"", "<circle cx=\"2\" cy=\"2\" r=\"2\"/>") << QSize(8, 4)
        << QList<QPoint> { { 2, 2 } } << QList<QPoint> { { 6, 2 } };
    // A picture inside the document itself is drawn.
    const QByteArray inside = "data:image/png;base64,"
        + Encode(FromMask({ "##", "##" }, QImage::Format_RGB32), "png").toBase64();
    QTest::newRow("svg with a png inside")
        << Svg("width=\"4\" height=\"4\"",
               "<image x=\"0\" y=\"0\" width=\"2\" height=\"2\" xlink:href=\"" + inside + "\"/>")
        << QSize(4, 4) << QList<QPoint> { { 1, 1 } } << QList<QPoint> { { 3, 3 } };
}

// WebP through Qt's plugin, SVG drawn by Qt SVG: both load as the other formats do.
void TestPictureLoader::readsWebpAndSvg()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, black);
    QFETCH(QList<QPoint>, clear);

    const LoadedPicture picture = LoadPicture(write(QStringLiteral("picture"), bytes));
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
    QCOMPARE(picture.image.size(), size);
    for (const QPoint dot : black)
        QCOMPARE(DescribeDot(picture.image.pixel(dot)), DescribeDot(qRgb(0, 0, 0)));
    for (const QPoint dot : clear)
        QCOMPARE(qAlpha(picture.image.pixel(dot)), 0);
}

void TestPictureLoader::refusesCostlyWebpAndSvg_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");

    QTest::newRow("webp claiming 16384 x 16384")
        << WebpClaiming(16384, 16384) << int(Kind::TooLarge);
    QTest::newRow("svg of 100000 x 100000")
        << Svg("width=\"100000\" height=\"100000\"", "<rect width=\"10\" height=\"10\"/>")
        << int(Kind::TooLarge);
    QTest::newRow("svg of 200,000 elements")
        << Svg("width=\"10\" height=\"10\"", QByteArray("<g/>").repeated(200'000))
        << int(Kind::TooMuchWork);
    // Ten <use>s of the group before, six times over: a million rectangles from 67 elements.
    QByteArray groups = "<g id=\"g0\"><rect width=\"1\" height=\"1\"/></g>";
    for (int level = 1; level <= 6; ++level)
        groups += "<g id=\"g" + QByteArray::number(level) + "\">"
            + ("<use xlink:href=\"#g" + QByteArray::number(level - 1) + "\"/>").repeated(10)
            + "</g>";
    QTest::newRow("svg drawing a million elements through <use>")
        << Svg("width=\"10\" height=\"10\"", groups) << int(Kind::TooMuchWork);
    QTest::newRow("svg cut short")
        << Svg("width=\"10\" height=\"10\"", "<rect width=\"10\" height=\"10\"/>").chopped(8)
        << int(Kind::Damaged);
}

void TestPictureLoader::refusesCostlyWebpAndSvg()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);

    const LoadedPicture picture = LoadPicture(write(QStringLiteral("costly"), bytes));
    QVERIFY2(int(picture.problem.kind) == kind, qPrintable(Describe(picture.problem)));
}

void TestPictureLoader::drawsSvgWithNothingFromOutside_data()
{
    QTest::addColumn<QString>("href");

    const QString outside = write(QStringLiteral("outside.png"),
                                  Encode(FromMask({ "##", "##" }, QImage::Format_RGB32), "png"));
    QTest::newRow("a png beside it, by path") << outside;
    QTest::newRow("a png beside it, by file address") << QStringLiteral("file://") + outside;
    // Drawn by Qt SVG again, the inner document would read the file it names.
    const QByteArray inner
        = Svg("width=\"4\" height=\"4\"",
              "<image width=\"4\" height=\"4\" xlink:href=\"" + outside.toUtf8() + "\"/>");
    QTest::newRow("an svg inside that names the png")
        << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(inner.toBase64());
    // Read, it would wait for a writer for ever.
    const QString fifo = m_dir.filePath(QStringLiteral("outside.fifo"));
    QVERIFY(QFile::exists(fifo) || ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("a fifo") << fifo;
}

// A picture file is the picture: an SVG that names other files (outside pictures, a FIFO that
// would hang the load) is drawn without them.
void TestPictureLoader::drawsSvgWithNothingFromOutside()
{
    QFETCH(QString, href);

    const QByteArray svg = Svg("width=\"4\" height=\"4\"",
                               "<image x=\"0\" y=\"0\" width=\"4\" height=\"4\" xlink:href=\""
                                   + href.toHtmlEscaped().toUtf8() + "\"/>");
    const QString path = write(QStringLiteral("names-outside.svg"), svg);
    auto load = std::async(std::launch::async, [path] { return LoadPicture(path); });
    if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // A writer that comes and goes ends the reader's wait, so the test can end.
        const int end
            = ::open(QFile::encodeName(m_dir.filePath(QStringLiteral("outside.fifo"))).constData(),
                     O_WRONLY | O_NONBLOCK);
        if (end >= 0)
            ::close(end);
        QFAIL("the load read a file the SVG names and did not end within 20 s");
    }
    const LoadedPicture picture = load.get();
    QVERIFY2(picture.Ok(), qPrintable(Describe(picture.problem)));
    QCOMPARE(picture.image.size(), QSize(4, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            QVERIFY2(qAlpha(picture.image.pixel(x, y)) == 0,
                     qPrintable(QStringLiteral("dot (%1, %2) drawn").arg(x).arg(y)));
    }
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
