#include "engine/colour.h"
#include "engine/lineprotocol.h"
#include "messages/messages.h"
#include "ptypair.h"
#include "ui/form1.h"
#include "ui/picturepanel.h"
#include "ui/portmenu.h"
#include "ui/shapewidget.h"
#include "ui/twips.h"
#include "ui/uifont.h"
#include "ui/uistyle.h"
#include "ui/windowcolours.h"
#include "ui/windowhost.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// Long enough for any machine; the tests wait for a state, never for a time.
constexpr int kSendTimeout = 120000;

// A window as the program runs it: a picture folder of its own, a pseudo-terminal as its
// port, initialised and shown; messages are recorded instead of shown.
struct Fixture
{
    explicit Fixture(bool withPort = true)
        : form(std::make_unique<Form1>(withPort ? pty.SlavePath()
                                                : QStringLiteral("/dev/morvane-no-such-port"),
                                       folder.path()))
    {
        pty.StartReading();
        form->SetMessageHook([this](const QString &message) { messages << message; });
    }

    template<typename T = QWidget> T *control(const char *name)
    {
        return form->findChild<T *>(QLatin1String(name));
    }

    [[nodiscard]] bool Start()
    {
        form->Initialise();
        form->show();
        return QTest::qWaitForWindowExposed(form.get());
    }

    // Saves a picture into the folder, re-reads the list and clicks the picture's name.
    [[nodiscard]] bool LoadByClick(const QImage &picture, const QString &name)
    {
        if (!picture.save(folder.filePath(name)))
            return false;
        QTest::mouseClick(control("Label16"), Qt::LeftButton);
        return ClickName(name);
    }

    // false when the name is not listed once.
    [[nodiscard]] bool ClickName(const QString &name)
    {
        auto *list = control<QListWidget>("File2");
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        if (items.size() != 1)
            return false;
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
        return LoadDone();
    }

    // Pictures load off the window's thread: waits until the last one asked for is done.
    [[nodiscard]] bool LoadDone()
    {
        return QTest::qWaitFor([&] { return !form->Loading(); }, kSendTimeout);
    }

    // Starts a send and waits until it has ended.
    [[nodiscard]] bool Send()
    {
        QTest::mouseClick(control("Label3"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !form->Engine().State().SendActive; }, kSendTimeout);
    }

    QTemporaryDir folder;
    PtyPair pty;
    std::unique_ptr<Form1> form;
    QStringList messages;
};

// Reads a modal message box from inside its own event loop and closes it; a box that never
// comes is not waited for beyond the deadline, and one left open is closed, so a test cannot
// hang in it.
struct BoxReader
{
    QString title;
    QString text;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QStringList buttons;
    bool seen = false;

    BoxReader()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_poll.stop();
            seen = true;
            title = box->windowTitle();
            text = box->text();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                labelFormat = label->textFormat();
            for (QAbstractButton *button : box->buttons())
                buttons << (box->standardButton(button) == QMessageBox::Ok ? QStringLiteral("OK")
                                                                           : button->text());
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(10);
        QTimer::singleShot(10000, &m_poll, [this] {
            m_poll.stop();
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
    }

private:
    QTimer m_poll;
};

// 200 x 100: smaller than the frame, so the frame also reads the panel's background.
// Black squares, near-black squares that are not black, white elsewhere.
QImage TestPicture()
{
    QImage picture(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const int square = (x / 8 + y / 8) % 3;
            picture.setPixelColor(x, y,
                                  square == 0       ? Qt::black
                                      : square == 1 ? QColor(1, 1, 1)
                                                    : Qt::white);
        }
    }
    return picture;
}

bool IsBlack(const QImage &picture, int x, int y)
{
    return picture.valid(x, y) && picture.pixelColor(x, y) == QColor(Qt::black);
}

// What a button of the window does, each seen from outside: a frame on the line, a name more
// in the list, new port settings in force, the program ended, the maker's page opened.
enum class Effect { Send, Refresh, Apply, Close, Maker };

// Takes the web pages the program opens, instead of the desktop's browser.
class PageCatcher : public QObject
{
    Q_OBJECT
public:
    PageCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~PageCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl &url) { opened << url; }
};

// The bytes a 240 x 128 send of the picture gives.
QByteArray ExpectedFrame(const QImage &picture, ColorMode mode)
{
    QByteArray expected("r\r");
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 240; ++x)
            expected += LineProtocol::DotChar(IsBlack(picture, x, y), mode);
        expected += '\r';
    }
    return expected;
}

} // namespace

class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void stacking_data();
    void stacking();
    void fonts_data();
    void fonts();
    void colours_data();
    void colours();
    void timers();

    void sendsWholeFrame_data();
    void sendsWholeFrame();
    void scanWaitsForTheLine();
    void picturePickedDuringSendWaitsForItsEnd();
    void modeButtons();
    void progressEndWidth_data();
    void progressEndWidth();
    void lightFlashesAndRests();

    void drag_data();
    void drag();

    void fileList();
    void refusedPictureKeepsPrevious();
    void settings_data();
    void settings();

    void messageOnceForBadBox_data();
    void messageOnceForBadBox();
    void messageOnceForPortNeverOpened();
    void serviceThatOwnsThePortTakesTheFrame();
    void messageOnceForDeviceGone();
    void messageBoxCarriesTitle();
    void namesAndTypedTextShowAsThemselves_data();
    void namesAndTypedTextShowAsThemselves();
    void rowsShownAsSentAreNotLostAtClose();
    void rowsShownAsSentReachASlowDeviceAtClose();
    void remembersChoicesBetweenRuns();
    void portMenuListsThePortsAndThePauses();
    void pickingAPortKeepsTheSource();
    void conversionRedrawsTheSourceAtOnce();
    void keyboardReachesTheButtons();
    void buttonsAreButtons_data();
    void buttonsAreButtons();
    void buttonsLookAsTheirLabels_data();
    void buttonsLookAsTheirLabels();
    void tabFollowsTheLayout();
    void focusIsVisible_data();
    void focusIsVisible();
    void settingsFrameOpensThePortMenu();
    void progressBarTellsTheRowsSent();

    void remembersOnlyWhatItCanRead_data();
    void remembersOnlyWhatItCanRead();
    void settingsThatAreNoFileAreSetAside_data();
    void settingsThatAreNoFileAreSetAside();
    void savesOnlyADeviceItWouldOpen_data();
    void savesOnlyADeviceItWouldOpen();
};

