/*
 * Checks how PictureFolder makes, lists and reports on a folder, using real files, links, pipes
 * and sockets made through POSIX calls in temporary directories. The helpers at the top put files
 * in place either by Qt path or by raw bytes, and reduce a listing to its names so that content
 * and order are compared together. A test builds its folder, calls EnsurePictureFolder() or
 * List(), then compares the result and the FolderProblem left behind. Tests that take permissions
 * away give them back so that the temporary directory can be removed.
 */
#include "asnobody.h"
#include "fixtures.h"
#include "pictures/picturefolder.h"
#include "pictures/pictureloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Kind = FolderProblem::Kind;

// Leaves an empty file at the path. That is enough for the listing tests, which expect such files
// to be listed by name without any picture data in them. Failure ends the whole program through
// qFatal, so a broken set-up cannot pass for a wrong listing.
void Touch(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// A file named by raw bytes, which need not be valid UTF-8.
bool TouchNative(const QByteArray &path, const QByteArray &bytes = {})
{
    // Goes through the C library because a QString could not carry invalid bytes to the file
    // system unchanged.
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    // With no bytes given, fwrite returns 0, which equals the size, so an empty file counts as
    // written.
    const bool written = std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), file)
        == std::size_t(bytes.size());
    // fclose stands first so that the file is closed even after a short write; it also reports
    // errors that appear only when the buffer is flushed.
    return std::fclose(file) == 0 && written;
}

// Removes a file named by raw bytes, which QTemporaryDir cannot name to remove.
struct RawName
{
    QByteArray path;
    ~RawName() { std::remove(path.constData()); }
};

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

QStringList Names(const QList<PictureFile> &files)
{
    QStringList names;
    for (const PictureFile &file : files)
        names << file.name;
    return names;
}

} // namespace

// Each row puts its own obstacle in a home folder and names the picture folder to make there;
// empty when it could not.
using FolderSetUp = QString (*)(const QString &home);
// Lets a QTest data column hold the function pointer, for addColumn and QFETCH.
Q_DECLARE_METATYPE(FolderSetUp)

class TestPictureFolder : public QObject
{
    Q_OBJECT

private slots:
    void defaultPathIsInHome();
    void createsMissingFolderAndSaysSoOnce();
    // QTest calls the slot ending in _data first, then runs its namesake once for each row.
    void reportsFolderItCannotCreate_data();
    void reportsFolderItCannotCreate();
    void listsRegularPictureFilesSorted();
    void listsByPattern_data();
    void listsByPattern();
    void listsAndLoadsNamesThatAreNotUtf8_data();
    void listsAndLoadsNamesThatAreNotUtf8();
    void countsNamesThatCannotBeOpened();
    void showsAddedFileOnNextList();
    void listsNothingForMissingFolder();
};

void TestPictureFolder::defaultPathIsInHome()
{
    QTemporaryDir home;
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", Native(home.path()));
    const QString path = PictureFolder::DefaultPath();
    // Restored before the comparison, because a failing QCOMPARE returns at once and would leave
    // later tests with the temporary home.
    qputenv("HOME", saved);
    QCOMPARE(path, QDir(home.path()).filePath("PICDATA"));
}

void TestPictureFolder::createsMissingFolderAndSaysSoOnce()
{
    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath("PICDATA");

    PictureFolder first(path);
    QCOMPARE(first.EnsurePictureFolder(), PictureFolder::Ensured::Created);
    QCOMPARE(first.Problem().kind, Kind::Created);
    QCOMPARE(first.Problem().folder, QDir::toNativeSeparators(path));
    QVERIFY(QFileInfo(path).isDir());

    // The notice belongs to the call that made the folder. A second call on the same object, and
    // the first call on a new one, find the folder there and leave no problem.
    QCOMPARE(first.EnsurePictureFolder(), PictureFolder::Ensured::Existed);
    QVERIFY(first.Problem().IsNone());
    PictureFolder nextStart(path);
    QCOMPARE(nextStart.EnsurePictureFolder(), PictureFolder::Ensured::Existed);
    QVERIFY(nextStart.Problem().IsNone());
}

