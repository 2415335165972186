// A picture file followed as a script or an editor rewrites it.
#include "fixtures.h"
#include "pictures/inotifyevents.h"
#include "pictures/picturewatch.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <sys/inotify.h>
#include <sys/stat.h>

using namespace Fixture;

namespace {

// Writes bytes over the file in place, as a program that opens and truncates it does.
bool WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's number on its file system: tells a file renamed into place from the one before.
quint64 FileNumber(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint64(status.st_ino) : 0;
}

PictureWatch::Settle HowSettled(const QList<QVariant> &offer)
{
    return offer.first().value<PictureWatch::Settle>();
}

} // namespace

class TestPictureWatch : public QObject
{
    Q_OBJECT
private slots:
    void watchFollowsTheFile_data();
    void watchFollowsTheFile();
    void watchWaitsForAWriterInPieces();
    void watchWaitsForAWriterThatKeepsItOpen();
    void watchOffersABurstOnce();
    void watchTellsOfABrokenFileOnce();
    void watchFollowsThroughItsFolder_data();
    void watchFollowsThroughItsFolder();
};

void TestPictureWatch::watchFollowsTheFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("written in place") << "in place";
    QTest::newRow("replaced by a rename") << "rename";
    QTest::newRow("removed, then made again") << "remove";
}

void TestPictureWatch::watchFollowsTheFile()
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
        // Closed after writing or renamed into place: taken at once, not after a quiet wait.
        QCOMPARE(HowSettled(settled.last()), PictureWatch::Settle::Whole);
        watch.Loaded();
    }
    QTest::qWait(2 * PictureWatch::kQuietMs); // nothing to wait for: no third offer
    QCOMPARE(settled.count(), 2);
}

// A writer that stops half way for less than the quiet time is not taken at its half; its
// close says the file is whole, and it is taken then.
void TestPictureWatch::watchWaitsForAWriterInPieces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy settled(&watch, &PictureWatch::Settled);
    QByteArray offered;
    connect(&watch, &PictureWatch::Settled, &watch, [&] { offered = ReadAll(path); });

    const QByteArray next = Encode(FromMask({ ".#", "#." }), "PNG");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    for (qsizetype at = 0; at < next.size(); at += 16) {
        QVERIFY(file.write(next.mid(at, 16)) > 0);
        QTest::qWait(PictureWatch::kQuietMs / 4); // the writer's pause, shorter than the quiet
        QCOMPARE(settled.count(), 0);
    }
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 5000);
    QCOMPARE(HowSettled(settled.first()), PictureWatch::Settle::Whole);
    QCOMPARE(offered, next);
}

// A writer that keeps the file open says nothing of its end: the file is taken once quiet.
// Its close afterwards, with nothing more written, offers nothing new; more written and then
// closed is taken at the close.
void TestPictureWatch::watchWaitsForAWriterThatKeepsItOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy settled(&watch, &PictureWatch::Settled);
    QList<quint64> offeredFiles; // the file's number at each offer
    connect(&watch, &PictureWatch::Settled, &watch, [&] { offeredFiles << FileNumber(path); });

    const QByteArray first = Encode(FromMask({ ".#" }), "PNG");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    QElapsedTimer written;
    written.start();
    QVERIFY(file.write(first) == first.size());
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 1, 5000);
    QCOMPARE(HowSettled(settled.first()), PictureWatch::Settle::Quiet);
    QVERIFY(written.elapsed() >= PictureWatch::kQuietMs);
    watch.Loaded();

    // Closed with nothing more written, then another file renamed over it: only the rename
    // is offered. The close is read on its own first (the watch's own reading is told in the
    // same turn of the event loop as this one), and comes first in the kernel's order, so once
    // the new file has been offered the close has been judged too.
    InotifyEvents closes;
    QVERIFY(closes.Add(QFile::encodeName(path), IN_CLOSE_WRITE) >= 0);
    bool closed = false;
    connect(&closes, &InotifyEvents::Arrived, &closes, [&] { closed = true; });
    file.close();
    QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
    const QString beside = dir.filePath(QStringLiteral(".status.png.new"));
    QVERIFY(WriteInPlace(beside, Encode(FromMask({ "##" }), "PNG")));
    const quint64 renamed = FileNumber(beside);
    QVERIFY(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData())
            == 0);
    QTRY_VERIFY_WITH_TIMEOUT(offeredFiles.contains(renamed), 5000);
    QCOMPARE(settled.count(), 2);
    QCOMPARE(HowSettled(settled.last()), PictureWatch::Settle::Whole);
    watch.Loaded();

    // Held open again, written, then closed with more written: taken at the close.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    QVERIFY(file.write(first) == first.size());
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 3, 5000);
    QCOMPARE(HowSettled(settled.last()), PictureWatch::Settle::Quiet);
    watch.Loaded();
    const QByteArray second = Encode(FromMask({ "#", "." }), "PNG");
    QVERIFY(file.resize(0) && file.seek(0) && file.write(second) == second.size());
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 4, 5000);
    QCOMPARE(HowSettled(settled.last()), PictureWatch::Settle::Whole);
}

// Many files renamed over it in a row, all told by the kernel before the watch reads: offered
// once, whole, as the last one.
void TestPictureWatch::watchOffersABurstOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.png"));
    QVERIFY(WriteInPlace(path, Encode(FromMask({ "#." }), "PNG")));
    PictureWatch watch(path);
    QSignalSpy settled(&watch, &PictureWatch::Settled);
    QByteArray offered;
    connect(&watch, &PictureWatch::Settled, &watch, [&] { offered = ReadAll(path); });

    const QString beside = dir.filePath(QStringLiteral(".status.png.new"));
    QByteArray last;
    for (int change = 0; change < 20; ++change) {
        last = Encode(FromMask({ QString(change + 1, u'#') }), "PNG");
        QVERIFY(WriteInPlace(beside, last));
        QVERIFY(
            std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(path).constData())
            == 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(offered, last, 5000);
    QCOMPARE(settled.count(), 1);
    QCOMPARE(HowSettled(settled.first()), PictureWatch::Settle::Whole);
}

// A file that stays unloadable is offered again and again, then said once; the next change
// starts afresh.
void TestPictureWatch::watchTellsOfABrokenFileOnce()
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

void TestPictureWatch::watchFollowsThroughItsFolder_data()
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
void TestPictureWatch::watchFollowsThroughItsFolder()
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

QTEST_GUILESS_MAIN(TestPictureWatch)
#include "tst_picturewatch.moc"