void TestForm1::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    const struct
    {
        const char *name;
        int left, top, width, height;
    } rows[] = {
        { "Form1", 0, 0, 7935, 3960 },
        { "Shape6", 0, 0, 7935, 295 },
        { "Image2", 0, 0, 1095, 375 },
        { "Label8", 960, 15, 2895, 255 },
        { "Frame1", 3840, 20, 3735, 255 },
        { "Shape7", 7680, 0, 255, 295 },
        { "Image1", 7680, 0, 255, 375 },
        { "Line1", 7680, 0, 255, 255 }, // (7680, 240)-(7920, 0), both ends drawn
        { "Line2", 7680, 0, 255, 255 },
        { "Picture1", 120, 600, 3630, 1950 }, // mended: 3615 x 1935 gave 239 x 127 inside
        { "Picture2", 4200, 600, 3630, 1950 },
        { "Label3", 3840, 600, 255, 255 },
        { "Shape10", 3840, 840, 255, 135 },
        { "Text2", 3840, 1560, 375, 270 },
        { "Text3", 3840, 2160, 375, 270 },
        { "Shape4", 120, 2640, 7695, 135 },
        { "Shape5", 120, 2640, 15, 135 },
        { "Label11", 60, 2980, 215, 735 },
        { "File2", 360, 2880, 3135, 930 },
        { "Label16", 3480, 2880, 255, 255 },
        { "Text5", 4560, 3000, 1455, 240 },
        { "Text4", 4560, 3360, 1215, 240 },
        { "Label12", 5760, 3360, 255, 240 },
        { "Shape9", 6240, 3000, 1575, 815 },
        { "Option1", 6360, 3240, 615, 375 },
        { "Option2", 7080, 3240, 615, 375 },
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name)
                              << QRect(r.left, r.top, r.width, r.height);
}

void TestForm1::geometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    Fixture f;
    QWidget *control
        = name == QLatin1String("Form1") ? f.form.get() : f.form->findChild<QWidget *>(name);
    QVERIFY(control);
    // Twips to dots by hand, 15 twips to the dot, rounded to the nearest dot.
    auto dots = [](int t) { return int(std::lround(t / 15.0)); };
    const QRect expected(dots(twips.left()), dots(twips.top()), dots(twips.width()),
                         dots(twips.height()));
    if (control == f.form.get())
        QCOMPARE(f.form->size(), expected.size());
    else
        QCOMPARE(control->geometry(), expected);
}

void TestForm1::stacking_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::newRow("title over bar") << "Label8"
                                    << "Shape6";
    QTest::newRow("brand over its frame") << "Label9"
                                          << "Shape8";
    QTest::newRow("X over close box 1") << "Line1"
                                        << "Shape7";
    QTest::newRow("X over close box 2") << "Line2"
                                        << "Shape7";
    QTest::newRow("close area over X") << "Image1"
                                       << "Line1";
    QTest::newRow("close area over box") << "Image1"
                                         << "Shape7";
    QTest::newRow("brand area over brand") << "Image2"
                                           << "Label9";
    QTest::newRow("brand area over title") << "Image2"
                                           << "Label8";
    QTest::newRow("brand area over caption") << "Image2"
                                             << "Label6";
}

void TestForm1::stacking()
{
    QFETCH(QString, front);
    QFETCH(QString, back);
    Fixture f;
    // Siblings are stacked in the order of the parent's children, the last one in front.
    const QObjectList children = f.form->children();
    const qsizetype frontIndex = children.indexOf(f.form->findChild<QWidget *>(front));
    const qsizetype backIndex = children.indexOf(f.form->findChild<QWidget *>(back));
    QVERIFY(frontIndex >= 0 && backIndex >= 0);
    QVERIFY2(frontIndex > backIndex, qPrintable(front + " lies behind " + back));
}

void TestForm1::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("brand") << "Label9" << 12.0 << true;
    QTest::newRow("title") << "Label8" << 12.0 << false;
    QTest::newRow("start") << "Label3" << 11.25 << true;
    QTest::newRow("RE") << "Label16" << 9.75 << false;
    QTest::newRow("current settings") << "Text5" << 8.25 << false;
    QTest::newRow("new settings") << "Text4" << 8.25 << false;
    QTest::newRow("ok") << "Label12" << 8.25 << false;
}

void TestForm1::fonts()
{
    QFETCH(QString, name);
    QFETCH(double, points);
    QFETCH(bool, bold);
    Fixture f;
    const QFont font = f.form->findChild<QWidget *>(name)->font();
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    // The captions are Chinese: the face must have their characters.
    QVERIFY(
        QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese));
}

void TestForm1::colours_data()
{
    QTest::addColumn<QPoint>("twips");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("window") << QPoint(3960, 3840) << QColor(64, 64, 64);
    QTest::newRow("title bar") << QPoint(3000, 270) << QColor(128, 128, 128);
    QTest::newRow("title bar border") << QPoint(3000, 0) << QColor(224, 224, 224);
    QTest::newRow("brand frame") << QPoint(600, 285) << QColor(255, 255, 255);
    QTest::newRow("drag area") << QPoint(7500, 200) << QColor(128, 128, 128);
    QTest::newRow("source panel") << QPoint(1500, 1500) << QColor(64, 64, 64);
    QTest::newRow("source panel border") << QPoint(120, 1500) << QColor(0, 0, 0);
    QTest::newRow("preview panel border") << QPoint(7815, 1500) << QColor(0, 0, 0);
    QTest::newRow("progress bar frame") << QPoint(4000, 2640) << QColor(0, 0, 0);
    QTest::newRow("light") << QPoint(3960, 900) << QColor(64, 64, 64);
    QTest::newRow("current settings box") << QPoint(4600, 3100) << QColor(128, 128, 128);
}

void TestForm1::colours()
{
    QFETCH(QPoint, twips);
    QFETCH(QColor, colour);
    Fixture f;
    QVERIFY(f.Start());
    const QImage shot = f.form->grab().toImage();
    QCOMPARE(shot.pixelColor(Dots(twips.x()), Dots(twips.y())), colour);
}

void TestForm1::timers()
{
    Fixture f;
    QVERIFY(!f.control<QTimer>("Timer1")); // one pacer, not a bank of timers
    QCOMPARE(f.control<QTimer>("Timer81")->interval(), 100);
    QVERIFY(f.control<QTimer>("Timer81")->isActive());
    QCOMPARE(f.control<QTimer>("Timer82")->interval(), 500);
    QVERIFY(f.control<QTimer>("Timer82")->isActive());
    QVERIFY(!f.form->Host().Pacing());
}

void TestForm1::sendsWholeFrame_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<ColorMode>("mode");
    QTest::newRow("normal, as initialised") << QString() << ColorMode::Normal;
    QTest::newRow("normal, by its button") << "Option1" << ColorMode::Normal;
    QTest::newRow("inverted") << "Option2" << ColorMode::Inverted;
}

void TestForm1::sendsWholeFrame()
{
    QFETCH(QString, option);
    QFETCH(ColorMode, mode);
    Fixture f;
    QVERIFY(f.pty.IsValid());
    QVERIFY(f.Start());
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join('\n')));
    const QImage picture = TestPicture();
    QVERIFY(f.LoadByClick(picture, QStringLiteral("squares.png")));
    if (!option.isEmpty())
        QTest::mouseClick(f.form->findChild<QWidget *>(option), Qt::LeftButton);

    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QVERIFY(f.form->Host().Pacing());
    QTRY_COMPARE_WITH_TIMEOUT(f.form->Engine().State().SendActive, false, kSendTimeout);

    const QByteArray expected = ExpectedFrame(picture, mode);
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received().size(), expected.size(), kSendTimeout);
    QCOMPARE(f.pty.Received(), expected);

    auto *preview = f.control<PicturePanel>("Picture2");
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 240; ++x) {
            const Colour want = IsBlack(picture, x, y) ? kPreviewBlack : kPreviewOther;
            if (preview->ReadDot(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("preview dot (%1, %2)").arg(x).arg(y)));
        }
    }
    QVERIFY(f.messages.isEmpty());
    QVERIFY(!f.form->Host().Pacing());
}

