// Pictures from outside the picture folder: dropped, pasted, or handed over by a second
// `morvane PICTURE`.
#include "engine/colour.h"
#include "fixtures.h"
#include "ui/form1.h"
#include "ui/picturepanel.h"
#include "ui/windowinstance.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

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
        return QTest::qWaitFor([&] { return !form->Loading() && ShownSquare(*form) == square; },
                               kWaitMs);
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
    void refusedPasteLeavesTheSourceAsItWas();
    void handedOverBySecondStart();
    void refusedHandOversShareOneBox();
    void idleConnectionsAreClosed();
    void secondStartDuringTheFirstNoticeHandsOver();
    void startsAtOnceOpenOneWindow();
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

// A paste is decoded off the window's thread; one that is refused is said, and changes nothing:
// the picture shown, its conversion and the following of its file stay as they were.
void TestPictureSources::refusedPasteLeavesTheSourceAsItWas()
{
    Window window;
    QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("status.png"));
    QVERIFY(Square(0).save(path));
    window.form->LoadPictureFile(PictureFile::FromPath(path));
    QVERIFY(window.Shows(0));

    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n broken", 16));
    QGuiApplication::clipboard()->setMimeData(mime);
    window.form->PastePicture();
    QVERIFY(window.form->Loading()); // the window answers while it is decoded
    QTRY_COMPARE_WITH_TIMEOUT(window.messages.size(), 1, kWaitMs);
    QVERIFY(window.Shows(0));

    QVERIFY(Square(2).save(path)); // still followed
    QVERIFY(window.Shows(2));
    Convert::Choice threshold;
    threshold.mode = Convert::Mode::Threshold;
    window.form->SetConversion(threshold); // the file is what is converted
    QVERIFY(window.Shows(2));
    const auto *panel = window.form->findChild<QWidget *>(QStringLiteral("Picture1"));
    QVERIFY2(!panel->toolTip().contains(QStringLiteral("clipboard")), qPrintable(panel->toolTip()));
    QCOMPARE(window.messages.size(), 1);
}

// A second start with a picture hands it to the window that runs, and ends.
void TestPictureSources::handedOverBySecondStart()
{
    WindowInstance running;
    QCOMPARE(running.Listen(), WindowInstance::Listening::Own);
    QSignalSpy opened(&running, &WindowInstance::PictureOpened);
    WindowInstance second;
    // The name is taken while a window answers.
    QCOMPARE(second.Listen(), WindowInstance::Listening::Taken);

    const QString path = QStringLiteral("/home/someone/Pictures/status board.png");
    bool handed = false;
    std::thread start([&] { handed = WindowInstance::HandOver(path); });
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
    start.join();
    QVERIFY(handed);
    QCOMPARE(opened.first().first().toString(), path);
}

// The message boxes on screen now, the newest last.
QList<QMessageBox *> OpenBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

// Hand-overs of pictures that are not there, one after another while the window's first box is
// open: never a box inside a box, one box that lists them in the words for a name given (not
// the list's "press RE").
void TestPictureSources::refusedHandOversShareOneBox()
{
    constexpr int kHandOvers = 300;
    QTemporaryDir folder;
    Form1 form(QStringLiteral("/dev/morvane-no-such-port"), folder.path());
    form.Initialise();
    form.show(); // the port's problem comes in a box at once
    int handed = 0;
    qsizetype most = 0;
    QString listed;
    bool done = false;
    // Runs in whichever box's event loop is running, as the hand-overs do.
    QTimer script;
    script.setInterval(1);
    connect(&script, &QTimer::timeout, &form, [&] {
        const QList<QMessageBox *> boxes = OpenBoxes();
        most = std::max(most, boxes.size());
        if (handed < kHandOvers) {
            form.LoadPictureFile(
                PictureFile::FromPath(QStringLiteral("/nonexistent/picture-%1.png").arg(handed++)));
            return;
        }
        if (form.Loading())
            return;
        if (listed.isEmpty() && !boxes.isEmpty())
            listed = boxes.last()->text();
        if (boxes.isEmpty()) {
            script.stop();
            done = true;
            return;
        }
        boxes.last()->accept();
    });
    script.start();
    QTRY_VERIFY_WITH_TIMEOUT(done, kWaitMs);
    QCOMPARE(most, 1);
    QVERIFY2(listed.count(QStringLiteral("there is no such file")) >= 2, qPrintable(listed));
    QVERIFY2(!listed.contains(QStringLiteral("press RE")), qPrintable(listed));
}

