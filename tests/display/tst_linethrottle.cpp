// The read throttle against a clock the test moves: it keeps to the line's rate however the
// reads fall, and an idle line saves up no burst.
#include "display/linethrottle.h"

#include <QTest>

using namespace std::chrono_literals;

class TestLineThrottle : public QObject
{
    Q_OBJECT
private slots:
    void keepsToTheLinesRate_data();
    void keepsToTheLinesRate();
    void idleLineGivesNoBurst();
    void unlimitedWithoutBaud();
};

void TestLineThrottle::keepsToTheLinesRate_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("stepMicroseconds");
    QTest::newRow("300 baud, 1 ms reads") << 300 << 1000;
    QTest::newRow("9600 baud, 3.7 ms reads") << 9600 << 3700;
    QTest::newRow("115200 baud, 0.25 ms reads") << 115200 << 250;
    QTest::newRow("115200 baud, 40 ms reads") << 115200 << 40000;
    QTest::newRow("921600 baud, 1.3 ms reads") << 921600 << 1300;
}

// Reading all it allows for 3 s of the clock gives 3 s of the line, however late the reads.
void TestLineThrottle::keepsToTheLinesRate()
{
    QFETCH(int, baud);
    QFETCH(int, stepMicroseconds);
    LineThrottle throttle(baud);
    auto now = LineThrottle::Clock::time_point {} + 1h;
    throttle.Start(now);
    const auto end = now + 3s;
    std::int64_t read = 0;
    for (now += std::chrono::microseconds(stepMicroseconds); now <= end;
         now += std::chrono::microseconds(stepMicroseconds)) {
        const std::int64_t allowed = throttle.Allowance(now);
        QVERIFY(allowed >= 0);
        throttle.Consumed(allowed);
        read += allowed;
    }
    QCOMPARE(throttle.Allowance(now - std::chrono::microseconds(stepMicroseconds)), 0);
    const double lineBytes = 3 * baud / 10.0;
    const double lastStep = baud / 10.0 * stepMicroseconds / 1e6 + 1;
    QVERIFY2(read <= lineBytes + 1, qPrintable(QString::number(read)));
    QVERIFY2(read >= lineBytes - lastStep, qPrintable(QString::number(read)));
}

// Ten idle seconds on a drained line do not let the next bytes through at once.
void TestLineThrottle::idleLineGivesNoBurst()
{
    LineThrottle throttle(115200);
    auto now = LineThrottle::Clock::time_point {} + 1h;
    throttle.Start(now);
    now += 10ms;
    throttle.Consumed(50); // less than the 115 bytes allowed: the sender had no more
    throttle.Drained();
    now += 10s;
    QCOMPARE(throttle.Allowance(now), 0);
    now += 1ms;
    QCOMPARE(throttle.Allowance(now), 11);
    QCOMPARE(throttle.Pause(), std::chrono::microseconds(2000));
}

void TestLineThrottle::unlimitedWithoutBaud()
{
    LineThrottle throttle;
    QVERIFY(!throttle.IsLimited());
    throttle.Start(LineThrottle::Clock::now());
    QVERIFY(throttle.Allowance(LineThrottle::Clock::now()) > 1'000'000'000);
}

QTEST_APPLESS_MAIN(TestLineThrottle)
#include "tst_linethrottle.moc"
