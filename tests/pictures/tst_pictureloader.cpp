#include "engine/colour.h"
#include "fixtures.h"
#include "pictures/picturefolder.h"
#include "pictures/pictureloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace Fixture;

namespace {

// A dot as the send engine reads it from the panel.
Colour DotAt(const QImage &image, int x, int y)
{
    const QRgb dot = image.pixel(x, y);
    return Rgb(qRed(dot), qGreen(dot), qBlue(dot));
}

// What a mask's dot looks like on the panel.
Colour Displayed(QChar dot)
{
    switch (dot.toLatin1()) {
    case '#':
    case 'd':
        return kBlack;
    case 'r':
        return Rgb(255, 0, 0);
    case 'n':
        return Rgb(1, 1, 1);
    case 't':
        return kPanelBackground;
    case 'h':
        return Rgb(32, 32, 32); // black at half strength over (64, 64, 64)
    default:
        return Rgb(255, 255, 255);
    }
}

QString DescribeColour(Colour c)
{
    return QStringLiteral("(%1, %2, %3)").arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c));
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

} // namespace

class TestPictureLoader : public QObject
{
    Q_OBJECT

private slots:
    void loadsPicturesAsDisplayed_data();
    void loadsPicturesAsDisplayed();
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void refusesWhatCannotBeRead_data();
    void refusesWhatCannotBeRead();

private:
    QString write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

QString TestPictureLoader::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void TestPictureLoader::loadsPicturesAsDisplayed_data()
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
    // 1 black and the end of the picture. Skipped dots show the background, not palette colour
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

    QTest::newRow("png named .bmp") << opaque("png") << "png.bmp" << kOpaqueMask << 0;
    QTest::newRow("bmp named .GIF") << opaque("bmp") << "bmp.GIF" << kOpaqueMask << 0;
    QTest::newRow("png larger than the panel, unscaled")
        << Encode(FromMask(LargeMask(), QImage::Format_RGB32), "png") << "large.png" << LargeMask()
        << 0;
}

void TestPictureLoader::loadsPicturesAsDisplayed()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QStringList, mask);
    QFETCH(int, tolerance);

    const LoadedPicture picture = LoadPicture(write(fileName, bytes));
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.image.format(), QImage::Format_RGB32);
    QCOMPARE(picture.image.size(), QSize(int(mask.first().size()), int(mask.size())));

    for (int y = 0; y < mask.size(); ++y) {
        for (int x = 0; x < mask[y].size(); ++x) {
            const QChar dot = mask[y][x];
            const Colour read = DotAt(picture.image, x, y);
            const Colour expected = Displayed(dot);
            const QString where = QStringLiteral("dot (%1, %2) '%3' reads %4, expected %5")
                                      .arg(x)
                                      .arg(y)
                                      .arg(dot)
                                      .arg(DescribeColour(read), DescribeColour(expected));
            // Black exactly where the picture shows black: this is what the send turns into
            // the black bit.
            QVERIFY2((read == kBlack) == (expected == kBlack), qPrintable(where));
            const int slack = tolerance + (dot == u'h' ? 1 : 0); // blending rounds either way
            QVERIFY2(std::abs(RedOf(read) - RedOf(expected)) <= slack
                         && std::abs(GreenOf(read) - GreenOf(expected)) <= slack
                         && std::abs(BlueOf(read) - BlueOf(expected)) <= slack,
                     qPrintable(where));
        }
    }
}

