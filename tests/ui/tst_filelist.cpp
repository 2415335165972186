/*
 * Runs FileList against temporary folders on the real file system. One test clicks rows that show
 * the same text and checks that the signal still carries each file's exact bytes. The other takes
 * away and gives back the folder's permissions, counting how often the list reports the problem.
 * Both set the pattern and the path before they look at the rows.
 */
#include "asnobody.h"
#include "pictures/picturefolder.h"
#include "ui/filelist.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

bool Touch(const QByteArray &path)
{
    // The C library takes the bytes as they are; a trip through QString would lose a byte that
    // does not decode.
    FILE *file = std::fopen(path.constData(), "wb");
    return file && std::fclose(file) == 0;
}

// Removes files named by raw bytes, which QTemporaryDir cannot name to remove.
struct RawNames
{
    QList<QByteArray> paths;
    // Must run before the QTemporaryDir goes, so declare it after that one. A failed QVERIFY
    // returns early and still comes through here.
    ~RawNames()
    {
        for (const QByteArray &path : paths)
            std::remove(path.constData());
    }
};

} // namespace

class TestFileList : public QObject
{
    Q_OBJECT

private slots:
    void choosesTheFileBehindAName();
    void saysOnceWhatCannotBeListed();
};

void TestFileList::choosesTheFileBehindAName()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // Two names that show alike: a Latin-1 "é" and a byte never found in UTF-8.
    const RawNames raw { { folder + "/caf\xe9.bmp", folder + "/caf\xff.bmp" } };
    for (const QByteArray &path : raw.paths)
        QVERIFY(Touch(path));
    QVERIFY(Touch(folder + "/photo.jpeg"));

    FileList list;
    list.SetPattern(QString::fromLatin1(PictureFolder::kPattern));
    list.SetPath(dir.path());
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.item(2)->text(), QStringLiteral("photo.jpeg"));

    QSignalSpy chosen(&list, &FileList::PictureChosen);
    QList<QByteArray> opened;
    for (int row = 0; row < 2; ++row) {
        QListWidgetItem *item = list.item(row);
        QCOMPARE(item->text(), QStringLiteral("caf\uFFFD.bmp"));
        emit list.itemClicked(item);
        QCOMPARE(chosen.size(), row + 1);
        opened << chosen.last().first().value<PictureFile>().nativePath;
    }
    // Rows 0 and 1 look the same, so the test does not fix which file comes first; sorted, 0xe9
    // precedes 0xff.
    std::sort(opened.begin(), opened.end());
    QCOMPARE(opened, QList<QByteArray>({ folder + "/caf\xe9.bmp", folder + "/caf\xff.bmp" }));
}

void TestFileList::saysOnceWhatCannotBeListed()
{
    RUN_AS_NOBODY_WHEN_ROOT(); // root enters any folder
    QTemporaryDir dir;
    QVERIFY(Touch(QFile::encodeName(dir.filePath("a.png"))));
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    // Without the execute bit the names can still be read, but no file behind them can be opened.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    FileList list;
    QSignalSpy said(&list, &FileList::ListProblem);
    list.SetPattern(QString::fromLatin1(PictureFolder::kPattern));
    list.SetPath(dir.path());
    list.Refresh();
    list.Refresh();
    QCOMPARE(said.size(), 1);
    const FolderProblem problem = said.first().first().value<FolderProblem>();
    QCOMPARE(problem.kind, FolderProblem::Kind::NamesUnopenable);
    QCOMPARE(problem.folder, QDir::toNativeSeparators(dir.path()));
    QCOMPARE(list.count(), 0);

    // Mended, and broken again: said again.
    QVERIFY(QFile::setPermissions(dir.path(), all));
    list.Refresh();
    QCOMPARE(list.count(), 1);
    QVERIFY(list.Problem().IsNone());
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    list.Refresh();
    QCOMPARE(said.size(), 2);
    // QTemporaryDir needs the execute bit back to delete a.png.
    QVERIFY(QFile::setPermissions(dir.path(), all));
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