void TestPictureFolder::reportsFolderItCannotCreate_data()
{
    QTest::addColumn<FolderSetUp>("setUp");
    QTest::addColumn<FolderProblem::Kind>("problem");
    QTest::addColumn<QString>("detail");

    // The set-up lambdas capture nothing, as only such lambdas convert to a plain function
    // pointer; the home folder therefore comes in as an argument.
    QTest::newRow("file") << FolderSetUp([](const QString &home) {
        const QString path = QDir(home).filePath("PICDATA");
        Touch(path);
        return path;
    }) << Kind::FileInTheWay
                          << QString();
    // The link takes the name PICDATA while its target does not exist, so the path is occupied and
    // yet no folder.
    QTest::newRow("dangling") << FolderSetUp([](const QString &home) {
        const QString path = QDir(home).filePath("PICDATA");
        return ::symlink("elsewhere", Native(path).constData()) == 0 ? path : QString();
    }) << Kind::DanglingLink << QString();
    // The parent "gone" is never made, so this row also requires that missing parents are not
    // created along the way.
    QTest::newRow("noparent") << FolderSetUp([](const QString &home) {
        return QDir(home).filePath("gone/PICDATA");
    }) << Kind::CannotCreate << "No such file or directory";
    // The owner may still read and enter the home folder but not add an entry to it.
    QTest::newRow("readonly") << FolderSetUp([](const QString &home) {
        return QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::ExeOwner)
            ? QDir(home).filePath("PICDATA")
            : QString();
    }) << Kind::CannotCreate << "Permission denied";
}

void TestPictureFolder::reportsFolderItCannotCreate()
{
    QFETCH(FolderSetUp, setUp);
    QFETCH(FolderProblem::Kind, problem);
    QFETCH(QString, detail);

    // Root writes anywhere: the permission case runs again as an ordinary user.
    if (detail == u"Permission denied")
        RUN_AS_NOBODY_WHEN_ROOT();

    QTemporaryDir home;
    const QString path = setUp(home.path());
    QVERIFY(!path.isEmpty());

    PictureFolder folder(path);
    QCOMPARE(folder.EnsurePictureFolder(), PictureFolder::Ensured::Failed);
    QCOMPARE(folder.Problem().kind, problem);
    QCOMPARE(folder.Problem().folder, QDir::toNativeSeparators(path));
    QCOMPARE(folder.Problem().detail, detail);
    QVERIFY(!QFileInfo(path).isDir());
    QVERIFY(folder.List().isEmpty());

    // Gives back the write permission the "readonly" row took, so that the temporary folder can be
    // cleaned out.
    QFile::setPermissions(home.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestPictureFolder::listsRegularPictureFilesSorted()
{
    QTemporaryDir dir;
    const auto at = [&](const char *name) { return Native(dir.filePath(name)); };
    // Mixed case tests the order: sorting by bytes would put Zeta.JPG before alpha.gif, while the
    // expected list has it last. The name "png" has no dot and ".hidden.png" is hidden, so neither
    // is expected.
    for (const char *name : { "b.png", "A.BMP", "c.Gif", "photo.png", "Zeta.JPG", "alpha.gif",
                              "notes.txt", "scan.jpeg", "png", ".hidden.png" })
        Touch(dir.filePath(name));
    QVERIFY(QDir(dir.path()).mkdir("folder.png"));
    // Opening a FIFO for reading normally waits for a writer, so a listing that simply opened each
    // entry could hang here.
    QVERIFY(::mkfifo(at("pipe.png"), 0644) == 0);
    // A relative target is resolved from the link's own folder, so this reaches the b.png beside
    // it. Of the links made here, it alone ends at a regular file.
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
    // qstrcpy does not check the room it has. The strict comparison leaves a byte for the closing
    // zero: where sun_path holds 108 bytes, a path of 107 is the longest accepted.
    QVERIFY(socketPath.size() < qsizetype(sizeof address.sun_path));
    qstrcpy(address.sun_path, socketPath.constData());
    // bind() is what creates the socket's entry in the folder.
    QVERIFY(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);

    FolderProblem problem;
    const QList<PictureFile> listed
        = PictureFolder(dir.path()).List(QString::fromLatin1(PictureFolder::kPattern), &problem);
    ::close(sock);
    QCOMPARE(Names(listed),
             QStringList({ "A.BMP", "alpha.gif", "b.png", "c.Gif", "link.png", "photo.png",
                           "scan.jpeg", "Zeta.JPG" }));
    QVERIFY(problem.IsNone()); // links to nowhere and special files are simply no pictures
    // Index 4 is link.png, counting from 0; the comparison above has already returned if the list
    // differs. The paths must be the link's own, not those of b.png.
    const PictureFile &link = listed[4];
    QCOMPARE(link.nativePath, at("link.png"));
    QCOMPARE(link.shownPath, QDir::toNativeSeparators(dir.filePath("link.png")));
}

void TestPictureFolder::listsByPattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("the list's own pattern")
        << QString::fromLatin1(PictureFolder::kPattern)
        << QStringList { "a.BMP", "B.bmp", "c.jpg", "D.PNG", "e.gif", "g.JPEG" };
    QTest::newRow("one mask") << "*.BMP" << QStringList { "a.BMP", "B.bmp" };
    // Splitting at the semicolons gives " *.png ", " " and "*.GIF". Spaces around a mask must not
    // count, and the blank one must match nothing rather than everything.
    QTest::newRow("masks with spaces and an empty one")
        << " *.png ; ;*.GIF" << QStringList { "D.PNG", "e.gif" };
    // The star may stand for nothing, as in c.jpg, or for the E in g.JPEG.
    QTest::newRow("a mask with a single-character wildcard")
        << "?.JP*G" << QStringList { "c.jpg", "g.JPEG" };
}

void TestPictureFolder::listsByPattern()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, listed);

    QTemporaryDir dir;
    for (const char *name : { "e.gif", "D.PNG", "c.jpg", "B.bmp", "a.BMP", "f.tif", "g.JPEG" })
        Touch(dir.filePath(name));
    QCOMPARE(Names(PictureFolder(dir.path()).List(pattern)), listed);
}

