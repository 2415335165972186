#include "pictures/picturefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The notice written out code point by code point, so that no look-alike character (an
// ASCII colon for the full-width one, a space between the pieces) can pass.
const QString kCreatedNotice = QString::fromUtf16(u"\u56fe\u7247\u6587\u4ef6\u5939\u4e3a\uff1a"
                                                  u"\u6240\u5728\u7684\u76d8\u7b26:/PICDATA"
                                                  u"\u521b\u5efa\u6210\u529f!");

void Touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

class TestPictureFolder : public QObject
{
    Q_OBJECT

private slots:
    void defaultPathIsInHome();
    void createsMissingFolderAndSaysSoOnce();
    void reportsFolderItCannotCreate_data();
    void reportsFolderItCannotCreate();
    void listsRegularPictureFilesSorted();
    void listsByPattern_data();
    void listsByPattern();
    void showsAddedFileOnNextList();
    void listsNothingForMissingFolder();
};

void TestPictureFolder::defaultPathIsInHome()
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", Native(home.path()));
    const QString path = PictureFolder::DefaultPath();
    qputenv("HOME", saved);
    QCOMPARE(path, QDir(home.path()).filePath("PICDATA"));
}

void TestPictureFolder::createsMissingFolderAndSaysSoOnce()
{
    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath("PICDATA");

    PictureFolder first(path);
    QCOMPARE(first.EnsurePictureFolder(), PictureFolder::Ensured::Created);
    QCOMPARE(first.message(), kCreatedNotice);
    QVERIFY(QFileInfo(path).isDir());

    QCOMPARE(first.EnsurePictureFolder(), PictureFolder::Ensured::Existed);
    QVERIFY(first.message().isEmpty());
    PictureFolder nextStart(path);
    QCOMPARE(nextStart.EnsurePictureFolder(), PictureFolder::Ensured::Existed);
    QVERIFY(nextStart.message().isEmpty());
}

void TestPictureFolder::reportsFolderItCannotCreate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a file in its place") << "file"
                                         << "a file of that name is in its place";
    QTest::newRow("a link to nowhere in its place") << "dangling"
                                                    << "leads nowhere";
    QTest::newRow("its parent folder missing") << "noparent"
                                               << "No such file or directory";
    QTest::newRow("read-only parent folder") << "readonly"
                                             << "Permission denied";
}

void TestPictureFolder::reportsFolderItCannotCreate()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    QTemporaryDir home;
    QString path = QDir(home.path()).filePath("PICDATA");
    if (kind == u"file") {
        Touch(path);
    } else if (kind == u"dangling") {
        QVERIFY(::symlink("elsewhere", Native(path).constData()) == 0);
    } else if (kind == u"noparent") {
        path = QDir(home.path()).filePath("gone/PICDATA");
    } else if (kind == u"readonly") {
        if (::geteuid() == 0)
            QSKIP("root writes into any folder, whatever its permissions");
        QVERIFY(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    PictureFolder folder(path);
    QCOMPARE(folder.EnsurePictureFolder(), PictureFolder::Ensured::Failed);
    QVERIFY2(folder.message().contains(QDir::toNativeSeparators(path)),
             qPrintable(folder.message()));
    QVERIFY2(folder.message().contains(reason), qPrintable(folder.message()));
    QVERIFY(!QFileInfo(path).isDir());
    QVERIFY(folder.List().isEmpty());

    QFile::setPermissions(home.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestPictureFolder::listsRegularPictureFilesSorted()
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return Native(dir.filePath(name)); };
    for (const char *name : { "b.png", "A.BMP", "c.Gif", "photo.png", "Zeta.JPG", "alpha.gif",
                              "notes.txt", "scan.jpeg", "png", ".hidden.png" })
        Touch(dir.filePath(name));
    QVERIFY(QDir(dir.path()).mkdir("folder.png"));
    QVERIFY(::mkfifo(at("pipe.png"), 0644) == 0);
    QVERIFY(::symlink("b.png", at("link.png")) == 0);
    QVERIFY(::symlink("missing.png", at("dangling.png")) == 0);
    QVERIFY(::symlink("folder.png", at("folderlink.bmp")) == 0);
    QVERIFY(::symlink("pipe.png", at("pipelink.gif")) == 0);
    QVERIFY(::symlink("/dev/null", at("device.jpg")) == 0);

    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(sock >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = at("socket.png");
    QVERIFY(socketPath.size() < qsizetype(sizeof address.sun_path));
    qstrcpy(address.sun_path, socketPath.constData());
    QVERIFY(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);

    const QStringList listed = PictureFolder(dir.path()).List();
    ::close(sock);
    QCOMPARE(listed,
             QStringList(
                 { "A.BMP", "alpha.gif", "b.png", "c.Gif", "link.png", "photo.png", "Zeta.JPG" }));
}

void TestPictureFolder::listsByPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("the list's own pattern")
        << QString::fromLatin1(PictureFolder::kPattern)
        << QStringList { "a.BMP", "B.bmp", "c.jpg", "D.PNG", "e.gif" };
    QTest::newRow("one mask") << "*.BMP" << QStringList { "a.BMP", "B.bmp" };
    QTest::newRow("masks with spaces and an empty one")
        << " *.png ; ;*.GIF" << QStringList { "D.PNG", "e.gif" };
}

void TestPictureFolder::listsByPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, listed);

    QTemporaryDir dir;
    for (const char *name : { "e.gif", "D.PNG", "c.jpg", "B.bmp", "a.BMP", "f.tif" })
        Touch(dir.filePath(name));
    QCOMPARE(PictureFolder(dir.path()).List(pattern), listed);
}

void TestPictureFolder::showsAddedFileOnNextList()
{
    QTemporaryDir dir;
    Touch(dir.filePath("first.png"));
    const PictureFolder folder(dir.path());
    QCOMPARE(folder.List(), QStringList { "first.png" });

    Touch(dir.filePath("Added.bmp"));
    QCOMPARE(folder.List(), QStringList({ "Added.bmp", "first.png" }));
    QCOMPARE(folder.filePath("Added.bmp"), QDir(dir.path()).filePath("Added.bmp"));
}

void TestPictureFolder::listsNothingForMissingFolder()
{
    QTemporaryDir home;
    QVERIFY(PictureFolder(QDir(home.path()).filePath("PICDATA")).List().isEmpty());
}

QTEST_GUILESS_MAIN(TestPictureFolder)
#include "tst_picturefolder.moc"
