#include "engine/colour.h"
#include "engine/lineprotocol.h"
#include "ptypair.h"
#include "ui/form1.h"
#include "ui/picturepanel.h"
#include "ui/shapewidget.h"
#include "ui/twips.h"
#include "ui/uifont.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Long enough for any machine; the tests wait for a state, never for a time.
constexpr int kSendTimeout = 120000;

// A window as the program runs it: a picture folder of its own, a pseudo-terminal as its
// port, initialised and shown; messages are recorded instead of shown.
struct Fixture
{
    explicit Fixture(bool withPort = true)
        : form(withPort ? pty.slavePath() : QStringLiteral("/dev/morvane-no-such-port"),
               folder.path())
    {
        pty.startReading();
        form.setMessageHook([this](const QString &message) { messages << message; });
    }

    template<typename T = QWidget> T *control(const char *name)
    {
        return form.findChild<T *>(QLatin1String(name));
    }

    void Start()
    {
        form.Initialise();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

    // Saves a picture into the folder, re-reads the list and clicks the picture's name.
    void LoadByClick(const QImage &picture, const QString &name)
    {
        QVERIFY(picture.save(folder.filePath(name)));
        QTest::mouseClick(control("Label16"), Qt::LeftButton);
        ClickName(name);
    }

    void ClickName(const QString &name)
    {
        auto *list = control<QListWidget>("File2");
        const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(items.first()).center());
    }

    void Send()
    {
        QTest::mouseClick(control("Label3"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(form.engine().State().SendActive, 0, kSendTimeout);
    }

    QTemporaryDir folder;
    PtyPair pty;
    Form1 form;
    QStringList messages;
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
    void messageOnceForDeviceGone();
    void messageBoxCarriesTitle();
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
    QWidget *control = name == QLatin1String("Form1") ? &f.form : f.form.findChild<QWidget *>(name);
    QVERIFY(control);
    // Twips to dots by hand, 15 twips to the dot, rounded to the nearest dot.
    auto dots = [](int t) { return int(std::lround(t / 15.0)); };
    const QRect expected(dots(twips.left()), dots(twips.top()), dots(twips.width()),
                         dots(twips.height()));
    if (control == &f.form)
        QCOMPARE(f.form.size(), expected.size());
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
    const QObjectList children = f.form.children();
    const qsizetype frontIndex = children.indexOf(f.form.findChild<QWidget *>(front));
    const qsizetype backIndex = children.indexOf(f.form.findChild<QWidget *>(back));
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
    const QFont font = f.form.findChild<QWidget *>(name)->font();
    QCOMPARE(font.family(), UiFontFamily());
    QCOMPARE(font.pointSizeF(), points);
    QCOMPARE(font.bold(), bold);
    // The captions are Chinese: the face must have their characters.
    QVERIFY(
        QFontDatabase::writingSystems(UiFontFamily()).contains(QFontDatabase::SimplifiedChinese));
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
    f.Start();
    const QImage shot = f.form.grab().toImage();
    QCOMPARE(shot.pixelColor(Dots(twips.x()), Dots(twips.y())), colour);
}

void TestForm1::timers()
{
    Fixture f;
    for (int i = 1; i <= 65; ++i) {
        auto *timer = f.control<QTimer>(qPrintable(QStringLiteral("Timer%1").arg(i)));
        QVERIFY2(timer, qPrintable(QStringLiteral("Timer%1").arg(i)));
        QCOMPARE(timer->interval(), 1);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        QVERIFY(!timer->isActive());
    }
    QVERIFY(!f.control<QTimer>("Timer66"));
    QCOMPARE(f.control<QTimer>("Timer81")->interval(), 100);
    QVERIFY(f.control<QTimer>("Timer81")->isActive());
    QCOMPARE(f.control<QTimer>("Timer82")->interval(), 500);
    QVERIFY(f.control<QTimer>("Timer82")->isActive());
}

void TestForm1::sendsWholeFrame_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("mode");
    QTest::newRow("normal, as initialised") << QString() << LineProtocol::kNormalMode;
    QTest::newRow("normal, by its button") << "Option1" << LineProtocol::kNormalMode;
    QTest::newRow("inverted") << "Option2" << LineProtocol::kInvertedMode;
}

void TestForm1::sendsWholeFrame()
{
    QFETCH(QString, option);
    QFETCH(int, mode);
    Fixture f;
    QVERIFY(f.pty.isValid());
    f.Start();
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join('\n')));
    const QImage picture = TestPicture();
    f.LoadByClick(picture, QStringLiteral("squares.png"));
    if (!option.isEmpty())
        QTest::mouseClick(f.form.findChild<QWidget *>(option), Qt::LeftButton);

    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QVERIFY(f.control<QTimer>("Timer65")->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(f.form.engine().State().SendActive, 0, kSendTimeout);

    QByteArray expected("r\r");
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 240; ++x)
            expected += LineProtocol::DotChar(IsBlack(picture, x, y), mode);
        expected += '\r';
    }
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.received().size(), expected.size(), kSendTimeout);
    QCOMPARE(f.pty.received(), expected);

    auto *preview = f.control<PicturePanel>("Picture2");
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 240; ++x) {
            const Colour want = IsBlack(picture, x, y) ? kPreviewBlack : kPreviewOther;
            if (preview->ReadDot(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("preview dot (%1, %2)").arg(x).arg(y)));
        }
    }
    QVERIFY(f.messages.isEmpty());
    QVERIFY(!f.control<QTimer>("Timer1")->isActive());
}

