// What the source panel can show besides a picture as it is: a toned picture, a test pattern,
// and the word that a picture would go out blank.
#include "engine/colour.h"
#include "ui/conversionmenu.h"
#include "ui/form1.h"
#include "ui/picturepanel.h"
#include "ui/tonedialog.h"
#include "ui/windowcolours.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <cmath>
#include <memory>

Q_DECLARE_METATYPE(Convert::Mode)

namespace {

constexpr int kWaitMs = 60000;

// A window with a picture folder of its own and no port; what it would say is recorded.
struct Window
{
    explicit Window(QSettings *store = nullptr)
        : form(
            std::make_unique<Form1>(QStringLiteral("/dev/morvane-no-such-port"), dir.path(), store))
    {
        form->SetMessageHook([this](const QString &message) { messages << message; });
        form->Initialise();
    }

    [[nodiscard]] bool Load(const QImage &picture, const QString &name)
    {
        if (!picture.save(dir.filePath(name)))
            return false;
        form->LoadSourcePicture(name);
        return QTest::qWaitFor([&] { return !form->Loading(); }, kWaitMs);
    }

    PicturePanel *Panel() { return form->findChild<PicturePanel *>(QStringLiteral("Picture1")); }

    ConversionMenu *Menu()
    {
        auto *menu = form->findChild<ConversionMenu *>();
        menu->Prepare(form->Choices().conversion);
        return menu;
    }

    // The share of white dots in the panel's top-left `size` dots.
    double WhiteShare(QSize size = QSize(240, 128))
    {
        int white = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                white += Panel()->ReadDot(x, y) == Rgb(255, 255, 255);
        return double(white) / (size.width() * size.height());
    }

    QTemporaryDir dir;
    std::unique_ptr<Form1> form;
    QStringList messages;
};

QImage Grey(int grey)
{
    QImage image(240, 128, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    return image;
}

double Light(int srgb)
{
    const double c = srgb / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

class TestSourceContent : public QObject
{
    Q_OBJECT
private slots:
    void toneFollowsTheSliderAndIsRemembered();
    void gammaSliderSpansItsRange();
    void patternsComeFromTheMenu();
    void nothingDarkIsSaidAtThePanel_data();
    void nothingDarkIsSaidAtThePanel();
    void warningLineAtThePanel_data();
    void warningLineAtThePanel();
};

void TestSourceContent::toneFollowsTheSliderAndIsRemembered()
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("morvane.conf")), QSettings::IniFormat);
    {
        Window w(&store);
        Convert::Choice floyd;
        floyd.mode = Convert::Mode::FloydSteinberg;
        w.form->SetConversion(floyd);
        QVERIFY(w.Load(Grey(128), QStringLiteral("grey.png")));
        QVERIFY(std::abs(w.WhiteShare() - Light(128)) < 0.01);

        auto *toneAction = w.Menu()->findChild<QAction *>(QStringLiteral("ToneAction"));
        QVERIFY(toneAction);
        toneAction->trigger();
        auto *dialog = w.form->findChild<ToneDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        // Beside the window: the panel it changes stays in sight.
        const QRect panel(w.Panel()->mapToGlobal(QPoint(0, 0)), w.Panel()->size());
        QVERIFY2(!dialog->frameGeometry().intersects(panel),
                 qPrintable(QStringLiteral("dialog %1,%2 %3x%4")
                                .arg(dialog->x())
                                .arg(dialog->y())
                                .arg(dialog->width())
                                .arg(dialog->height())));
        auto *brightness = dialog->findChild<QSlider *>(QStringLiteral("Brightness"));
        // Shown while the slider moves, from the picture as read: nothing is read again.
        brightness->setValue(25);
        QVERIFY(!w.form->Loading());
        QVERIFY2(std::abs(w.WhiteShare() - 2 * Light(128)) < 0.01,
                 qPrintable(QString::number(w.WhiteShare())));
        dialog->accept();
        QCOMPARE(w.form->Choices().tone.brightness, 25);

        // Cancel puts back the tone the dialog opened with, and the panel with it.
        toneAction->trigger();
        dialog->findChild<QCheckBox *>(QStringLiteral("AutoLevels"))->setChecked(true);
        brightness->setValue(-25);
        QVERIFY(std::abs(w.WhiteShare() - 2 * Light(128)) > 0.1);
        dialog->reject();
        QVERIFY(std::abs(w.WhiteShare() - 2 * Light(128)) < 0.01);
        QCOMPARE(w.form->Choices().tone.brightness, 25);
        QVERIFY(!w.form->Choices().tone.autoLevels);

        // A picture loaded later comes with the tone.
        QVERIFY(w.Load(Grey(64), QStringLiteral("dark.png")));
        QVERIFY(std::abs(w.WhiteShare() - 2 * Light(64)) < 0.01);
        QVERIFY2(w.messages.isEmpty(), qPrintable(w.messages.join('\n')));
    }
    Window next(&store);
    QCOMPARE(next.form->Choices().tone.brightness, 25);
    QCOMPARE(Convert::ToText(next.form->Choices().tone), QStringLiteral("brightness=25"));
}

void TestSourceContent::gammaSliderSpansItsRange()
{
    QCOMPARE(ToneDialog::GammaAt(0), 0.2);
    QCOMPARE(ToneDialog::GammaAt(100), 1.0);
    QCOMPARE(ToneDialog::GammaAt(200), 5.0);
    for (int position = 0; position <= 200; ++position)
        QCOMPARE(ToneDialog::PositionOf(ToneDialog::GammaAt(position)), position);
}