// The preview and the progress bar show what was sent: while the device does not read, the
// scan runs no more than a couple of rows ahead of the line.
void TestForm1::scanWaitsForTheLine()
{
    Fixture f;
    QVERIFY(f.pty.IsValid());
    QVERIFY(f.Start());
    f.pty.SetReading(false);
    const qint64 filler = f.pty.FillBuffer(); // the device has stopped taking bytes
    QVERIFY(filler > 0);
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);

    const int rowLine = 240 + 1;
    // The start command and the first row wait; the scan of the next row waits for them.
    QTRY_VERIFY_WITH_TIMEOUT(f.form->Link().QueuedBytes() >= rowLine + 2, kSendTimeout);
    // Nothing to wait for: a scan that ran ahead would queue more rows meanwhile, and a second
    // is many rows' time.
    QTest::qWait(1000);
    QVERIFY2(f.form->Link().QueuedBytes() <= 2 * rowLine + 2,
             qPrintable(QString::number(f.form->Link().QueuedBytes())));
    QVERIFY2(f.form->Engine().State().ScanY <= 2,
             qPrintable(QString::number(f.form->Engine().State().ScanY)));
    QCOMPARE(f.form->Engine().State().SendActive, true);

    f.pty.SetReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(f.form->Engine().State().SendActive, false, kSendTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received().size(), filler + 2 + 128 * rowLine, kSendTimeout);
    // No picture loaded: every dot reads the panel's background, not black.
    const QByteArray row = QByteArray(240, '1') + '\r';
    QCOMPARE(f.pty.Received().mid(filler), "r\r" + row.repeated(128));
}

// A frame of two pictures is a broken frame: the one on the wire is the picture shown when the
// send began, and a picture picked meanwhile is shown once the send has ended.
void TestForm1::picturePickedDuringSendWaitsForItsEnd()
{
    Fixture f;
    QVERIFY(f.Start());
    const QImage first = TestPicture();
    const QImage second = first.mirrored(true, false);
    QVERIFY(second.save(f.folder.filePath(QStringLiteral("second.png"))));
    QVERIFY(f.LoadByClick(first, QStringLiteral("first.png")));

    f.pty.SetReading(false);
    const qint64 filler = f.pty.FillBuffer(); // the send stays in its first rows
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.form->Link().QueuedBytes() > 0, kSendTimeout);
    QVERIFY(f.ClickName(QStringLiteral("second.png")));
    QVERIFY(f.form->Engine().State().SendActive);
    QVERIFY(f.messages.isEmpty());

    f.pty.SetReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(f.form->Engine().State().SendActive, false, kSendTimeout);
    const QByteArray expected = ExpectedFrame(first, ColorMode::Normal);
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received().size(), filler + expected.size(), kSendTimeout);
    QVERIFY2(f.pty.Received().mid(filler) == expected, "the frame mixes two pictures");

    // The pick was not lost: the panel shows it now, and the next send sends it.
    auto *panel = f.control<PicturePanel>("Picture1");
    int differ = 0;
    for (int y = 0; y < second.height(); ++y) {
        for (int x = 0; x < second.width(); ++x) {
            differ += (f.form->Host().Source().ReadDot(x, y) == kBlack) != IsBlack(second, x, y);
            differ += (panel->ReadDot(x, y) == kBlack) != IsBlack(second, x, y);
        }
    }
    QCOMPARE(differ, 0);
}

void TestForm1::modeButtons()
{
    Fixture f;
    QVERIFY(f.Start());
    auto *normal = f.control<QAbstractButton>("Option1");
    auto *inverted = f.control<QAbstractButton>("Option2");
    QVERIFY(!normal->isChecked());
    QVERIFY(!inverted->isChecked());
    QCOMPARE(f.form->Engine().State().Mode, ColorMode::Normal);

    QTest::mouseClick(inverted, Qt::LeftButton);
    QCOMPARE(f.form->Engine().State().Mode, ColorMode::Inverted);
    QVERIFY(inverted->isChecked() && !normal->isChecked());

    QTest::mouseClick(inverted, Qt::LeftButton); // pressed again: stays pressed
    QVERIFY(inverted->isChecked());
    QCOMPARE(f.form->Engine().State().Mode, ColorMode::Inverted);

    QTest::mouseClick(normal, Qt::LeftButton);
    QCOMPARE(f.form->Engine().State().Mode, ColorMode::Normal);
    QVERIFY(normal->isChecked() && !inverted->isChecked());
}

void TestForm1::progressEndWidth_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("dots");
    QTest::newRow("1 row: 3 points") << "1" << 4;
    QTest::newRow("128 rows: 384 points fill the frame but for a dot") << "128" << 512;
    QTest::newRow("241 rows: held within the frame") << "241" << 513;
}

void TestForm1::progressEndWidth()
{
    QFETCH(QString, height);
    QFETCH(int, dots);
    Fixture f;
    QVERIFY(f.Start());
    f.control<QLineEdit>("Text2")->setText(QStringLiteral("1"));
    f.control<QLineEdit>("Text3")->setText(height);
    const QRect frame = f.control("Shape4")->geometry();
    QVERIFY(f.Send());
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join('\n')));
    const QRect bar = f.control("Shape5")->geometry();
    QCOMPARE(bar.width(), dots);
    QCOMPARE(bar.topLeft(), frame.topLeft());
    QVERIFY(frame.contains(bar));
}

void TestForm1::lightFlashesAndRests()
{
    Fixture f;
    QVERIFY(f.Start());
    auto *light = f.control<ShapeWidget>("Shape10");
    const QPoint middle = light->geometry().center();
    QCOMPARE(f.form->grab().toImage().pixelColor(middle), QColor(64, 64, 64));

    f.form->Host().SetLight(kLightFlash);
    QCOMPARE(f.form->grab().toImage().pixelColor(middle), QColor(192, 64, 0));
    QTRY_COMPARE(light->FillColour(), QColor(64, 64, 64)); // Timer81, within 100 ms
    QCOMPARE(f.form->grab().toImage().pixelColor(middle), QColor(64, 64, 64));
}

void TestForm1::drag_data()
{
    QTest::addColumn<QString>("pressOn");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("releaseFirst");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left press on the drag area")
        << "Frame1" << Qt::LeftButton << false << QPoint(37, -11);
    QTest::newRow("right press on the drag area")
        << "Frame1" << Qt::RightButton << false << QPoint();
    QTest::newRow("released before the move") << "Frame1" << Qt::LeftButton << true << QPoint();
    QTest::newRow("press on the title") << "Label8" << Qt::LeftButton << false << QPoint();
    QTest::newRow("press on the brand mark") << "Image2" << Qt::LeftButton << false << QPoint();
    QTest::newRow("press on the source panel") << "Picture1" << Qt::LeftButton << false << QPoint();
}