// The preview and the progress bar show what was sent: while the device does not read, the
// scan runs no more than a couple of rows ahead of the line.
void TestForm1::scanWaitsForTheLine()
{
    Fixture f;
    QVERIFY(f.pty.isValid());
    f.Start();
    f.pty.setReading(false);
    const qint64 filler = f.pty.fillBuffer(); // the device has stopped taking bytes
    QVERIFY(filler > 0);
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);

    const int rowLine = 240 + 1;
    QTRY_VERIFY_WITH_TIMEOUT(f.form.link().QueuedBytes() >= 2 * rowLine, kSendTimeout);
    QTest::qWait(1000);
    QVERIFY2(f.form.link().QueuedBytes() <= 3 * rowLine + 2,
             qPrintable(QString::number(f.form.link().QueuedBytes())));
    QVERIFY2(f.form.engine().State().ScanY <= 3,
             qPrintable(QString::number(f.form.engine().State().ScanY)));
    QCOMPARE(f.form.engine().State().SendActive, 1);

    f.pty.setReading(true);
    QTRY_COMPARE_WITH_TIMEOUT(f.form.engine().State().SendActive, 0, kSendTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(f.pty.received().size(), filler + 2 + 128 * rowLine, kSendTimeout);
    // No picture loaded: every dot reads the panel's background, not black.
    const QByteArray row = QByteArray(240, '1') + '\r';
    QCOMPARE(f.pty.received().mid(filler), "r\r" + row.repeated(128));
}

void TestForm1::modeButtons()
{
    Fixture f;
    f.Start();
    auto *normal = f.control<QAbstractButton>("Option1");
    auto *inverted = f.control<QAbstractButton>("Option2");
    QVERIFY(!normal->isChecked());
    QVERIFY(!inverted->isChecked());
    QCOMPARE(f.form.engine().State().ColorMode, LineProtocol::kNormalMode);

    QTest::mouseClick(inverted, Qt::LeftButton);
    QCOMPARE(f.form.engine().State().ColorMode, LineProtocol::kInvertedMode);
    QVERIFY(inverted->isChecked() && !normal->isChecked());

    QTest::mouseClick(inverted, Qt::LeftButton); // pressed again: stays pressed
    QVERIFY(inverted->isChecked());
    QCOMPARE(f.form.engine().State().ColorMode, LineProtocol::kInvertedMode);

    QTest::mouseClick(normal, Qt::LeftButton);
    QCOMPARE(f.form.engine().State().ColorMode, LineProtocol::kNormalMode);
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
    f.Start();
    f.control<QLineEdit>("Text2")->setText(QStringLiteral("1"));
    f.control<QLineEdit>("Text3")->setText(height);
    const QRect frame = f.control("Shape4")->geometry();
    f.Send();
    QVERIFY2(f.messages.isEmpty(), qPrintable(f.messages.join('\n')));
    const QRect bar = f.control("Shape5")->geometry();
    QCOMPARE(bar.width(), dots);
    QCOMPARE(bar.topLeft(), frame.topLeft());
    QVERIFY(frame.contains(bar));
}

void TestForm1::lightFlashesAndRests()
{
    Fixture f;
    f.Start();
    auto *light = f.control<ShapeWidget>("Shape10");
    const QPoint middle = light->geometry().center();
    QCOMPARE(f.form.grab().toImage().pixelColor(middle), QColor(64, 64, 64));

    f.form.SetLight(kLightFlash);
    QCOMPARE(f.form.grab().toImage().pixelColor(middle), QColor(192, 64, 0));
    QTRY_COMPARE(light->fillColour(), QColor(64, 64, 64)); // Timer81, within 100 ms
    QCOMPARE(f.form.grab().toImage().pixelColor(middle), QColor(64, 64, 64));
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
    f.Start();
    f.form.move(200, 200);
    const QPoint start = f.form.pos();
    auto *pressed = f.form.findChild<QWidget *>(pressOn);
    auto *frame1 = f.control("Frame1");
    const QPoint at(20, 8);
    QTest::mousePress(pressed, button, {}, at);
    if (releaseFirst)
        QTest::mouseRelease(pressed, button, {}, at);
    // The pointer goes to a point over the drag area, 37 dots right and 11 up of the press.
    const QPoint pressGlobal = pressed->mapToGlobal(at);
    const QPoint target = frame1->mapFromGlobal(pressGlobal + QPoint(37, -11));
    QTest::mouseMove(frame1, target);
    QCOMPARE(f.form.pos() - start, moved);
    if (!releaseFirst)
        QTest::mouseRelease(frame1, button, {}, target);

    // Released: moving on moves nothing.
    const QPoint after = f.form.pos();
    QTest::mouseMove(frame1, QPoint(100, 5));
    QCOMPARE(f.form.pos(), after);
}