void TestSourceContent::patternsComeFromTheMenu()
{
    Window w;
    w.form->findChild<QLineEdit *>(QStringLiteral("Text2"))->setText(QStringLiteral("37"));
    w.form->findChild<QLineEdit *>(QStringLiteral("Text3"))->setText(QStringLiteral("11"));
    auto *patterns = w.Menu()->findChild<QMenu *>(QStringLiteral("PatternMenu"));
    QVERIFY(patterns);
    QCOMPARE(patterns->actions().size(), 8);
    patterns->findChild<QAction *>(QStringLiteral("checker"))->trigger();
    auto *panel = w.Panel();
    QCOMPARE(panel->ReadDot(0, 0), kBlack);
    QCOMPARE(panel->ReadDot(1, 0), Rgb(255, 255, 255));
    QCOMPARE(panel->ReadDot(36, 10), kBlack);
    QCOMPARE(panel->ReadDot(37, 0), kPanelBackground); // beyond the frame
    QCOMPARE(w.WhiteShare(QSize(37, 11)), (37 * 11 / 2) / double(37 * 11));

    // A change of orientation turns the pattern with it.
    Convert::Choice turned;
    turned.rotation = 180;
    w.form->SetConversion(turned);
    patterns->findChild<QAction *>(QStringLiteral("corners"))->trigger();
    QCOMPARE(panel->ReadDot(35, 9), kBlack); // the filled square, now bottom right
    QCOMPARE(panel->ReadDot(1, 1), Rgb(255, 255, 255)); // the triangle's open corner
    QVERIFY(w.Menu()->findChild<QAction *>(QStringLiteral("TextAction")));
}

void TestSourceContent::nothingDarkIsSaidAtThePanel_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<Convert::Mode>("mode");
    QTest::addColumn<bool>("said");
    QImage photo(240, 128, QImage::Format_RGB32);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 240; ++x)
            photo.setPixel(x, y, qRgb(1 + x, 20 + y, 90));
    QTest::newRow("greys and colours, as drawn") << photo << Convert::Mode::AsDrawn << true;
    QTest::newRow("the same, dithered") << photo << Convert::Mode::FloydSteinberg << false;
    QImage marked = photo;
    marked.setPixel(100, 100, qRgb(0, 0, 0));
    QTest::newRow("one black dot") << marked << Convert::Mode::AsDrawn << false;
    QTest::newRow("plain white") << Grey(255) << Convert::Mode::AsDrawn << false;
}

// Said once, without stopping anything, where the fix is: at the panel, whose menu converts.
void TestSourceContent::nothingDarkIsSaidAtThePanel()
{
    QFETCH(QImage, picture);
    QFETCH(Convert::Mode, mode);
    QFETCH(bool, said);
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    Convert::Choice choice;
    choice.mode = mode;
    w.form->SetConversion(choice);
    QVERIFY(w.Load(picture, QStringLiteral("picture.png")));
    const QString words = QStringLiteral("Nothing will show dark");
    QCOMPARE(w.Panel()->toolTip().contains(words), said);
    QVERIFY(w.Panel()->toolTip().contains(QStringLiteral("Right-click")));
    if (!said)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kWaitMs);
    QVERIFY(QToolTip::text().contains(words));
    // Not a message box: nothing waits for the user.
    QVERIFY2(!w.messages.join('\n').contains(words), qPrintable(w.messages.join('\n')));

    // The same picture again is not said again; converting it takes the words away.
    QToolTip::hideText();
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), kWaitMs);
    QVERIFY(w.Load(picture, QStringLiteral("picture.png")));
    QVERIFY(!QToolTip::isVisible());
    choice.mode = Convert::Mode::Threshold;
    w.form->SetConversion(choice);
    QTRY_VERIFY_WITH_TIMEOUT(!w.form->Loading(), kWaitMs);
    QVERIFY(!w.Panel()->toolTip().contains(words));
}

void TestSourceContent::warningLineAtThePanel_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("words"); // empty: no line
    QImage smooth = Grey(255);
    for (int x = 0; x < 240; ++x) {
        smooth.setPixel(x, 60, qRgb(0, 0, 0));
        smooth.setPixel(x, 59, qRgb(60, 60, 60));
        smooth.setPixel(x, 61, qRgb(60, 60, 60));
    }
    QTest::newRow("a smoothed line") << smooth << "Only 240 dots will show dark, of 720";
    QImage large(480, 256, QImage::Format_RGB32);
    large.fill(Qt::black);
    QTest::newRow("larger than the frame") << large << "only its top-left 25 % shows";
    QTest::newRow("all grey") << Grey(128) << "Nothing will show dark";
    QImage black = Grey(0);
    QTest::newRow("black, within the frame") << black << QString();
}

// What the frame would lose is said in a line over the panel's foot, wrapped to its width,
// without hovering; a picture that loses nothing has no line.
void TestSourceContent::warningLineAtThePanel()
{
    QFETCH(QImage, picture);
    QFETCH(QString, words);
    Window w;
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    QVERIFY(w.Load(picture, QStringLiteral("picture.png")));
    auto *line = w.form->findChild<QLabel *>(QStringLiteral("SourceWarning"));
    QVERIFY(line);
    QCOMPARE(line->isVisible(), !words.isEmpty());
    if (words.isEmpty())
        return;
    QVERIFY2(line->text().contains(words), qPrintable(line->text()));
    QVERIFY(line->wordWrap());
    QVERIFY(w.Panel()->rect().contains(line->geometry()));
}

QTEST_MAIN(TestSourceContent)
#include "tst_sourcecontent.moc"