void TestForm1::drag()
{
    QFETCH(QString, pressOn);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, releaseFirst);
    QFETCH(QPoint, moved);
    Fixture f;
    QVERIFY(f.Start());
    f.form->move(200, 200);
    const QPoint start = f.form->pos();
    auto *pressed = f.form->findChild<QWidget *>(pressOn);
    auto *frame1 = f.control("Frame1");
    const QPoint at(20, 8);
    QTest::mousePress(pressed, button, {}, at);
    if (releaseFirst)
        QTest::mouseRelease(pressed, button, {}, at);
    // The pointer goes to a point over the drag area, 37 dots right and 11 up of the press.
    const QPoint pressGlobal = pressed->mapToGlobal(at);
    const QPoint target = frame1->mapFromGlobal(pressGlobal + QPoint(37, -11));
    QTest::mouseMove(frame1, target);
    QCOMPARE(f.form->pos() - start, moved);
    if (!releaseFirst)
        QTest::mouseRelease(frame1, button, {}, target);

    // Released: moving on moves nothing.
    const QPoint after = f.form->pos();
    QTest::mouseMove(frame1, QPoint(100, 5));
    QCOMPARE(f.form->pos(), after);
}

void TestForm1::fileList()
{
    Fixture f;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(picture.save(f.folder.filePath("early.png")));
    QVERIFY(picture.save(f.folder.filePath("notes.txt"), "PNG"));
    QVERIFY(f.Start());
    auto *list = f.control<QListWidget>("File2");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("early.png"));

    QVERIFY(picture.save(f.folder.filePath("LATE.BMP")));
    QCOMPARE(list->count(), 1); // only "RE" re-reads the folder
    QTest::mouseClick(f.control("Label16"), Qt::LeftButton);
    QCOMPARE(list->count(), 2);

    auto *source = f.control<PicturePanel>("Picture1");
    QCOMPARE(source->ReadDot(0, 0), kPanelBackground);
    QVERIFY(f.ClickName(QStringLiteral("LATE.BMP")));
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(source->ReadDot(2, 1), kBlack);
    QCOMPARE(source->ReadDot(3, 1), kPanelBackground); // beyond the picture
    QCOMPARE(source->ReadDot(239, 127), kPanelBackground);
    QCOMPARE(source->ReadDot(240, 0), kNoColour);
}

void TestForm1::refusedPictureKeepsPrevious()
{
    Fixture f;
    QVERIFY(f.Start());
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(f.LoadByClick(picture, QStringLiteral("good.png")));
    QFile bad(f.folder.filePath("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    bad.close();
    QTest::mouseClick(f.control("Label16"), Qt::LeftButton);
    QVERIFY(f.ClickName(QStringLiteral("bad.png")));
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().contains(QLatin1String("bad.png")), qPrintable(f.messages.first()));
    QCOMPARE(f.control<PicturePanel>("Picture1")->ReadDot(0, 0), kBlack);
}

void TestForm1::settings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("messages");
    QTest::addColumn<bool>("byEnter"); // Enter in the box instead of a click on "ok"
    QTest::newRow("another baud rate") << "9600,n,8,1"
                                       << "9600,n,8,1" << 0 << false;
    QTest::newRow("refused") << "fast please"
                             << "115200,n,8,1" << 1 << false;
    QTest::newRow("another baud rate, Enter") << "9600,n,8,1"
                                              << "9600,n,8,1" << 0 << true;
    QTest::newRow("refused, Enter") << "fast please"
                                    << "115200,n,8,1" << 1 << true;
}

void TestForm1::settings()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, messages);
    QFETCH(bool, byEnter);
    Fixture f;
    QVERIFY(f.Start());
    auto *current = f.control<QLineEdit>("Text5");
    QTRY_COMPARE(current->text(), QStringLiteral("115200,n,8,1"));
    auto *changes = f.control<QLineEdit>("Text4");
    changes->setText(typed);
    if (byEnter)
        QTest::keyClick(changes, Qt::Key_Return);
    else
        QTest::mouseClick(f.control("Label12"), Qt::LeftButton);
    QCOMPARE(f.messages.size(), messages);
    current->setText(QStringLiteral("typed over")); // Timer82 puts the port's own string back
    QTRY_COMPARE(current->text(), shown);
}

void TestForm1::messageOnceForBadBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("width not a number") << "Text2"
                                        << "abc";
    QTest::newRow("width too large") << "Text2"
                                     << "256";
    QTest::newRow("height empty") << "Text3"
                                  << "";
    QTest::newRow("height too large") << "Text3"
                                      << "242";
}

void TestForm1::messageOnceForBadBox()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    Fixture f;
    QVERIFY(f.Start());
    f.form->findChild<QLineEdit *>(box)->setText(text);
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QCOMPARE(f.form->Engine().State().SendActive, 0);
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.pty.Received().isEmpty());
    QVERIFY(!f.form->Host().Pacing());
}

void TestForm1::messageOnceForPortNeverOpened()
{
    Fixture f(false);
    QVERIFY(f.Start());
    QTRY_COMPARE(f.messages.size(), 1); // the port did not open, told once the window is up
    QVERIFY2(f.messages.last().contains(QLatin1String("/dev/morvane-no-such-port")),
             qPrintable(f.messages.last()));
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QCOMPARE(f.messages.size(), 2); // the start command did not go out
    QCOMPARE(f.form->Engine().State().SendActive, 0);
    QVERIFY(!f.form->Host().Pacing());
}

// A port a `morvane serve` owns: ">>" hands the panel's dots to the hook, which tells how it
// went; a hook that finds no service leaves ">>" to the window's own send, and its message.
void TestForm1::serviceThatOwnsThePortTakesTheFrame()
{
    Fixture f(false);
    std::optional<QString> device;
    QImage handed;
    bool serviceThere = true;
    f.form->SetHandOverHook(
        [&](const QString &port, const QImage &dots, std::function<void(const QString &)> done) {
            if (!serviceThere)
                return false;
            device = port;
            handed = dots;
            done(QStringLiteral("the device is gone"));
            return true;
        });
    QVERIFY(f.Start());
    QTRY_COMPARE(f.messages.size(), 1); // the port did not open
    QVERIFY(f.LoadByClick(TestPicture(), QStringLiteral("dot.png")));
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QCOMPARE(device, QStringLiteral("/dev/morvane-no-such-port"));
    QCOMPARE(handed, f.form->Host().Source().Image());
    QCOMPARE(f.messages.size(), 2);
    QCOMPARE(f.messages.last(), QStringLiteral("the device is gone"));
    QVERIFY(!f.form->Host().Pacing());

    serviceThere = false;
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QCOMPARE(f.messages.size(), 3); // the window's own try: the start command did not go out
    QVERIFY(f.messages.last().contains(QLatin1String("/dev/morvane-no-such-port")));
}

void TestForm1::messageOnceForDeviceGone()
{
    Fixture f;
    QVERIFY(f.Start());
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.pty.Received().size() > 10 * 241, kSendTimeout);
    f.pty.CloseMaster();
    QTRY_COMPARE_WITH_TIMEOUT(f.form->Engine().State().SendActive, false, kSendTimeout);
    QTRY_COMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().contains(QLatin1String("stopped after")),
             qPrintable(f.messages.first()));
    QTest::qWait(200); // nothing to wait for: a second report of the same loss would come by now
    QCOMPARE(f.messages.size(), 1);
}

void TestForm1::messageBoxCarriesTitle()
{
    Form1 form(QStringLiteral("/dev/morvane-no-such-port"), QString());
    BoxReader box;
    form.ShowMessage(QStringLiteral("The device is not there."));
    QVERIFY(box.seen);
    QCOMPARE(box.title, QStringLiteral("Morvane 1.0 "));
    QCOMPARE(box.text, QStringLiteral("The device is not there."));
    QCOMPARE(box.buttons, QStringList { "OK" });
}

