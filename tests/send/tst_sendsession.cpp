// SendSession as the window and the command line drive it: the frame's size, a source picked
// during a send, the tone over the picture as read, and a frame to an output file.
#include "ptypair.h"

#include "engine/lineprotocol.h"
#include "pictures/picturewatch.h"
#include "send/sendsession.h"
#include "send/sourcekinds.h"

#include <QBuffer>
#include <QSaveFile>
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

qsizetype DarkDots(const QImage &image)
{
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(0, 0, 0);
    return count;
}

// The outcome of the next draw the session tells.
std::optional<DrawnSource> NextDrawn(SendSession &session, const std::function<void()> &ask)
{
    std::optional<DrawnSource> outcome;
    const QMetaObject::Connection told = QObject::connect(
        &session, &SendSession::Drawn, [&](const DrawnSource &drawn) { outcome = drawn; });
    ask();
    (void)QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs);
    QObject::disconnect(told);
    return outcome;
}

QByteArray PngOf(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Written whole and renamed over the file, as a script that redraws a status does: a watch
// never sees it half written, however loaded the machine.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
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
    void currentSource_data();
    void currentSource();
    void sourceThatGivesNoFrameLeavesTheOneBefore();
    void followedFileIsDrawnAgainWhenItChanges();
    void redrawDuringANewSourcesDrawKeepsTheNewSource();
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

void TestSendSession::currentSource_data()
{
    QTest::addColumn<int>("kind");
    for (const SourceKindRow &row : SourceKinds()) {
        if (row.kind != SourceKind::None)
            QTest::newRow(row.name) << int(row.kind);
    }
}

// Every kind of source drawn through the one way in: its dots become the engine's, and the
// session knows what it shows.
void TestSendSession::currentSource()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("dot.png"));
    const QString text = dir.filePath(QStringLiteral("words.txt"));
    const QString layout = dir.filePath(QStringLiteral("layout.json"));
    const QString values = dir.filePath(QStringLiteral("values.json"));
    QVERIFY(WriteFile(picture, PngOf(DotAt(3))));
    QVERIFY(WriteFile(text, "Hello\n"));
    Source source;
    switch (SourceKind(kind)) {
    case SourceKind::None:
        break;
    case SourceKind::PictureFile:
        source = Source::Picture(PictureFile::FromPath(picture));
        break;
    case SourceKind::PictureBytes:
        source = Source::PictureData(PngOf(DotAt(3)), QStringLiteral("a paste"));
        break;
    case SourceKind::Text:
        source = Source::Text(QStringLiteral("Hello"));
        break;
    case SourceKind::TextFile:
        source = Source::TextFile(text);
        break;
    case SourceKind::Pattern:
        source = Source::Pattern(Content::Pattern::Border);
        break;
    case SourceKind::Qr:
        source = Source::Qr(QStringLiteral("Hello"));
        break;
    case SourceKind::Layout:
        QVERIFY(WriteFile(layout, R"({"elements": [{"type": "bar", "x": 0, "y": 0, "w": 50,
                                     "h": 10, "value": "{v}"}]})"));
        QVERIFY(WriteFile(values, R"({"v": 50})"));
        source = Source::Layout(layout, values);
        break;
    }
    QVERIFY2(source.kind == SourceKind(kind), "a kind of the table has no case here");

    SendSession session;
    QSignalSpy changed(&session, &SendSession::SourceChanged);
    const std::optional<DrawnSource> drawn = NextDrawn(session, [&] { session.SetSource(source); });
    QVERIFY(drawn);
    QVERIFY(drawn->Ok());
    QCOMPARE(changed.count(), 1);
    QVERIFY(DarkDots(drawn->placed) > 0);
    QCOMPARE(session.Host().Source().Image().pixel(3, 0), drawn->placed.pixel(3, 0));
    QCOMPARE(int(session.CurrentSource().kind), kind);
    QVERIFY(!session.Drawing());
}

// A paste that is no picture is said, and changes nothing: the source, its dots and its
// conversion stay as they were.
void TestSendSession::sourceThatGivesNoFrameLeavesTheOneBefore()
{
    SendSession session;
    QVERIFY(
        NextDrawn(session, [&] { session.SetSource(Source::Pattern(Content::Pattern::Border)); }));
    const QImage before = session.Host().Source().Image();
    const std::optional<DrawnSource> refused = NextDrawn(session, [&] {
        session.SetSource(Source::PictureData("no picture", QStringLiteral("a paste")));
    });
    QVERIFY(refused);
    QCOMPARE(int(refused->problem.kind), int(SourceProblem::Kind::Picture));
    QCOMPARE(int(session.CurrentSource().kind), int(SourceKind::Pattern));
    QCOMPARE(session.Host().Source().Image(), before);
    // Drawn again for a new frame, it is still the pattern.
    session.SetFrameSize(QSize(100, 50));
    const std::optional<DrawnSource> again = NextDrawn(session, [&] { session.Redraw(); });
    QVERIFY(again && again->Ok());
    QCOMPARE(again->placed.pixel(99, 49), qRgb(0, 0, 0));
}

// A followed text file is drawn again once a change settles; one that gives no frame keeps the
// dots shown, is said once when it stays so, and the next good change is drawn.
void TestSendSession::followedFileIsDrawnAgainWhenItChanges()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("status.txt"));
    QVERIFY(WriteFile(path, "A"));
    SendSession session;
    QSignalSpy broken(&session, &SendSession::FollowBroken);
    const std::optional<DrawnSource> first = NextDrawn(
        session, [&] { session.SetSource(Source::TextFile(path), SendSession::Follow::Yes); });
    QVERIFY(first && first->Ok());

    std::optional<DrawnSource> second = NextDrawn(session, [&] { QVERIFY(WriteFile(path, "B")); });
    QVERIFY(second && second->Ok() && second->reload);
    QVERIFY(second->placed != first->placed);

    QVERIFY(WriteFile(path, "   "));
    QVERIFY(broken.wait(kWaitMs));
    QCOMPARE(session.Host().Source().Image(), second->placed);
    QTest::qWait(3 * PictureWatch::kQuietMs); // said once, not again while it stays so
    QCOMPARE(broken.count(), 1);
    QCOMPARE(int(broken.first().first().value<SourceProblem>().textFile),
             int(Content::TextFileRead::Problem::NoText));

    const std::optional<DrawnSource> third
        = NextDrawn(session, [&] { QVERIFY(WriteFile(path, "A")); });
    QVERIFY(third && third->Ok());
    QCOMPARE(third->placed, first->placed);
}

// A redraw asked for while a new picture is still being drawn (its time came, the frame or the
// conversion changed) draws the new picture, not the source it is about to replace.
void TestSendSession::redrawDuringANewSourcesDrawKeepsTheNewSource()
{
    SendSession session;
    QVERIFY(
        NextDrawn(session, [&] { session.SetSource(Source::Pattern(Content::Pattern::White)); }));
    QImage picture(240, 128, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(5, 7, qRgb(0, 0, 0));
    const std::optional<DrawnSource> drawn = NextDrawn(session, [&] {
        session.SetSource(Source::PictureData(PngOf(picture), QStringLiteral("a paste")));
        session.Redraw();
    });
    QVERIFY(drawn && drawn->Ok());
    QTRY_VERIFY_WITH_TIMEOUT(!session.Drawing(), kWaitMs);
    QCOMPARE(int(session.CurrentSource().kind), int(SourceKind::PictureBytes));
    QVERIFY(BlackAt(session, 5, 7));
}

QTEST_MAIN(TestSendSession)
#include "tst_sendsession.moc"
