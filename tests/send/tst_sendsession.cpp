// SendSession as the window and the command line drive it: the frame's size, a source picked
// during a send, the tone over the picture as read, and a frame to an output file.
#include "ptypair.h"

#include "engine/lineprotocol.h"
#include "send/sendsession.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;

// White, with one black dot at (x, 0).
QImage DotAt(int x)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(x, 0, qRgb(0, 0, 0));
    return image;
}

bool BlackAt(SendSession &session, int x, int y)
{
    return session.Host().Source().ReadDot(x, y) == kBlack;
}

// A grey ramp: the tone moves its threshold cut.
QImage Ramp()
{
    QImage image(240, 1, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, 0, qRgb(x, x, x));
    return image;
}

qsizetype Blacks(const QImage &image)
{
    qsizetype count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += image.pixel(x, 0) == qRgb(0, 0, 0);
    return count;
}

} // namespace

class TestSendSession : public QObject
{
    Q_OBJECT
private slots:
    void frameArea_data();
    void frameArea();
    void sourcePickedDuringASendWaitsForItsEnd();
    void toneFollowsThePictureAsRead();
    void outputFileGetsTheFrameAtOnce();
};

void TestSendSession::frameArea_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QSize>("area");
    QTest::newRow("within the panel") << "37"
                                      << "11" << QSize(37, 11);
    QTest::newRow("beyond the panel") << "255"
                                      << "241" << QSize(240, 128);
    QTest::newRow("boxes that hold no size") << ""
                                             << "x" << QSize(240, 128);
}

// Where a source is placed: the frame as the boxes hold it, within the source panel.
void TestSendSession::frameArea()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, area);
    SendSession session;
    session.SetFrameText(width, height);
    QCOMPARE(session.FrameArea(), area);
}

// The frame on the wire is the source when its send began; a newer pick is taken at its end.
void TestSendSession::sourcePickedDuringASendWaitsForItsEnd()
{
    PtyPair pty;
    pty.StartReading();
    SendSession session(pty.SlavePath());
    QVERIFY(session.OpenPort(QStringLiteral("115200,n,8,1")));
    session.SetPicture(DotAt(1));
    QSignalSpy changed(&session, &SendSession::SourceChanged);
    session.Start();
    QVERIFY(session.Sending());
    session.SetPicture(DotAt(2));
    session.SetPicture(DotAt(3));
    QVERIFY(BlackAt(session, 1, 0) && !BlackAt(session, 3, 0));
    QCOMPARE(changed.count(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!session.Sending(), kWaitMs);
    QCOMPARE(changed.count(), 1);
    QVERIFY(BlackAt(session, 3, 0) && !BlackAt(session, 1, 0) && !BlackAt(session, 2, 0));
    QVERIFY(session.Finish());
    QCOMPARE(pty.Received().size(), qsizetype(2 + 128 * 241));
}

// A slider's move finishes the picture as read again; a new conversion needs it read again.
void TestSendSession::toneFollowsThePictureAsRead()
{
    SendSession session;
    Convert::Choice choice;
    choice.mode = Convert::Mode::Threshold;
    choice.threshold = 128;
    session.SetConversion(choice);
    const qsizetype plain = Blacks(session.SetPicture(Ramp()));
    Convert::Tone brighter;
    brighter.brightness = 50;
    const QImage toned = session.Retone(brighter);
    QVERIFY2(Blacks(toned) < plain,
             qPrintable(QStringLiteral("%1 %2").arg(Blacks(toned)).arg(plain)));
    QVERIFY(session.Host().Source().Image().pixel(0, 0) == toned.pixel(0, 0));
    choice.threshold = 200;
    session.SetConversion(choice);
    QVERIFY(session.Retone({}).isNull());
}

// Written whole without pacing, and the rows counted as handed over.
void TestSendSession::outputFileGetsTheFrameAtOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frame.txt"));
    SendSession session;
    session.SetFrameSize(QSize(10, 3));
    QVERIFY(session.OpenOutput(path));
    session.SetPicture(DotAt(0));
    session.Start();
    QVERIFY(!session.Sending());
    QVERIFY(!session.LastProblem());
    QCOMPARE(session.RowsHandedOver(), 3);
    QVERIFY(session.CloseOutput());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), qsizetype(LineProtocol::kStartCommand.size() + 3 * 11));
    QVERIFY(bytes.startsWith(QByteArray(LineProtocol::kStartCommand.data(),
                                        qsizetype(LineProtocol::kStartCommand.size()))));
}

QTEST_MAIN(TestSendSession)
#include "tst_sendsession.moc"