void TestForm1::namesAndTypedTextShowAsThemselves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typedSettings");
    QTest::newRow("file name with markup") << "<h1>A<font color=#efefef>secret.bmp" << QString();
    QTest::newRow("typed settings with markup") << QString() << "<s>9600</s>,n,8,1";
}

void TestForm1::namesAndTypedTextShowAsThemselves()
{
    QFETCH(QString, name);
    QFETCH(QString, typedSettings);
    QTemporaryDir folder;
    PtyPair pty;
    Form1 form(pty.SlavePath(), folder.path());
    form.Initialise();
    BoxReader box;
    if (!name.isEmpty()) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        form.LoadSourcePicture(name);
        QTRY_VERIFY_WITH_TIMEOUT(box.seen, 10000);
    } else {
        form.findChild<QLineEdit *>(QStringLiteral("Text4"))->setText(typedSettings);
        form.ApplySettings();
    }
    QVERIFY(box.seen);
    QCOMPARE(box.labelFormat, Qt::PlainText);
    QVERIFY2(box.text.contains(name.isEmpty() ? QStringLiteral("<s>9600</s>") : name),
             qPrintable(box.text));
}

// The close box ends the program at once, but every row the preview shows as sent reaches
// the device, also when the line was slow to take them.
void TestForm1::rowsShownAsSentAreNotLostAtClose()
{
    Fixture f;
    QVERIFY(f.Start());
    f.pty.SetReading(false);
    const qint64 filler = f.pty.FillBuffer();
    QVERIFY(filler > 0);
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    constexpr qint64 rowLine = 241;
    // Rows wait in the program's own queue: the line takes nothing.
    QTRY_VERIFY_WITH_TIMEOUT(f.form->Link().QueuedBytes() >= rowLine, kSendTimeout);
    const int rowsShown = f.form->Engine().State().ScanY;
    QVERIFY(rowsShown >= 1);

    f.pty.SetReading(true);
    bool ended = false;
    f.form->SetEndHook([&] { ended = true; });
    QTest::mouseClick(f.control("Image1"), Qt::LeftButton); // the close box
    QVERIFY(ended);
    f.form.reset(); // the program ends: its port closes

    const qint64 expected = filler + 2 + rowsShown * rowLine;
    QTRY_VERIFY_WITH_TIMEOUT(f.pty.Received().size() >= expected, 5000);
    QCOMPARE(f.pty.Received().mid(filler, 2), QByteArray("r\r"));
}

// A device that reads 1,000 bytes a second, a few at a time: the line takes the rows in steps
// with pauses of seconds between them, and closing once the bar is full still delivers every
// row the bar shows as sent.
void TestForm1::rowsShownAsSentReachASlowDeviceAtClose()
{
    Fixture f;
    QVERIFY(f.Start());
    // One row: the frame is whole and the bar full while it waits in the program's queue (the
    // scan runs at most one row ahead of the line).
    constexpr int rows = 1;
    constexpr qint64 rowLine = 241;
    f.control<QLineEdit>("Text3")->setText(QString::number(rows));
    f.pty.SetReading(false);
    const qint64 filler = f.pty.FillBuffer();
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f.form->Engine().State().SendActive, false, kSendTimeout);
    QCOMPARE(f.form->Link().HeldBytes(), 2 + rows * rowLine);
    f.pty.StartSlowReader(1000);

    bool ended = false;
    f.form->SetEndHook([&] { ended = true; });
    QTest::mouseClick(f.control("Image1"), Qt::LeftButton); // the close box
    QVERIFY(ended);
    f.form.reset(); // the program ends: its port closes
    f.pty.StopSlowReader();
    f.pty.SetReading(true);

    // The rest is in the pseudo-terminal by now and arrives at once.
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received().size(), filler + 2 + rows * rowLine, 5000);
    QCOMPARE(f.pty.Received().mid(filler, 2), QByteArray("r\r"));
}

void TestForm1::remembersChoicesBetweenRuns()
{
    QTemporaryDir dir;
    PtyPair first;
    PtyPair second;
    QSettings store(dir.filePath(QStringLiteral("morvane.conf")), QSettings::IniFormat);
    Convert::Choice conversion;
    conversion.mode = Convert::Mode::FloydSteinberg;
    conversion.fit = Convert::Fit::Fit;
    conversion.rotation = 90;
    {
        Form1 form(first.SlavePath(), dir.path(), &store);
        QStringList messages;
        form.SetMessageHook([&](const QString &m) { messages << m; });
        form.Initialise();
        QTest::mouseClick(form.findChild<QWidget *>(QStringLiteral("Option2")), Qt::LeftButton);
        form.findChild<QLineEdit *>(QStringLiteral("Text4"))->setText(QStringLiteral("9600,n,8,1"));
        form.ApplySettings();
        form.ChangeDevice(second.SlavePath());
        form.SetRowPause(5);
        form.SetConversion(conversion);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    }
    // The next start names no device: the remembered one is opened, with all the rest.
    Form1 form(QString(), dir.path(), &store);
    QStringList messages;
    form.SetMessageHook([&](const QString &m) { messages << m; });
    form.Initialise();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
    QCOMPARE(form.Link().Device(), second.SlavePath());
    QVERIFY(form.Link().IsOpen());
    QVERIFY(form.windowTitle().endsWith(second.SlavePath()));
    QVERIFY(form.findChild<QLineEdit *>(QStringLiteral("Text5"))
                ->toolTip()
                .contains(second.SlavePath()));
    QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("Text4"))->text(),
             QStringLiteral("9600,n,8,1"));
    QCOMPARE(FormatPortSettings(*form.Link().ShowSettings()), QStringLiteral("9600,n,8,1"));
    QCOMPARE(form.Engine().State().Mode, ColorMode::Inverted);
    QVERIFY(form.findChild<QAbstractButton *>(QStringLiteral("Option2"))->isChecked());
    QCOMPARE(form.Host().RowPause(), 5);
    QVERIFY(form.Choices().conversion == conversion);
}

