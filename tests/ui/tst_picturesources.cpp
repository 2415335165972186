// Pictures from outside the picture folder: dropped, pasted, or handed over by a second
// `morvane PICTURE`.
#include "engine/colour.h"
#include "fixtures.h"
#include "ui/form1.h"
#include "ui/picturepanel.h"
#include "ui/windowinstance.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <thread>

using Fixture::Encode;

namespace {

constexpr int kWaitMs = 30000;

// White, with a black square whose place tells one picture from another.
QImage Square(int at)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(at * 10 + x, y, qRgb(0, 0, 0));
    return image;
}

// Which square the source panel shows; -1 for none.
int ShownSquare(Form1 &form)
{
    const auto *panel = form.findChild<PicturePanel *>(QStringLiteral("Picture1"));
    for (int at = 0; at < 4; ++at)
        if (panel->ReadDot(at * 10 + 4, 4) == kBlack)
            return at;
    return -1;
}

struct Window
{
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<Form1> form;

    explicit Window(QSettings *store = nullptr)
        : form(std::make_unique<Form1>(QStringLiteral("/dev/morvane-no-such-port"), folder.path(),
                                       store))
    {
        form->SetMessageHook([this](const QString &m) { messages << m; });
        form->Initialise();
        form->show();
        // Every case here needs the window on screen.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qFatal("The window was not shown");
        messages.clear(); // the port's own message
    }

    [[nodiscard]] bool Shows(int square)
    {
        QDeadlineTimer deadline(kWaitMs);
        while ((form->Loading() || ShownSquare(*form) != square) && !deadline.hasExpired())
            QTest::qWait(5);
        return ShownSquare(*form) == square;
    }

    // As a file manager or a browser drops: enter, then drop.
    void Drop(QMimeData *mime)
    {
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
    }
};

} // namespace

class TestPictureSources : public QObject
{
    Q_OBJECT
private slots:
    void dropped_data();
    void dropped();
    void pasted();
    void handedOverBySecondStart();
    void listFollowsTheFolder();
    void shownPictureFollowsItsFile();
    void lastPictureShownAtNextStart();
};

void TestPictureSources::dropped_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("shown"); // the square shown after the drop; 0 is the one before
    QTest::addColumn<QString>("said");
    QTest::newRow("a picture file") << "file" << 1 << QString();
    QTest::newRow("picture data, as from a browser") << "data" << 2 << QString();
    QTest::newRow("a folder") << "folder" << 0 << "a folder";
    QTest::newRow("a file that is no picture") << "text" << 0 << "holds no picture";
    QTest::newRow("a remote address") << "remote" << 0 << "not a file on this computer";
}

void TestPictureSources::dropped()
{
    QFETCH(QString, what);
    QFETCH(int, shown);
    QFETCH(QString, said);
    Window window;
    const QString first = window.folder.filePath(QStringLiteral("first.png"));
    QVERIFY(Square(0).save(first));
    window.form->LoadPictureFile(PictureFile::FromPath(first));
    QVERIFY(window.Shows(0));

    QTemporaryDir elsewhere;
    auto *mime = new QMimeData;
    if (what == QLatin1String("file")) {
        const QString path = elsewhere.filePath(QStringLiteral("Downloads picture.png"));
        QVERIFY(Square(1).save(path));
        mime->setUrls({ QUrl::fromLocalFile(path) });
    } else if (what == QLatin1String("data")) {
        mime->setData(QStringLiteral("image/png"), Encode(Square(2), "PNG"));
    } else if (what == QLatin1String("folder")) {
        mime->setUrls({ QUrl::fromLocalFile(elsewhere.path()) });
    } else if (what == QLatin1String("text")) {
        const QString path = elsewhere.filePath(QStringLiteral("notes.txt"));
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("a shopping list") > 0);
        notes.close();
        mime->setUrls({ QUrl::fromLocalFile(path) });
    } else {
        mime->setUrls({ QUrl(QStringLiteral("https://example.org/picture.png")) });
    }
    window.Drop(mime);
    QVERIFY(window.Shows(shown));
    if (said.isEmpty()) {
        QVERIFY2(window.messages.isEmpty(), qPrintable(window.messages.join('\n')));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(window.messages.size(), 1, kWaitMs);
        QVERIFY2(window.messages.first().contains(said), qPrintable(window.messages.first()));
        QVERIFY(window.Shows(0));
    }
    const auto *panel = window.form->findChild<QWidget *>(QStringLiteral("Picture1"));
    QCOMPARE(panel->toolTip().contains(QStringLiteral("dropped")), what == QLatin1String("data"));
    delete mime;
}

