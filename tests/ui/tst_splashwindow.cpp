// The splash window: waits, slides away with growing speed, and clicks on its rim.
#include "ui/splashwindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class SplashWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_splash = std::make_unique<SplashWindow>();
        m_splash->Initialise();
        m_splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_splash.get()));
        m_startTwips = m_splash->LeftTwips();
    }
    void cleanup() { m_splash.reset(); }

    void laidOutAsDrawn()
    {
        QCOMPARE(m_splash->size(), QSize(872, 369));
        const auto *picture = m_splash->findChild<QLabel *>("Image1");
        QVERIFY(picture);
        QCOMPARE(picture->geometry(), QRect(0, -8, 874, 377));
        const auto *inert = m_splash->findChild<QWidget *>("Image2");
        QVERIFY(inert);
        QCOMPARE(inert->geometry(), QRect(8, 8, 793, 345));
        QVERIFY(m_splash->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(m_splash->windowFlags() & Qt::WindowType_Mask, Qt::SplashScreen);
        QCOMPARE(m_splash->LeftTwips(), m_splash->x() * 15.0);
    }

    void waitsThenSlidesAwayByItself()
    {
        QSignalSpy gone(m_splash.get(), &SplashWindow::Gone);
        // Nothing to wait for: the slide must not start before Timer1 arms it, 2 s after the
        // start.
        QTest::qWait(300);
        QCOMPARE(m_splash->SlideArmed(), 0);
        QCOMPARE(m_splash->LeftTwips(), m_startTwips);

        QVERIFY(gone.wait(10000));
        QCOMPARE(gone.count(), 1);
        QVERIFY(m_splash->LeftTwips() > SplashWindow::kGoneLeftTwips - 1);
        QVERIFY(m_splash->isHidden());
        QTest::qWait(50); // nothing to wait for: 50 ticks of Timer2 were it still running
        QCOMPARE(gone.count(), 1); // its timers are stopped
    }

    // Moves smaller than a dot still add up: the window sits at the nearest dot of its
    // left edge in twips.
    void slideKeepsFractionsOfADot()
    {
        QTest::mouseClick(m_splash->findChild<QLabel *>("Image1"), Qt::LeftButton, {},
                          QPoint(3, 100));
        QCOMPARE(m_splash->SlideArmed(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_splash->LeftTwips() > m_startTwips + 40, 5000);
        QVERIFY(m_splash->SlideStep() > 1);
        if (m_splash->isVisible())
            QCOMPARE(m_splash->x(), qRound(m_splash->LeftTwips() / 15));
    }

    void clicks_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("armed");
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("goneAtOnce");
        QTest::newRow("rim once arms") << QPoint(3, 100) << 1 << 1 << 1 << false;
        QTest::newRow("rim twice skips the slide") << QPoint(850, 360) << 2 << 1 << 2 << true;
        QTest::newRow("middle is inert") << QPoint(400, 180) << 2 << 0 << 0 << false;
    }
    void clicks()
    {
        QFETCH(QPoint, where);
        QFETCH(int, clicks);
        QFETCH(int, armed);
        QFETCH(int, counted);
        QFETCH(bool, goneAtOnce);
        QSignalSpy gone(m_splash.get(), &SplashWindow::Gone);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(m_splash->windowHandle(), Qt::LeftButton, {}, where);
        QCOMPARE(m_splash->SlideArmed(), armed);
        QCOMPARE(m_splash->ClickCount(), counted);
        if (goneAtOnce) {
            QCOMPARE(m_splash->LeftTwips(), SplashWindow::kGoneLeftTwips);
            QVERIFY(gone.wait(500)); // the next tick ends it
        } else {
            QTest::qWait(100); // nothing to wait for: 100 ticks of Timer2, none may end it
            QCOMPARE(gone.count(), 0);
        }
    }

private:
    std::unique_ptr<SplashWindow> m_splash;
    double m_startTwips = 0;
};

QTEST_MAIN(SplashWindowTest)
#include "tst_splashwindow.moc"