void TestForm1::portMenuListsThePortsAndThePauses()
{
    Fixture f;
    QVERIFY(f.Start());
    auto *menu = f.form->findChild<PortMenu *>();
    QVERIFY(menu);
    menu->Prepare(f.form->Link().Device(), 10, false);
    QStringList texts;
    QAction *current = nullptr;
    for (QAction *action : menu->actions()) {
        texts << action->text();
        if (action->isChecked())
            current = action;
    }
    // A pseudo-terminal is no port the system lists; the one in use is there all the same.
    QVERIFY(current);
    QCOMPARE(current->text(), f.pty.SlavePath());
    QVERIFY(texts.contains(QStringLiteral("Other device…")));
    // The pause: any that --row-delay takes, the one in use shown.
    auto *pause = menu->findChild<QSpinBox *>(QStringLiteral("RowPauseBox"));
    QVERIFY(pause);
    QCOMPARE(pause->value(), 10);
    QCOMPARE(pause->minimum(), 0);
    QCOMPARE(pause->maximum(), 1000);
    QCOMPARE(pause->specialValueText(), QStringLiteral("No pause"));
    QSignalSpy chosen(menu, &PortMenu::RowPauseChosen);
    pause->setValue(1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(f.form->Host().RowPause(), 1);
    pause->setValue(750);
    QCOMPARE(f.form->Host().RowPause(), 750);

    // The pace: nominal unless chosen, the choice taken by the send's host at once.
    auto *paces = menu->findChild<QMenu *>(QStringLiteral("PaceMenu"));
    QVERIFY(paces);
    auto *nominal = paces->findChild<QAction *>(QStringLiteral("NominalPace"));
    auto *byLine = paces->findChild<QAction *>(QStringLiteral("LinePace"));
    QVERIFY(nominal && byLine);
    QVERIFY(nominal->isChecked() && !byLine->isChecked());
    byLine->trigger();
    QCOMPARE(f.form->Host().CurrentPaceMode(), PaceMode::Line);
    // Made anew each time the menu opens, the last one's submenus gone; it shows the pace in use.
    menu->Prepare(f.form->Link().Device(), 1, true);
    QCOMPARE(menu->findChildren<QMenu *>(QStringLiteral("PaceMenu")).size(), 1);
    paces = menu->findChild<QMenu *>(QStringLiteral("PaceMenu"));
    QVERIFY(paces->findChild<QAction *>(QStringLiteral("LinePace"))->isChecked());
    QVERIFY(!paces->findChild<QAction *>(QStringLiteral("NominalPace"))->isChecked());
}

// A text shown instead of the picture last picked stays the source when the port already in
// use is picked again from the menu: the text's frame is what goes out next.
void TestForm1::pickingAPortKeepsTheSource()
{
    Fixture f;
    QVERIFY(f.Start());
    QVERIFY(f.LoadByClick(TestPicture(), QStringLiteral("squares.png")));
    f.form->ShowText(QStringLiteral("KEEP ME"));
    const QImage text = f.form->Host().Source().Image();
    auto *menu = f.form->findChild<PortMenu *>();
    QVERIFY(menu);
    menu->Prepare(f.form->Link().Device(), 0, false);
    QAction *current = nullptr;
    for (QAction *action : menu->actions())
        if (action->isChecked())
            current = action;
    QVERIFY(current);
    current->trigger();
    QVERIFY(f.LoadDone());
    QCOMPARE(f.form->Host().Source().Image(), text);

    QVERIFY(f.Send());
    const QByteArray expected = ExpectedFrame(text, ColorMode::Normal);
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received().size(), expected.size(), kSendTimeout);
    QCOMPARE(f.pty.Received(), expected);
}

void TestForm1::conversionRedrawsTheSourceAtOnce()
{
    Fixture f;
    QVERIFY(f.Start());
    QImage grey(100, 50, QImage::Format_RGB32);
    grey.fill(QColor(150, 150, 150));
    for (int x = 0; x < 50; ++x)
        for (int y = 0; y < 50; ++y)
            grey.setPixelColor(x, y, QColor(40, 40, 40));
    QVERIFY(f.LoadByClick(grey, QStringLiteral("grey.png")));
    auto *source = f.control<PicturePanel>("Picture1");
    QCOMPARE(source->ReadDot(10, 10), Rgb(40, 40, 40)); // as drawn: not black, sent as 1

    Convert::Choice choice;
    choice.mode = Convert::Mode::Threshold;
    choice.threshold = 100;
    f.form->SetConversion(choice);
    QVERIFY(f.LoadDone());
    QCOMPARE(source->ReadDot(10, 10), kBlack);
    QCOMPARE(source->ReadDot(60, 10), Rgb(255, 255, 255));
    QVERIFY(source->toolTip().contains(QStringLiteral("cut at 100")));

    // What the panel shows is what goes out.
    f.control<QLineEdit>("Text2")->setText(QStringLiteral("100"));
    f.control<QLineEdit>("Text3")->setText(QStringLiteral("1"));
    QVERIFY(f.Send());
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received(),
                              QByteArray("r\r") + QByteArray(50, '0') + QByteArray(50, '1') + "\r",
                              kSendTimeout);
}

void TestForm1::keyboardReachesTheButtons()
{
    Fixture f;
    QVERIFY(f.Start());
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    f.control<QLineEdit>("Text2")->setText(QStringLiteral("3"));
    f.control<QLineEdit>("Text3")->setText(QStringLiteral("1"));
    QTest::keyClick(f.form.get(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.Received(), QByteArray("r\r111\r"), kSendTimeout);

    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(picture.save(f.folder.filePath(QStringLiteral("late.png"))));
    auto *refresh = f.control("Label16");
    QCOMPARE(refresh->focusPolicy(), Qt::TabFocus);
    refresh->setFocus();
    QTest::keyClick(refresh, Qt::Key_Space);
    auto *list = f.control<QListWidget>("File2");
    QCOMPARE(list->count(), 1);

    // Enter on the list loads the current name as a click does.
    list->setFocus();
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(f.LoadDone());
    QCOMPARE(f.control<PicturePanel>("Picture1")->ReadDot(0, 0), kBlack);
}

void TestForm1::buttonsAreButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Effect>("effect");
    const struct
    {
        const char *row, *name;
        Effect effect;
    } buttons[] = {
        { ">>", "Label3", Effect::Send },          { "RE", "Label16", Effect::Refresh },
        { "ok", "Label12", Effect::Apply },        { "close box", "Image1", Effect::Close },
        { "brand mark", "Image2", Effect::Maker },
    };
    for (const auto &b : buttons) {
        for (const auto &[key, keyName] :
             { std::pair(Qt::Key_Space, "Space"), std::pair(Qt::Key_Return, "Return"),
               std::pair(Qt::Key_Enter, "Enter") })
            QTest::addRow("%s, %s", b.row, keyName)
                << QString::fromLatin1(b.name) << key << b.effect;
    }
}

// The window's clicked captions and click areas are buttons to a screen reader, named as
// their tooltips' neighbours say; with the focus, a key presses them once, and they do what
// a click does and nothing else.
void TestForm1::buttonsAreButtons()
{
    QFETCH(QString, name);
    QFETCH(Qt::Key, key);
    QFETCH(Effect, effect);
    Fixture f;
    PageCatcher pages;
    bool ended = false;
    f.form->SetEndHook([&] { ended = true; });
    QVERIFY(f.Start());
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    auto *list = f.control<QListWidget>("File2");
    auto *current = f.control<QLineEdit>("Text5");
    QTRY_COMPARE(current->text(), QStringLiteral("115200,n,8,1"));
    // Each effect made ready, so a button that did another's deed would be seen.
    f.control<QLineEdit>("Text2")->setText(QStringLiteral("3"));
    f.control<QLineEdit>("Text3")->setText(QStringLiteral("1"));
    f.control<QLineEdit>("Text4")->setText(QStringLiteral("9600,n,8,1"));
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(picture.save(f.folder.filePath(QStringLiteral("late.png"))));
    QCOMPARE(list->count(), 0);

    auto *button = f.control<QAbstractButton>(qPrintable(name));
    QVERIFY2(button, "not a button");
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(button);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Button);
    QVERIFY(!button->accessibleName().isEmpty());
    QCOMPARE(reader->text(QAccessible::Name), button->accessibleName());
    QVERIFY(reader->state().focusable);

    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), button);
    QTest::keyClick(button, key);
    QCOMPARE(clicks.size(), 1);

    // Each deed is done before the key returns; read before the list's own watch of the
    // folder could add the name.
    const auto done = [&](Effect e) {
        switch (e) {
        case Effect::Send:
            return f.form->Host().Pacing();
        case Effect::Refresh:
            return list->count() == 1;
        case Effect::Apply:
            return f.form->Choices().settings == QLatin1String("9600,n,8,1");
        case Effect::Close:
            return ended;
        case Effect::Maker:
            return pages.opened == QList<QUrl> { QUrl(QString::fromLatin1(Form1::kMakerUrl)) };
        }
        return false;
    };
    QList<Effect> effects;
    for (const Effect e :
         { Effect::Send, Effect::Refresh, Effect::Apply, Effect::Close, Effect::Maker }) {
        if (done(e))
            effects << e;
    }
    QCOMPARE(effects, QList<Effect> { effect });
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join('\n')));
}