// A connection that says nothing is closed after the idle time, no more than a few are kept
// at once, and a hand-over gets through while idle ones keep coming.
void TestPictureSources::idleConnectionsAreClosed()
{
    constexpr int kIdle = 20;
    WindowInstance running;
    QCOMPARE(running.Listen(), WindowInstance::Listening::Own);
    QSignalSpy opened(&running, &WindowInstance::PictureOpened);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    const auto stillOpen = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto &socket) {
            return socket->state() == QLocalSocket::ConnectedState;
        });
    };
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(WindowInstance::ServerName());
        QVERIFY(idle.back()->waitForConnected(kWaitMs));
    }
    QTRY_VERIFY_WITH_TIMEOUT(stillOpen() <= WindowInstance::kMaxConnections, kWaitMs);

    const QString path = QStringLiteral("/home/someone/status.png");
    bool handed = false;
    std::thread start([&] { handed = WindowInstance::HandOver(path); });
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, kWaitMs);
    start.join();
    QVERIFY(handed);

    QTRY_COMPARE_WITH_TIMEOUT(stillOpen(), 0, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(running.Connections(), 0, kWaitMs);
}

// While the first start's notice waits for the user, a second `morvane PICTURE` finds the
// window's name taken and hands its picture over instead of opening a window of its own.
void TestPictureSources::secondStartDuringTheFirstNoticeHandsOver()
{
    QTemporaryDir home;
    QTemporaryDir runtime; // made for the user alone, as Qt wants a runtime folder
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString program = QString::fromLocal8Bit(qgetenv("MORVANE_PROGRAM"));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, QStringList());
    // No picture folder yet: the first start makes it and its notice waits for the user.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home.filePath(QStringLiteral("PICDATA"))).isDir(), kWaitMs);
    const QString name = runtime.filePath(QStringLiteral("morvane-window-%1").arg(::getuid()));
    QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(name) || first.state() != QProcess::Running,
                              "the window's name was not taken", kWaitMs);
    QCOMPARE(first.state(), QProcess::Running);

    const QString picture = home.filePath(QStringLiteral("status.png"));
    QVERIFY(Square(1).save(picture));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, { picture });
    const bool ended = second.waitForFinished(kWaitMs);
    if (!ended)
        second.kill();
    first.kill();
    first.waitForFinished(kWaitMs);
    second.waitForFinished(kWaitMs);
    QVERIFY2(ended, "the second start opened a window of its own");
    QCOMPARE(second.exitCode(), 0);
}

// Starts at the same moment, without a picture: one becomes the window and the others call it
// to the front and end; none removes the socket another has just made. Several rounds, as
// the starts meet differently each time.
void TestPictureSources::startsAtOnceOpenOneWindow()
{
    constexpr int kStarts = 3;
    constexpr int kRounds = 3;
    QTemporaryDir home;
    QTemporaryDir runtime;
    QVERIFY(QDir(home.path()).mkpath(QStringLiteral("PICDATA"))); // no first start's notice
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString program = QString::fromLocal8Bit(qgetenv("MORVANE_PROGRAM"));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));

    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.push_back(std::make_unique<QProcess>());
            starts.back()->setProcessEnvironment(env);
            starts.back()->start(program, QStringList());
        }
        const auto running = [&] {
            return std::count_if(starts.begin(), starts.end(), [](const auto &start) {
                return start->state() != QProcess::NotRunning;
            });
        };
        const bool one = QTest::qWaitFor([&] { return running() <= 1; }, kWaitMs);
        const auto windows = running();
        // The window that stays answers a start that comes later, which then ends.
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(program, QStringList());
        const bool laterEnded = later.waitForFinished(kWaitMs);
        QStringList said;
        for (const auto &start : starts) {
            if (start->state() == QProcess::NotRunning && start->exitCode() != 0)
                said << QString::fromLocal8Bit(start->readAllStandardError());
            start->kill();
            start->waitForFinished(kWaitMs);
        }
        if (!laterEnded)
            later.kill();
        QVERIFY2(
            one,
            qPrintable(QStringLiteral("round %1: %2 windows opened").arg(round).arg(running())));
        QVERIFY2(said.isEmpty(), qPrintable(said.join('\n')));
        QVERIFY2(laterEnded,
                 qPrintable(QStringLiteral("round %1: a later start opened a window").arg(round)));
        QCOMPARE(later.exitCode(), 0);
    }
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
        // A picture handed over and refused is not the one shown next time.
        window.form->LoadPictureFile(PictureFile::FromPath(QStringLiteral("/dev/zero")));
        QTRY_COMPARE_WITH_TIMEOUT(window.messages.size(), 1, kWaitMs);
    }
    Window next(&store);
    QVERIFY(next.Shows(3));
}

QTEST_MAIN(TestPictureSources)
#include "tst_picturesources.moc"
