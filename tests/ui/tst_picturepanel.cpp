#include "engine/colour.h"
#include "send/sourcepicture.h"
#include "ui/picturepanel.h"
#include "ui/windowcolours.h"

#include <QImage>
#include <QtTest>

// The panel as the main window has it: 242 x 130 dots outside, 240 x 128 inside the border.
// The source panel as the window fills it: the picture placed as the engine reads it.
void ShowAsSource(PicturePanel &panel, const QImage &picture)
{
    SourcePicture source;
    source.SetPicture(picture);
    panel.SetDots(source.Image());
}

class TestPicturePanel : public QObject
{
    Q_OBJECT
private slots:
    void readsAndPlotsWithinDrawingArea_data();
    void readsAndPlotsWithinDrawingArea();
    void showsPictureOverBackground();
    void keepsPlottedDotsUntilPlottedOver();
};

namespace {
void Place(PicturePanel &panel)
{
    panel.setGeometry(0, 0, 242, 130);
}
} // namespace

void TestPicturePanel::readsAndPlotsWithinDrawingArea_data()
{
    QTest::addColumn<QPoint>("dot");
    QTest::addColumn<bool>("inside");
    QTest::newRow("top left") << QPoint(0, 0) << true;
    QTest::newRow("bottom right") << QPoint(239, 127) << true;
    QTest::newRow("right of the area") << QPoint(240, 0) << false;
    QTest::newRow("below the area") << QPoint(0, 128) << false;
    QTest::newRow("left of the area") << QPoint(-1, 5) << false;
    QTest::newRow("above the area") << QPoint(5, -1) << false;
    QTest::newRow("far away") << QPoint(1000, 1000) << false;
}

void TestPicturePanel::readsAndPlotsWithinDrawingArea()
{
    QFETCH(QPoint, dot);
    QFETCH(bool, inside);
    PicturePanel panel;
    Place(panel);
    QCOMPARE(panel.DrawingSize(), QSize(240, 128));
    QCOMPARE(panel.ReadDot(dot.x(), dot.y()), inside ? kPanelBackground : kNoColour);

    const QImage before = panel.grab().toImage();
    panel.PlotDot(dot.x(), dot.y(), kPreviewOther);
    QCOMPARE(panel.ReadDot(dot.x(), dot.y()), inside ? kPreviewOther : kNoColour);
    const QImage after = panel.grab().toImage();
    if (inside) {
        // The border is one dot: drawing dot (x, y) is the widget's (x + 1, y + 1).
        QCOMPARE(after.pixelColor(dot + QPoint(1, 1)), QColor(255, 0, 0));
        QCOMPARE(after.pixelColor(0, 0), QColor(0, 0, 0));
    } else {
        QCOMPARE(after, before); // nothing drawn, not even on the border
    }
}

void TestPicturePanel::showsPictureOverBackground()
{
    PicturePanel panel;
    Place(panel);
    QImage picture(300, 2, QImage::Format_RGB32); // wider than the panel: cut, not scaled
    picture.fill(QColor(10, 20, 30));
    picture.setPixelColor(0, 0, Qt::black);
    picture.setPixelColor(1, 0, QColor(1, 1, 1));
    ShowAsSource(panel, picture);

    QCOMPARE(panel.ReadDot(0, 0), kBlack);
    QCOMPARE(panel.ReadDot(1, 0), Rgb(1, 1, 1));
    QCOMPARE(panel.ReadDot(239, 1), Rgb(10, 20, 30)); // red in the low byte
    QCOMPARE(panel.ReadDot(239, 1), Colour(0x1e140a));
    QCOMPARE(panel.ReadDot(0, 2), kPanelBackground);
    QCOMPARE(panel.ReadDot(240, 1), kNoColour);
    QCOMPARE(panel.grab().toImage().pixelColor(1 + 239, 1 + 1), QColor(10, 20, 30));
    QCOMPARE(panel.grab().toImage().pixelColor(1, 1 + 2), QColor(64, 64, 64));

    // A new picture replaces the old one and the dots plotted on it.
    panel.PlotDot(5, 5, kPreviewBlack);
    QImage small(1, 1, QImage::Format_RGB32);
    small.fill(Qt::white);
    ShowAsSource(panel, small);
    QCOMPARE(panel.ReadDot(0, 0), Rgb(255, 255, 255));
    QCOMPARE(panel.ReadDot(1, 0), kPanelBackground);
    QCOMPARE(panel.ReadDot(5, 5), kPanelBackground);
}

void TestPicturePanel::keepsPlottedDotsUntilPlottedOver()
{
    PicturePanel panel;
    Place(panel);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    panel.PlotDot(10, 20, kPreviewBlack);
    panel.PlotDot(11, 20, kPreviewOther);

    // Hidden and shown again, as when another window covered it: repainted from memory.
    panel.hide();
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QImage shot = panel.grab().toImage();
    QCOMPARE(shot.pixelColor(11, 21), QColor(0, 0, 255));
    QCOMPARE(shot.pixelColor(12, 21), QColor(255, 0, 0));

    panel.PlotDot(10, 20, kPreviewOther);
    shot = panel.grab().toImage();
    QCOMPARE(shot.pixelColor(11, 21), QColor(255, 0, 0));
    QCOMPARE(panel.ReadDot(10, 20), kPreviewOther);
}

QTEST_MAIN(TestPicturePanel)
#include "tst_picturepanel.moc"