void TestForm1::buttonsLookAsTheirLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("ink");
    QTest::addColumn<QColor>("back"); // invalid: none
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("align");
    const int topLeft = Qt::AlignLeft | Qt::AlignTop;
    QTest::newRow(">>") << "Label3" << kAccent << kWindowColour << false << 11.25 << true
                        << topLeft;
    QTest::newRow("RE") << "Label16" << kLabelText << QColor() << true << 9.75 << false << topLeft;
    QTest::newRow("ok, centred") << "Label12" << kLabelText << kWindowColour << true << 8.25
                                 << false << int(Qt::AlignCenter);
}

// The buttons show dot for dot what the captions they replaced showed: labels that could take
// the focus, which lay their text out as a text document (a centred one to a fraction of a
// dot). Pressed, they look the same.
void TestForm1::buttonsLookAsTheirLabels()
{
    QFETCH(QString, name);
    QFETCH(QColor, ink);
    QFETCH(QColor, back);
    QFETCH(bool, bordered);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(int, align);
    Fixture f;
    QVERIFY(f.Start());
    auto *button = f.control<QAbstractButton>(qPrintable(name));
    QVERIFY(button);
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus(); // its frame is no part of the look
    const QRect place = button->geometry();
    const auto look = [&] { return f.form->grab().toImage().copy(place); };
    const QImage asButton = look();
    button->setDown(true);
    const QImage pressed = look();
    button->setDown(false);

    button->hide();
    QLabel label(button->text(), f.form.get());
    label.setStyleSheet(LabelSheet(ink, back, bordered));
    label.setFont(UiFont(points, bold));
    label.setAlignment(Qt::Alignment(align));
    label.setIndent(0);
    label.setMargin(0);
    label.setFocusPolicy(Qt::TabFocus);
    label.setGeometry(place);
    label.stackUnder(button); // under the frames that lie over the button's edges
    label.show();
    const QImage asLabel = look();
    QCOMPARE(asButton, asLabel);
    QCOMPARE(pressed, asLabel);
}

// Tab goes row by row, left to right; the two colour buttons are one stop, as radio buttons
// are (the arrow keys go between them).
void TestForm1::tabFollowsTheLayout()
{
    Fixture f;
    QVERIFY(f.Start());
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    const QStringList layout { "Image2", "Image1",  "Picture1", "Label3", "Text2",   "Text3",
                               "File2",  "Label16", "Text5",    "Text4",  "Label12", "Option1" };
    f.control("Image2")->setFocus();
    QStringList visited;
    for (int i = 0; i < layout.size() + 1; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, layout + QStringList { "Image2" });
}

void TestForm1::focusIsVisible_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : { "Image2", "Image1", "Picture1", "Label3", "Text2", "Text3", "File2",
                              "Label16", "Text5", "Text4", "Label12", "Option1", "Option2" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The control with the focus is framed in the focus colour, all round; without the focus, no
// dot of its edge has that colour.
void TestForm1::focusIsVisible()
{
    QFETCH(QString, name);
    Fixture f;
    QVERIFY(f.Start());
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
    QWidget *control = f.form->findChild<QWidget *>(name);
    QVERIFY(control);
    QVERIFY(control->focusPolicy() & Qt::TabFocus);
    // The share of the control's outermost dots that are in the focus colour.
    const auto edgeInFocusColour = [&] {
        const QImage window = f.form->grab().toImage();
        const QRect edge = control->geometry();
        QList<QPoint> dots;
        for (int x = edge.left(); x <= edge.right(); ++x)
            dots << QPoint(x, edge.top()) << QPoint(x, edge.bottom());
        for (int y = edge.top() + 1; y < edge.bottom(); ++y)
            dots << QPoint(edge.left(), y) << QPoint(edge.right(), y);
        const auto found = std::count_if(dots.begin(), dots.end(), [&](QPoint dot) {
            return window.pixelColor(dot) == kFocusColour;
        });
        return double(found) / double(dots.size());
    };
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    QCOMPARE(edgeInFocusColour(), 0.0);
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(edgeInFocusColour(), 1.0);
}

// The settings panel's frame takes no clicks of its own: a right-click on it between its
// boxes still opens the port menu.
void TestForm1::settingsFrameOpensThePortMenu()
{
    Fixture f;
    QVERIFY(f.Start());
    auto *menu = f.form->findChild<PortMenu *>();
    QVERIFY(menu);
    const QRect frame = f.control("Shape12")->geometry();
    QPoint spot;
    for (int y = frame.top() + 1; y < frame.bottom() && spot.isNull(); ++y)
        for (int x = frame.left() + 1; x < frame.right() && spot.isNull(); ++x)
            if (!f.form->childAt(x, y))
                spot = QPoint(x, y);
    QVERIFY(!spot.isNull());
    QContextMenuEvent click(QContextMenuEvent::Mouse, spot, f.form->mapToGlobal(spot));
    QApplication::sendEvent(f.form.get(), &click);
    QTRY_VERIFY(menu->isVisible());
    menu->close();
}

void TestForm1::progressBarTellsTheRowsSent()
{
    Fixture f;
    QVERIFY(f.Start());
    f.control<QLineEdit>("Text2")->setText(QStringLiteral("3"));
    f.control<QLineEdit>("Text3")->setText(QStringLiteral("2"));
    QVERIFY(f.Send());
    const QPoint bar = f.control("Shape4")->geometry().center();
    QHelpEvent ask(QEvent::ToolTip, bar, f.form->mapToGlobal(bar));
    QApplication::sendEvent(f.form.get(), &ask);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("Rows sent: 2"));
    QToolTip::hideText();
}

namespace {

// The settings file's folder holds, for the rows to name: "file", a regular file; "null", a
// link to /dev/null. "%DIR%" in a row stands for the folder.
bool MakeThingsToName(const QTemporaryDir &dir)
{
    QFile file(dir.filePath(QStringLiteral("file")));
    return file.open(QIODevice::WriteOnly) && file.write("not a port") > 0
        && QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("null")));
}

QString InDir(QString text, const QTemporaryDir &dir)
{
    return text.replace(QStringLiteral("%DIR%"), dir.path());
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestForm1::settingsThatAreNoFileAreSetAside_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a link to a device without end") << "device";
}

