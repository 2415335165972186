// The virtual display's window on the offscreen platform, fed in the test's own process.
#include "display/displaywindow.h"
#include "display/dotview.h"
#include "display/virtualdisplay.h"
#include "messages/findingtext.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// The colour the view shows in the middle of dot (x, y).
QColor DotColour(DotView *view, int x, int y)
{
    // grab() paints the widget afresh into an image, so the colour is current even when no paint
    // event has been handled since the last Feed. The centre pixel keeps the reading off the dot's
    // edges.
    return view->grab().toImage().pixelColor(view->DotRect(x, y).center());
}

} // namespace

class TestDisplayWindow : public QObject
{
    Q_OBJECT
private slots:
    void darkDotsFollowThePolarity_data();
    void darkDotsFollowThePolarity();
    void dotsScaleInWholeSteps_data();
    void dotsScaleInWholeSteps();
    void marksTheRowBeingWritten();
    void countsFramesAndListsFindings();
    void keepsTheLastFramesRate();
    void takesNoiseInBoundedTime_data();
    void takesNoiseInBoundedTime();
};

void TestDisplayWindow::darkDotsFollowThePolarity_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QString>("shows");
    QTest::newRow("normal") << false << "'0' shows as a dark dot";
    QTest::newRow("inverted") << true << "'1' shows as a dark dot";
}