void TestPictureSources::pasted()
{
    Window window;
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), Encode(Square(3), "PNG"));
    QGuiApplication::clipboard()->setMimeData(mime); // the clipboard owns it
    window.form->PastePicture();
    QVERIFY(window.Shows(3));
    const auto *panel = window.form->findChild<QWidget *>(QStringLiteral("Picture1"));
    QVERIFY2(panel->toolTip().contains(QStringLiteral("clipboard")), qPrintable(panel->toolTip()));

    QGuiApplication::clipboard()->setText(QStringLiteral("no picture"));
    window.form->PastePicture();
    QCOMPARE(window.messages.size(), 1);
    QVERIFY(window.Shows(3));
}

// A second start with a picture hands it to the window that runs, and ends.
void TestPictureSources::handedOverBySecondStart()
{
    WindowInstance running;
    QVERIFY(running.Listen());
    QSignalSpy opened(&running, &WindowInstance::PictureOpened);
    WindowInstance second;
    QVERIFY(!second.Listen()); // the name is taken while a window answers

    const QString path = QStringLiteral("/home/someone/Pictures/status board.png");
    bool handed = false;
    std::thread start([&] { handed = WindowInstance::HandOver(path); });
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
    start.join();
    QVERIFY(handed);
    QCOMPARE(opened.first().first().toString(), path);
}

void TestPictureSources::listFollowsTheFolder()
{
    Window window;
    auto *list = window.form->findChild<QListWidget *>(QStringLiteral("File2"));
    const auto listed = [list] {
        QStringList names;
        for (int row = 0; row < list->count(); ++row)
            names << list->item(row)->text();
        return names;
    };
    QVERIFY(Square(0).save(window.folder.filePath(QStringLiteral("a.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList { "a.png" }, kWaitMs);
    QVERIFY(QFile::rename(window.folder.filePath(QStringLiteral("a.png")),
                          window.folder.filePath(QStringLiteral("b.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList { "b.png" }, kWaitMs);
    QVERIFY(QFile::remove(window.folder.filePath(QStringLiteral("b.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList(), kWaitMs);
}

void TestPictureSources::shownPictureFollowsItsFile()
{
    Window window;
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("status.png"));
    QVERIFY(Square(0).save(path));
    window.form->LoadPictureFile(PictureFile::FromPath(path));
    QVERIFY(window.Shows(0));
    QVERIFY(Square(2).save(path)); // a script redraws it
    QVERIFY(window.Shows(2));
    QVERIFY(QFile::remove(path)); // gone: the picture stays
    // Nothing to wait for: the watch has seen the removal after its quiet time (200 ms).
    QTest::qWait(500);
    QVERIFY(window.Shows(2));
    QVERIFY2(window.messages.isEmpty(), qPrintable(window.messages.join('\n')));
}

void TestPictureSources::lastPictureShownAtNextStart()
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Morvane.conf")), QSettings::IniFormat);
    const QString path = dir.filePath(QStringLiteral("from anywhere.png"));
    QVERIFY(Square(3).save(path));
    {
        Window window(&store);
        window.form->LoadPictureFile(PictureFile::FromPath(path));
        QVERIFY(window.Shows(3));
    }
    Window next(&store);
    QVERIFY(next.Shows(3));
}

QTEST_MAIN(TestPictureSources)
#include "tst_picturesources.moc"