void TestPictureFolder::listsAndLoadsNamesThatAreNotUtf8_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("shown");

    // The byte e9 opens a longer UTF-8 sequence that the dot breaks off, so it is shown as one
    // U+FFFD, written ef bf bd in UTF-8. In the next row ff and fe are replaced one by one, giving
    // two.
    QTest::newRow("latin-1 accent")
        << QByteArray("caf\xe9.bmp") << QString::fromUtf8("caf\xef\xbf\xbd.bmp");
    QTest::newRow("bytes never in UTF-8")
        << QByteArray("bad\xff\xfe.bmp") << QString::fromUtf8("bad\xef\xbf\xbd\xef\xbf\xbd.bmp");
    QTest::newRow("valid UTF-8") << QByteArray("caf\xc3\xa9.bmp")
                                 << QString::fromUtf8("caf\xc3\xa9.bmp");
}

void TestPictureFolder::listsAndLoadsNamesThatAreNotUtf8()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, shown);

    QTemporaryDir dir;
    const QByteArray picture = Fixture::Bmp1Bit({ "#.", ".#" });
    // Declared after the directory, so it is destroyed first and the file is gone before
    // QTemporaryDir removes the folder.
    const RawName file { Native(dir.path()) + '/' + raw };
    QVERIFY(TouchNative(file.path, picture));

    const QList<PictureFile> listed = PictureFolder(dir.path()).List();
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().name, shown);
    QCOMPARE(listed.first().nativePath, Native(dir.path()) + '/' + raw);
    QCOMPARE(listed.first().shownPath, QDir::toNativeSeparators(dir.filePath(shown)));
    // For the invalid names, a path rebuilt from the shown name would hold ef bf bd where the disk
    // has other bytes, so loading has to use nativePath.
    const LoadedPicture loaded = LoadPicture(listed.first());
    QVERIFY2(loaded.Ok(), qPrintable(QString::number(int(loaded.problem.kind))));
    QCOMPARE(loaded.image.size(), QSize(2, 2));
}

void TestPictureFolder::countsNamesThatCannotBeOpened()
{
    RUN_AS_NOBODY_WHEN_ROOT(); // root enters any folder
    // A folder that may be read but not entered: its names can be listed, none opened.
    QTemporaryDir dir;
    for (const char *name : { "a.png", "b.bmp", "notes.txt" })
        Touch(dir.filePath(name));
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    FolderProblem problem;
    const QList<PictureFile> listed
        = PictureFolder(dir.path()).List(QString::fromLatin1(PictureFolder::kPattern), &problem);
    // Entering is allowed again before any check can return early; otherwise the files inside
    // could not be removed.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(listed.isEmpty());
    QCOMPARE(problem.kind, Kind::NamesUnopenable);
    QCOMPARE(problem.count, 2); // the text file does not match the pattern
    QCOMPARE(problem.folder, QDir::toNativeSeparators(dir.path()));
    QCOMPARE(problem.detail, QStringLiteral("Permission denied"));
}

void TestPictureFolder::showsAddedFileOnNextList()
{
    QTemporaryDir dir;
    Touch(dir.filePath("first.png"));
    // The same object lists twice, so a listing kept from the first call would miss the added
    // file.
    const PictureFolder folder(dir.path());
    QCOMPARE(Names(folder.List()), QStringList { "first.png" });

    Touch(dir.filePath("Added.bmp"));
    const QList<PictureFile> listed = folder.List();
    QCOMPARE(Names(listed), QStringList({ "Added.bmp", "first.png" }));
    QCOMPARE(listed.first(), folder.File("Added.bmp"));
}

void TestPictureFolder::listsNothingForMissingFolder()
{
    QTemporaryDir home;
    QVERIFY(PictureFolder(QDir(home.path()).filePath("PICDATA")).List().isEmpty());
}

// Runs without a GUI application, so no display is needed. The .moc include supplies the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPictureFolder)
#include "tst_picturefolder.moc"