void TestDisplayWindow::darkDotsFollowThePolarity()
{
    QFETCH(bool, inverted);
    QFETCH(QString, shows);
    // The window is built on a reference to the display, so the display is declared first and
    // destroyed last; the other tests keep this order too.
    VirtualDisplay display(4, 2, inverted ? ColorMode::Inverted : ColorMode::Normal);
    DisplayWindow window(display, QStringLiteral("/dev/pts/99"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // "r" and a CR open the frame, and a CR closes each row. The spaces in the second row take up
    // places without writing a dot.
    display.Feed("r\r0110\r1   \r");

    DotView *view = window.Dots();
    const char dark = inverted ? '1' : '0';
    const QByteArray dots = "01101"; // the dots written; the rest of row 2 never is
    for (int i = 0; i < 8; ++i) {
        // The size check comes first because dots holds 5 entries and i runs to 7; dots 5 to 7
        // must show the ground in both polarities. Normal expects dark at 0 and 3, inverted at 1,
        // 2 and 4.
        const bool expectDark = i < dots.size() && dots[i] == dark;
        QCOMPARE(DotColour(view, i % 4, i / 4), expectDark ? DotView::kDark : DotView::kGround);
    }
    QVERIFY2(window.PolarityLabel()->text().contains(shows),
             qPrintable(window.PolarityLabel()->text()));
}

void TestDisplayWindow::dotsScaleInWholeSteps_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    const int bezels = 2 * DotView::kBezel;
    QTest::newRow("as it opens") << QSize(240 * 3 + bezels, 128 * 3 + bezels) << 3;
    // One pixel short of four times the width, so the scale stays 3 although the height has room
    // for 5.
    QTest::newRow("a little wider") << QSize(240 * 4 - 1 + bezels, 128 * 5 + bezels) << 3;
    QTest::newRow("four times") << QSize(240 * 4 + bezels, 128 * 4 + bezels) << 4;
    QTest::newRow("height decides") << QSize(240 * 6 + bezels, 128 * 2 + bezels) << 2;
    // Too small even for one pixel a dot: the scale stops at 1 and never reaches 0.
    QTest::newRow("smaller than the dots") << QSize(100, 50) << 1;
}

void TestDisplayWindow::dotsScaleInWholeSteps()
{
    QFETCH(QSize, size);
    QFETCH(int, scale);
    DotView view(240, 128, ColorMode::Normal);
    view.resize(size);
    QCOMPARE(view.Scale(), scale);
    // The distance between neighbouring dots gives the scale without depending on where the view
    // places its first dot.
    QCOMPARE(view.DotRect(1, 1).topLeft() - view.DotRect(0, 0).topLeft(), QPoint(scale, scale));
    // The size hint stays at three pixels a dot whatever size the view was given.
    QCOMPARE(view.sizeHint(), QSize(240 * 3, 128 * 3) + QSize(2, 2) * DotView::kBezel);
}

// While a frame comes in, its current row stands out; when the frame ends, no row does.
void TestDisplayWindow::marksTheRowBeingWritten()
{
    VirtualDisplay display(8, 4, ColorMode::Normal);
    DisplayWindow window(display, QStringLiteral("/dev/pts/99"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DotView *view = window.Dots();

    display.Feed("r\r11111111\r11");
    QCOMPARE(display.RowBeingWritten(), 1);
    // Only columns 0 and 1 of row 1 have been written, so a colour other than the ground at column
    // 5 comes from the row's marking, not from a dot.
    QVERIFY(DotColour(view, 5, 1) != DotView::kGround);
    QCOMPARE(DotColour(view, 5, 2), DotView::kGround);

    // Six more dots complete row 1, and two full rows bring the frame to its four, which ends it.
    // With normal polarity a '1' is not dark, so column 5 must be back to plain ground.
    display.Feed("111111\r11111111\r11111111\r");
    QCOMPARE(display.RowBeingWritten(), -1);
    QCOMPARE(DotColour(view, 5, 1), DotView::kGround);
}

void TestDisplayWindow::countsFramesAndListsFindings()
{
    VirtualDisplay display(4, 2, ColorMode::Normal);
    DisplayWindow window(display, QStringLiteral("/dev/pts/99"));
    // The first frame takes bytes 0 to 11 and the second opens at 12, which puts the LF at offset
    // 16. The second frame stays unfinished, so the count remains 1.
    display.Feed("r\r0101\r1010\rr\r01\n01\r10");
    QCOMPARE(window.FramesLabel()->text(), QStringLiteral("1"));
    // The list may fill after Feed has returned, so this polls while events run.
    QTRY_COMPARE(window.FindingsList()->count(), 1);
    QVERIFY2(window.FindingsList()->item(0)->text().startsWith(
                 QStringLiteral("offset 16, frame 2, row 1: an LF")),
             qPrintable(window.FindingsList()->item(0)->text()));
}

// Once the line is quiet, the bytes a second are those of the last frame, not 0.
void TestDisplayWindow::keepsTheLastFramesRate()
{
    VirtualDisplay display(4, 2, ColorMode::Normal);
    DisplayWindow window(display, QStringLiteral("/dev/pts/99"));
    // Stays at -1 if FrameEnded never comes, which the check after Feed catches.
    qint64 frameMs = -1;
    connect(&display, &VirtualDisplay::FrameEnded, this,
            [&frameMs](const DecodedFrame &, qint64 ms) { frameMs = ms; });
    const QByteArray frame = "r\r0101\r1010\r";
    display.Feed(frame);
    QCOMPARE_GE(frameMs, 0);
    // A frame can end within the same millisecond, so the divisor is at least 1: 12 bytes in 0 ms
    // give 12000, in 5 ms 2400.
    const QString expected = QLocale().toString(frame.size() * 1000 / std::max<qint64>(1, frameMs))
        + QStringLiteral(" (the last frame)");
    QTRY_COMPARE_WITH_TIMEOUT(window.RateLabel()->text(), expected, 10000);
}

void TestDisplayWindow::takesNoiseInBoundedTime_data()
{
    QTest::addColumn<int>("kib");
    QTest::newRow("4 KiB") << 4;
    QTest::newRow("64 KiB") << 64;
}

// Garbage inside a frame is a finding a byte. The window takes them as fast as they come, as
// the port hands the bytes over, and lists the newest of them in their order.
void TestDisplayWindow::takesNoiseInBoundedTime()
{
    QFETCH(int, kib);
    VirtualDisplay display(240, 128, ColorMode::Normal);
    DisplayWindow window(display, QStringLiteral("/dev/pts/99"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QList<Finding> findings;
    connect(&display, &VirtualDisplay::Found, this,
            [&findings](const Finding &finding) { findings.append(finding); });
    // The fixed seed gives the same noise on every run.
    QRandomGenerator random(1);
    QByteArray noise(kib * 1024, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    // A CR would end the row, and the findings would no longer all fall in one row.
    noise.replace('\r', 'x'); // all in the frame's first row

    QElapsedTimer clock;
    clock.start();
    display.Feed("r\r");
    for (qsizetype at = 0; at < noise.size(); at += 4096) {
        display.Feed(noise.mid(at, 4096));
        // Lets the window work between blocks, so its cost while bytes arrive counts towards the
        // time; 64 KiB makes 16 rounds.
        QCoreApplication::processEvents();
    }
    QVERIFY(!findings.isEmpty());
    const QString last = FindingText(findings.last(), 240);
    QListWidget *list = window.FindingsList();
    // The newest finding at the end of the list means the window has caught up. The count is
    // tested first so that an empty list is not indexed at -1.
    QTRY_VERIFY_WITH_TIMEOUT(list->count() > 0 && list->item(list->count() - 1)->text() == last,
                             60000);
    const qint64 took = clock.elapsed();
    // The wait above allows more than this limit, so a run that is merely slow fails here and
    // reports its time.
    QVERIFY2(took < 10000, qPrintable(QStringLiteral("%1 KiB took %2 ms").arg(kib).arg(took)));
    const int listed = std::min<int>(int(findings.size()), DisplayWindow::kMaxListedFindings);
    QCOMPARE(list->count(), listed);
    // The oldest findings are the ones dropped: with 5 found and room for 3, the list would start
    // at index 2. With no more than the limit, it starts at index 0.
    QCOMPARE(list->item(0)->text(), FindingText(findings[findings.size() - listed], 240));
}

QTEST_MAIN(TestDisplayWindow)
#include "tst_displaywindow.moc"