void TestPictureLoader::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");

    const QByteArray png = Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "png");
    const QByteArray bmp24 = Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "bmp");
    const QStringList monoMask = { "#.#..##..#", "..........", "##########", ".#.#.#.#.#" };
    const QList<QRgb> palette = { qRgb(255, 255, 255), qRgb(0, 0, 0) };
    const QByteArray jpeg
        = Encode(FromMask(QStringList(8, QStringLiteral("####....")), QImage::Format_Grayscale8),
                 "jpeg", 100);
    const QByteArray gif = Gif(4, 3, kGifPalette, { GifFromMask({ "#.r#", "#.r#", "#.r#" }) });
    const QString tooLarge = QStringLiteral("60000 x 60000 dots, larger than");

    QTest::newRow("empty") << QByteArray() << "empty.png"
                           << "the file is empty";
    QTest::newRow("not a picture") << QByteArray("holiday notes\n") << "notes.jpg"
                                   << "holds no picture";
    QTest::newRow("ppm picture") << Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "ppm")
                                 << "a.png"
                                 << "a picture in PPM format, and only BMP, GIF, JPEG and PNG";
    QTest::newRow("xbm picture") << Encode(FromMask(kOpaqueMask, QImage::Format_Mono), "xbm")
                                 << "a.bmp"
                                 << "in XBM format";

    QTest::newRow("png cut short") << png.chopped(png.size() / 3) << "cut.png"
                                   << "PNG data is cut short";
    QByteArray damagedPng = png;
    const qsizetype idat = damagedPng.indexOf("IDAT");
    damagedPng[idat + 6] = char(damagedPng[idat + 6] ^ 0x55);
    QTest::newRow("png with a damaged chunk") << damagedPng << "damaged.png"
                                              << "damaged";

    QTest::newRow("bmp 1-bit cut short") << Bmp1Bit(monoMask).chopped(4) << "mono.bmp"
                                         << "its pixel data is cut short";
    QTest::newRow("bmp 24-bit cut short") << bmp24.chopped(3) << "a.bmp"
                                          << "its pixel data is cut short";
    QTest::newRow("bmp 8-bit run-length cut short")
        << BmpRle(6, 3, 1, palette, QByteArray("\x03\x01\x00\x00\x06\x00", 6)) << "rle8.bmp"
        << "run-length pixel data is cut short";
    QTest::newRow("bmp 8-bit run-length run past the row's end")
        << BmpRle(6, 3, 1, palette, QByteArray("\x07\x01\x00\x01", 4)) << "rle8.bmp"
        << "paints outside the picture";
    QTest::newRow("bmp 8-bit run-length jump above the picture")
        << BmpRle(6, 3, 1, palette, QByteArray("\x00\x02\x00\x05\x00\x01", 6)) << "rle8.bmp"
        << "paints outside the picture";
    QTest::newRow("bmp 4-bit run-length cut inside its dots")
        << BmpRle(5, 2, 2, palette, QByteArray("\x00\x05\x11\x00", 4)) << "rle4.bmp"
        << "run-length pixel data is cut short";

    QTest::newRow("bmp of a compression not read")
        << BmpRle(5, 2, 4, palette, QByteArray(8, '\0')) << "rare.bmp"
        << "rare kind that cannot be loaded";

    QTest::newRow("jpeg cut short") << jpeg.chopped(10) << "cut.jpg"
                                    << "JPEG data is cut short";
    QTest::newRow("gif first frame cut short") << gif.chopped(4) << "cut.gif"
                                               << "GIF data is cut short";

    QTest::newRow("bmp header 60000 x 60000")
        << BmpHeaderOnly(60000, 60000, 24) << "huge.bmp" << tooLarge;
    QTest::newRow("png header 60000 x 60000")
        << PngHeaderOnly(60000, 60000) << "huge.png" << tooLarge;
    QTest::newRow("gif screen 60000 x 60000")
        << Gif(60000, 60000, kGifPalette, {}) << "huge.gif" << tooLarge;
}

void TestPictureLoader::refusesBrokenFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, reason);

    const QString path = write(fileName, bytes);
    const LoadedPicture picture = LoadPicture(path);
    QVERIFY(!picture.ok());
    QVERIFY(picture.image.isNull());
    QVERIFY2(picture.error.contains(QDir::toNativeSeparators(path)), qPrintable(picture.error));
    QVERIFY2(picture.error.contains(reason), qPrintable(picture.error));
}

void TestPictureLoader::refusesWhatCannotBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    const QString gone = QStringLiteral("no longer there");
    const QString special = QStringLiteral("a folder or a special file");
    QTest::newRow("gone since the list was read") << "gone" << gone;
    QTest::newRow("link to nowhere") << "dangling" << gone;
    QTest::newRow("folder") << "folder" << special;
    QTest::newRow("fifo, without waiting for a writer") << "fifo" << special;
    QTest::newRow("link to a fifo") << "fifolink" << special;
    QTest::newRow("device") << "device" << special;
    QTest::newRow("unreadable") << "unreadable"
                                << "cannot be read (Permission denied)";
}

void TestPictureLoader::refusesWhatCannotBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QByteArray png = Encode(FromMask(kOpaqueMask, QImage::Format_RGB32), "png");
    const QString path = dir.filePath(QStringLiteral("a.png"));
    const QByteArray native = QFile::encodeName(path);
    const auto writePng = [&] {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png);
    };

    if (kind == u"gone") {
        writePng();
        PictureFolder folder(dir.path());
        QCOMPARE(folder.List(), QStringList { "a.png" });
        QVERIFY(QFile::remove(path));
    } else if (kind == u"dangling") {
        QVERIFY(::symlink("missing.png", native.constData()) == 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("a.png")));
    } else if (kind == u"fifo") {
        QVERIFY(::mkfifo(native.constData(), 0644) == 0);
    } else if (kind == u"fifolink") {
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0644) == 0);
        QVERIFY(::symlink("pipe", native.constData()) == 0);
    } else if (kind == u"device") {
        QVERIFY(::symlink("/dev/zero", native.constData()) == 0);
    } else if (kind == u"unreadable") {
        if (::geteuid() == 0)
            QSKIP("root reads any file, whatever its permissions");
        writePng();
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }

    const LoadedPicture picture = LoadPicture(path);
    QVERIFY(!picture.ok());
    QVERIFY(picture.image.isNull());
    QVERIFY2(picture.error.contains(QDir::toNativeSeparators(path)), qPrintable(picture.error));
    QVERIFY2(picture.error.contains(reason), qPrintable(picture.error));
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