void TestForm1::fileList()
{
    Fixture f;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QVERIFY(picture.save(f.folder.filePath("early.png")));
    QVERIFY(picture.save(f.folder.filePath("notes.txt"), "PNG"));
    f.Start();
    auto *list = f.control<QListWidget>("File2");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("early.png"));

    QVERIFY(picture.save(f.folder.filePath("LATE.BMP")));
    QCOMPARE(list->count(), 1); // only "RE" re-reads the folder
    QTest::mouseClick(f.control("Label16"), Qt::LeftButton);
    QCOMPARE(list->count(), 2);

    auto *source = f.control<PicturePanel>("Picture1");
    QCOMPARE(source->ReadDot(0, 0), kPanelBackground);
    f.ClickName(QStringLiteral("LATE.BMP"));
    QVERIFY(f.messages.isEmpty());
    QCOMPARE(source->ReadDot(2, 1), kBlack);
    QCOMPARE(source->ReadDot(3, 1), kPanelBackground); // beyond the picture
    QCOMPARE(source->ReadDot(239, 127), kPanelBackground);
    QCOMPARE(source->ReadDot(240, 0), kNoColour);
}

void TestForm1::refusedPictureKeepsPrevious()
{
    Fixture f;
    f.Start();
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(Qt::black);
    f.LoadByClick(picture, QStringLiteral("good.png"));
    QFile bad(f.folder.filePath("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture at all");
    bad.close();
    QTest::mouseClick(f.control("Label16"), Qt::LeftButton);
    f.ClickName(QStringLiteral("bad.png"));
    QCOMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().contains(QLatin1String("bad.png")), qPrintable(f.messages.first()));
    QCOMPARE(f.control<PicturePanel>("Picture1")->ReadDot(0, 0), kBlack);
}

void TestForm1::settings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("messages");
    QTest::newRow("another baud rate") << "9600,n,8,1"
                                       << "9600,n,8,1" << 0;
    QTest::newRow("refused") << "fast please"
                             << "115200,n,8,1" << 1;
}

void TestForm1::settings()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, messages);
    Fixture f;
    f.Start();
    auto *current = f.control<QLineEdit>("Text5");
    QTRY_COMPARE(current->text(), QStringLiteral("115200,n,8,1"));
    f.control<QLineEdit>("Text4")->setText(typed);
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
    f.Start();
    f.form.findChild<QLineEdit *>(box)->setText(text);
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QCOMPARE(f.form.engine().State().SendActive, 0);
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.pty.received().isEmpty());
    QVERIFY(!f.control<QTimer>("Timer1")->isActive());
}

void TestForm1::messageOnceForPortNeverOpened()
{
    Fixture f(false);
    f.Start();
    QTRY_COMPARE(f.messages.size(), 1); // the port did not open, told once the window is up
    QVERIFY2(f.messages.last().contains(QLatin1String("/dev/morvane-no-such-port")),
             qPrintable(f.messages.last()));
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QCOMPARE(f.messages.size(), 2); // the start command did not go out
    QCOMPARE(f.form.engine().State().SendActive, 0);
    QVERIFY(!f.control<QTimer>("Timer1")->isActive());
}

void TestForm1::messageOnceForDeviceGone()
{
    Fixture f;
    f.Start();
    QTest::mouseClick(f.control("Label3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f.pty.received().size() > 10 * 241, kSendTimeout);
    f.pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(f.form.engine().State().SendActive, 0, kSendTimeout);
    QTRY_COMPARE(f.messages.size(), 1);
    QVERIFY2(f.messages.first().contains(QLatin1String("stopped after")),
             qPrintable(f.messages.first()));
    QTest::qWait(200); // a second report of the same loss would come by now
    QCOMPARE(f.messages.size(), 1);
}

void TestForm1::messageBoxCarriesTitle()
{
    Form1 form(QStringLiteral("/dev/morvane-no-such-port"), QString());
    QString title;
    QString text;
    QStringList buttons;
    // Looks at the box from inside its own event loop, then closes it with its button.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        closer.stop();
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << (box->standardButton(button) == QMessageBox::Ok ? QStringLiteral("OK")
                                                                       : button->text());
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    form.ShowMessage(QStringLiteral("The device is not there."));
    QCOMPARE(title, QStringLiteral("Morvane 1.0 "));
    QCOMPARE(text, QStringLiteral("The device is not there."));
    QCOMPARE(buttons, QStringList { "OK" });
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
