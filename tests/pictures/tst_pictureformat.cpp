// Which format a picture is taken for, and what that costs in image plugins loaded. Its own
// program: a plugin once loaded stays, so the first pictures read here must be the BMP and PNG.
#include "fixtures.h"
#include "pictures/pictureformat.h"
#include "pictures/pictureloader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtTest>

using namespace Fixture;

namespace {

const QStringList kMask { "#.", ".#" };

// The image plugins this process has loaded, by file name.
QStringList LoadedPlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no /proc/self/maps)") };
    QStringList names;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf("/imageformats/");
        if (at >= 0) {
            const QString name = QString::fromUtf8(line.mid(at + 14));
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QByteArray FormatOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return PictureFormat(&buffer);
}

QByteArray QtFormatOf(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

} // namespace

class TestPictureFormat : public QObject
{
    Q_OBJECT

private slots:
    // Run first, while no plugin is loaded; the fixtures are made byte by byte, as Qt writing
    // a picture would load every plugin.
    void bmpAndPngLoadNoPluginAndGifOnlyTheReadersAskedBeforeIt()
    {
        QVERIFY2(LoadedPlugins().isEmpty(), qPrintable(LoadedPlugins().join(u' ')));
        for (const QByteArray &data : { Bmp1Bit(kMask), BlackPng(2, 2, false) }) {
            const LoadedPicture picture = LoadPictureData(data, QStringLiteral("dots"));
            QVERIFY(picture.problem.IsNone());
            QCOMPARE(picture.image.size(), QSize(2, 2));
        }
        QCOMPARE(LoadedPlugins(), QStringList());

        QVERIFY(LoadPictureData(
                    Gif(2, 2, { qRgb(0, 0, 0), qRgb(255, 255, 255) }, { GifFromMask(kMask) }),
                    QStringLiteral("dots"))
                    .problem.IsNone());
        // JPEG's reader is asked before GIF's; no other plugin is loaded.
        QStringList loaded = LoadedPlugins();
        loaded.sort();
        QCOMPARE(loaded,
                 (QStringList { QStringLiteral("libqgif.so"), QStringLiteral("libqjpeg.so") }));
    }

    // The same name Qt gives, for the formats taken and for others.
    void namesAsQtDoes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("expected");
        const QImage dots = FromMask(kMask, QImage::Format_RGB32);
        QTest::newRow("bmp") << Bmp1Bit(kMask) << QByteArray("bmp");
        QTest::newRow("png") << Encode(dots, "PNG") << QByteArray("png");
        QTest::newRow("jpeg") << Encode(dots, "JPEG") << QByteArray("jpeg");
        QTest::newRow("gif") << Gif(2, 2, { qRgb(0, 0, 0), qRgb(255, 255, 255) },
                                    { GifFromMask(kMask) })
                             << QByteArray("gif");
        QTest::newRow("webp") << Webp(kMask) << QByteArray("webp");
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" "
                                           "height=\"2\"/>")
                             << QByteArray("svg");
        QTest::newRow("tiff") << Encode(dots, "TIFF") << QByteArray("tiff");
        QTest::newRow("ico") << Encode(dots, "ICO") << QByteArray("ico");
        QTest::newRow("text") << QByteArray("no picture at all\n") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void namesAsQtDoes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, expected);
        QCOMPARE(FormatOf(data), expected);
        QCOMPARE(FormatOf(data), QtFormatOf(data));
    }
};

QTEST_GUILESS_MAIN(TestPictureFormat)
#include "tst_pictureformat.moc"
