// A picture's frames one at a time, and a picture file followed as it is rewritten.
#include "fixtures.h"
#include "pictures/pictureframes.h"
#include "pictures/picturewatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace Fixture;

namespace {

// Black where the mask says #, as the GIF fixtures read a mask.
QImage FromMask(const QStringList &mask)
{
    QImage image(int(mask.first().size()), int(mask.size()), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y,
                           mask[y][x] == QLatin1Char('#') ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

bool SameDots(const QImage &a, const QImage &b)
{
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// Writes bytes over the file in place, as a program that opens and truncates it does.
bool WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

using Masks = QList<QStringList>;

} // namespace

class TestPictureFrames : public QObject
{
    Q_OBJECT
private slots:
    void framesOneAtATime_data();
    void framesOneAtATime();
    void refusedPictureHasNoFrames();
    void watchFollowsTheFile_data();
    void watchFollowsTheFile();
    void watchWaitsForAWriterInPieces();
    void watchTellsOfABrokenFileOnce();
    void watchFollowsThroughItsFolder_data();
    void watchFollowsThroughItsFolder();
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

void TestPictureFrames::watchFollowsTheFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("written in place") << "in place";
    QTest::newRow("replaced by a rename") << "rename";
    QTest::newRow("removed, then made again") << "remove";
}

void TestPictureFrames::watchFollowsTheFile()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy settled(&watch, &PictureWatch::Settled);
    // Another file of the folder is not the picture.
    QVERIFY(WriteInPlace(dir.filePath(QStringLiteral("other.png")), "x"));
    QTest::qWait(2 * PictureWatch::kQuietMs); // nothing to wait for: it would settle by now
    QCOMPARE(settled.count(), 0);

    // Twice: a watch that lost the file after the first change must find it again.
    for (int round = 1; round <= 2; ++round) {
        const QByteArray next = Encode(FromMask({ round == 1 ? ".#" : "##" }), "PNG");
        if (how == QLatin1String("in place")) {
            QVERIFY(WriteInPlace(path, next));
        } else if (how == QLatin1String("rename")) {
            const QString temporary = dir.filePath(QStringLiteral(".status.png.new"));
            QVERIFY(WriteInPlace(temporary, next));
            QVERIFY(std::rename(QFile::encodeName(temporary).constData(),
                                QFile::encodeName(path).constData())
                    == 0);
        } else {
            // Seen gone before it is made again: two changes, not one. The watch's own
            // watcher is told in the same turn of the event loop as this one.
            QFileSystemWatcher folder({ dir.path() });
            QSignalSpy removed(&folder, &QFileSystemWatcher::directoryChanged);
            QVERIFY(QFile::remove(path));
            QVERIFY(removed.wait(5000));
            QVERIFY(WriteInPlace(path, next));
        }
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), round, 5000);
        watch.Loaded();
    }
    QTest::qWait(2 * PictureWatch::kQuietMs); // nothing to wait for: no third offer
    QCOMPARE(settled.count(), 2);
}

// A writer that stops half way for less than the quiet time is not taken at its half.
void TestPictureFrames::watchWaitsForAWriterInPieces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy settled(&watch, &PictureWatch::Settled);

    const QByteArray next = Encode(FromMask({ ".#", "#." }), "PNG");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    QElapsedTimer lastWrite;
    for (qsizetype at = 0; at < next.size(); at += 16) {
        QVERIFY(file.write(next.mid(at, 16)) > 0);
        lastWrite.start();
        QTest::qWait(PictureWatch::kQuietMs / 4); // the writer's pause, shorter than the quiet
        QCOMPARE(settled.count(), 0);
    }
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 5000);
    QVERIFY(lastWrite.elapsed() >= PictureWatch::kQuietMs);
}

// A file that stays unloadable is offered again and again, then said once; the next change
// starts afresh.
void TestPictureFrames::watchTellsOfABrokenFileOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy broken(&watch, &PictureWatch::Broken);
    int offered = 0;
    connect(&watch, &PictureWatch::Settled, &watch, [&] {
        ++offered;
        watch.Unloadable();
    });
    QElapsedTimer since;
    since.start();
    QVERIFY(WriteInPlace(path, "not a picture"));
    QTRY_COMPARE_WITH_TIMEOUT(broken.count(), 1, 10000);
    QVERIFY(since.elapsed() >= PictureWatch::kBrokenMs);
    QVERIFY2(offered > 2, qPrintable(QString::number(offered)));
    QTest::qWait(PictureWatch::kBrokenMs / 2); // nothing to wait for: said once, not again
    QCOMPARE(broken.count(), 1);

    QVERIFY(WriteInPlace(path, "still not a picture"));
    QTRY_COMPARE_WITH_TIMEOUT(broken.count(), 2, 10000);
}

// How the picture's folder goes away before it is made again.
using FolderAway = bool (*)(QDir top);
Q_DECLARE_METATYPE(FolderAway)

void TestPictureFrames::watchFollowsThroughItsFolder_data()
{
    QTest::addColumn<bool>("thereAtFirst"); // top/w/status.png, when the watch starts
    QTest::addColumn<FolderAway>("away");
    const FolderAway removed
        = [](QDir top) { return QDir(top.filePath(QStringLiteral("w"))).removeRecursively(); };
    QTest::newRow("folder removed and made again") << true << removed;
    QTest::newRow("folder renamed away, another made in its place")
        << true << FolderAway([](QDir top) {
               QDir(top.filePath(QStringLiteral("away"))).removeRecursively();
               return top.rename(QStringLiteral("w"), QStringLiteral("away"));
           });
    QTest::newRow("folder and file not there yet") << false << removed;
}

// The file is followed through its folder's removal and making again (twice: the watch must
// find its way down again each time), and a file in a folder not there yet is waited for;
// after each, a write in place is seen too.
void TestPictureFrames::watchFollowsThroughItsFolder()
{
    QFETCH(bool, thereAtFirst);
    QFETCH(FolderAway, away);
    QTemporaryDir dir;
    const QDir top(dir.path());
    const QString path = top.filePath(QStringLiteral("w/status.png"));
    if (thereAtFirst)
        QVERIFY(top.mkdir("w") && WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy settled(&watch, &PictureWatch::Settled);
    int offers = 0;
    for (int round = 1; round <= 2; ++round) {
        if (QFileInfo::exists(top.filePath(QStringLiteral("w")))) {
            // Seen gone before it is made again, as a script's separate commands are: the
            // watch's own watcher is told in the same turn of the event loop as this one.
            QFileSystemWatcher folder({ top.path() });
            QSignalSpy changed(&folder, &QFileSystemWatcher::directoryChanged);
            QVERIFY(away(top));
            QVERIFY(changed.wait(5000));
        }
        QVERIFY(top.mkdir("w"));
        QVERIFY(WriteInPlace(path, Encode(FromMask({ round == 1 ? ".#" : "##" }), "PNG")));
        ++offers;
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), offers, 5000);
        watch.Loaded();
        QVERIFY(WriteInPlace(path, Encode(FromMask({ "#", "#" }), "PNG")));
        ++offers;
        QTRY_COMPARE_WITH_TIMEOUT(settled.count(), offers, 5000);
        watch.Loaded();
    }
    QVERIFY(!watch.Polling());
}

QTEST_GUILESS_MAIN(TestPictureFrames)
#include "tst_pictureframes.moc"
