#include "fixtures.h"
#include "pictures/pictureloads.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Fixture;

class TestPictureLoads : public QObject
{
    Q_OBJECT

private slots:
    void deliversOnTheAskingThread();
    void newestRequestWins();
    void keepsTheEventLoopRunningDuringASlowLoad();

private:
    PictureFile write(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
};

PictureFile TestPictureLoads::write(const QString &name, const QByteArray &bytes)
{
    return PictureFile::FromPath(WriteFixture(m_dir, name, bytes));
}

void TestPictureLoads::deliversOnTheAskingThread()
{
    const PictureFile file = write(QStringLiteral("a.png"),
                                   Encode(FromMask({ "#.", ".#" }, QImage::Format_RGB32), "png"));
    PictureLoads loads;
    QThread *asking = QThread::currentThread();
    QThread *delivered = nullptr;
    connect(
        &loads, &PictureLoads::Loaded, this, [&] { delivered = QThread::currentThread(); },
        Qt::DirectConnection);
    QSignalSpy spy(&loads, &PictureLoads::Loaded);
    loads.Request(file);
    QVERIFY(loads.IsPending());
    QVERIFY(spy.wait(10'000));
    QCOMPARE(delivered, asking);
    QVERIFY(!loads.IsPending());
    QCOMPARE(spy.first().at(0).value<PictureFile>(), file);
    const LoadedPicture picture = spy.first().at(1).value<LoadedPicture>();
    QVERIFY(picture.Ok());
    QCOMPARE(picture.image.size(), QSize(2, 2));
}

void TestPictureLoads::newestRequestWins()
{
    // The first request is slow (a large picture), the last quick; in between one that is
    // refused. Only the last is answered, though the others end too.
    const PictureFile slow = write(QStringLiteral("slow.png"),
                                   Encode(QImage(3000, 3000, QImage::Format_RGB32), "png"));
    const PictureFile refused = write(QStringLiteral("refused.png"), QByteArray("no picture"));
    const PictureFile quick = write(QStringLiteral("quick.png"),
                                    Encode(FromMask({ "#" }, QImage::Format_RGB32), "png"));
    QList<PictureFile> answered;
    {
        PictureLoads loads;
        connect(&loads, &PictureLoads::Loaded, this,
                [&](const PictureFile &file, const LoadedPicture &) { answered << file; });
        QSignalSpy spy(&loads, &PictureLoads::Loaded);
        loads.Request(slow);
        loads.Request(refused);
        loads.Request(quick);
        QVERIFY(spy.wait(10'000));
    } // waits for the slow load to end
    QCoreApplication::processEvents(); // anything the ended loads posted would arrive now
    QCOMPARE(answered, QList<PictureFile> { quick });
}

void TestPictureLoads::keepsTheEventLoopRunningDuringASlowLoad()
{
    // The stand-in for a send: a timer on the asking thread that must keep ticking.
    const PictureFile slow = write(QStringLiteral("costly.jpg"),
                                   Encode(QImage(5000, 5000, QImage::Format_RGB32), "jpeg"));
    PictureLoads loads;
    QSignalSpy spy(&loads, &PictureLoads::Loaded);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    loads.Request(slow);
    QVERIFY(spy.wait(30'000));
    QVERIFY(spy.first().at(1).value<LoadedPicture>().Ok());
    // A load on this thread would have let at most one tick through.
    QVERIFY2(ticks > 3, qPrintable(QString::number(ticks)));
}

QTEST_MAIN(TestPictureLoads)
#include "tst_pictureloads.moc"