// A settings file that is a FIFO or a device is set aside before anything opens it: the
// window starts (neither waiting on the FIFO nor reading /dev/zero without end) and says so.
void TestForm1::settingsThatAreNoFileAreSetAside()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Morvane.conf"));
    const QByteArray name = QFile::encodeName(path);
    if (what == QLatin1String("fifo"))
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    else
        QVERIFY(::symlink("/dev/zero", name.constData()) == 0);
    Preferences::SetAsideUnlessRegular(path);
    QSettings store(path, QSettings::IniFormat);
    QTemporaryDir folder;
    Form1 form(QString(), folder.path(), &store);
    QStringList messages;
    form.SetMessageHook([&](const QString &m) { messages << m; });
    form.Initialise();
    QCOMPARE(form.Choices().problems.size(), 1);
    QCOMPARE(form.Choices().problems.first().kind, PreferencesProblem::Kind::FileSetAside);
    QVERIFY(QFileInfo(path + QStringLiteral(".bad")).exists()
            || QFileInfo(path + QStringLiteral(".bad")).isSymLink());
    QVERIFY(QFileInfo(path).isFile());
}

void TestForm1::remembersOnlyWhatItCanRead_data()
{
    using Kind = PreferencesProblem::Kind;
    QTest::addColumn<QByteArray>("contents"); // of the settings file
    QTest::addColumn<QString>("device"); // remembered
    QTest::addColumn<bool>("inverted"); // the colour mode remembered
    QTest::addColumn<int>("problem"); // told of; a file set aside is moved to .bad

    const QByteArray mode("[send]\ncolorMode=inverted\n");
    const auto withDevice
        = [&](const QByteArray &device) { return "[port]\ndevice=" + device + "\n" + mode; };
    QTest::newRow("a character device")
        << withDevice("/dev/null") << QStringLiteral("/dev/null") << true << int(Kind::None);
    QTest::newRow("a link to a character device")
        << withDevice("%DIR%/null") << QStringLiteral("%DIR%/null") << true << int(Kind::None);
    // Opening a name that is not there does no harm, and says so: an adapter unplugged at
    // start is still the one remembered.
    QTest::newRow("a device not plugged in")
        << withDevice("/dev/morvane-unplugged") << QStringLiteral("/dev/morvane-unplugged") << true
        << int(Kind::None);

    QTest::newRow("a device of 10 MB") << withDevice("/dev/" + QByteArray(10'000'000, 'x'))
                                       << QString() << true << int(Kind::DeviceNotAPath);
    QTest::newRow("a device with control characters, escaped as Qt writes them")
        << withDevice("/dev/null\\x1b[2J\\n") << QString() << true << int(Kind::DeviceNotAPath);
    QTest::newRow("a regular file as device")
        << withDevice("%DIR%/file") << QString() << true << int(Kind::DeviceNotADevice);
    QTest::newRow("a folder as device")
        << withDevice("%DIR%") << QString() << true << int(Kind::DeviceNotADevice);

    QByteArray garbage(75'000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + i / 251) % 256);
    QTest::newRow("binary garbage") << garbage << QString() << false << int(Kind::FileSetAside);
    QTest::newRow("a raw control character")
        << withDevice("/dev/null\x1b[2J") << QString() << false << int(Kind::FileSetAside);
    QTest::newRow("lines Qt cannot read") << "[port\ndevice=/dev/null\nnot a setting\n" + mode
                                          << QString() << false << int(Kind::FileSetAside);
}

void TestForm1::remembersOnlyWhatItCanRead()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, device);
    QFETCH(bool, inverted);
    QFETCH(int, problem);
    const bool setAside = problem == int(PreferencesProblem::Kind::FileSetAside);

    QTemporaryDir dir;
    QVERIFY(MakeThingsToName(dir));
    const QString path = dir.filePath(QStringLiteral("Morvane.conf"));
    const QByteArray written = InDir(QString::fromLatin1(contents), dir).toLatin1();
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(written) == written.size());
    }
    device = InDir(device, dir);

    {
        // Read as the window reads it at start-up, which tells what it refused.
        QSettings store(path, QSettings::IniFormat);
        QTemporaryDir folder;
        Form1 form(QString(), folder.path(), &store);
        QStringList messages;
        form.SetMessageHook([&](const QString &m) { messages << m; });
        form.Initialise();
        form.show();
        const Preferences &remembered = form.Choices();
        QCOMPARE(remembered.device, device);
        QCOMPARE(remembered.mode, inverted ? ColorMode::Inverted : ColorMode::Normal);
        QCOMPARE(remembered.problems.size(), problem == 0 ? 0 : 1);
        if (problem != 0) {
            QCOMPARE(int(remembered.problems.first().kind), problem);
            // Told in a few words that neither carry a huge value nor move the terminal.
            const QString told = Messages::Remembered(remembered.problems.first());
            QVERIFY2(!told.isEmpty() && told.size() < 600, qPrintable(told.left(600)));
            QVERIFY2(std::none_of(told.begin(), told.end(),
                                  [](QChar c) { return c.category() == QChar::Other_Control; }),
                     qPrintable(told));
            QTRY_VERIFY2(messages.join('\n').contains(told), qPrintable(messages.join('\n')));
        }
    }

    // What is on disk now is a sound file that gives the same, with nothing refused to tell.
    QCOMPARE(QFile::exists(path + QStringLiteral(".bad")), setAside);
    if (setAside)
        QCOMPARE(ReadAll(path + QStringLiteral(".bad")), written);
    const QByteArray now = ReadAll(path);
    QVERIFY2(now.size() < 1000, qPrintable(QString::number(now.size())));
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(again.status(), QSettings::NoError);
    const Preferences reread = Preferences::Load(again);
    QCOMPARE(reread.device, device);
    QCOMPARE(reread.mode, inverted ? ColorMode::Inverted : ColorMode::Normal);
    QVERIFY(reread.problems.isEmpty());
}

void TestForm1::savesOnlyADeviceItWouldOpen_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("kept");

    QTest::newRow("a character device") << QStringLiteral("/dev/null") << true;
    QTest::newRow("a link to a character device") << QStringLiteral("%DIR%/null") << true;
    QTest::newRow("a device not plugged in") << QStringLiteral("/dev/morvane-unplugged") << true;
    QTest::newRow("a regular file") << QStringLiteral("%DIR%/file") << false;
    QTest::newRow("a folder") << QStringLiteral("%DIR%") << false;
    QTest::newRow("a path of 4,097 bytes")
        << QStringLiteral("/dev/") + QString(4092, QLatin1Char('x')) << false;
    QTest::newRow("a control character") << QStringLiteral("/dev/null\x1b[2J") << false;
}

void TestForm1::savesOnlyADeviceItWouldOpen()
{
    QFETCH(QString, device);
    QFETCH(bool, kept);

    QTemporaryDir dir;
    QVERIFY(MakeThingsToName(dir));
    const QString path = dir.filePath(QStringLiteral("Morvane.conf"));
    Preferences chosen;
    chosen.device = InDir(device, dir);
    chosen.mode = ColorMode::Inverted;
    {
        QSettings store(path, QSettings::IniFormat);
        chosen.Save(store);
    }
    QSettings again(path, QSettings::IniFormat);
    QCOMPARE(again.value(QStringLiteral("port/device")).toString(),
             kept ? chosen.device : QString());
    QCOMPARE(again.value(QStringLiteral("send/colorMode")).toString(), QStringLiteral("inverted"));
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
