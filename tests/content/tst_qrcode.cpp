// QR codes: read back with a common decoder (zbarimg) from the frame as the display shows it,
// as large as the frame allows, and the texts no code can hold.
#include "content/layout.h"
#include "content/qrcode.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Content;

namespace {

// The frame as the display shows it, each dot `scale` pixels, with a white border round it
// as there is round a display's glass.
QImage AsShown(const QImage &frame, int scale = 4, int border = 16)
{
    QImage shown(frame.width() * scale + 2 * border, frame.height() * scale + 2 * border,
                 QImage::Format_Grayscale8);
    shown.fill(255);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((frame.pixel(x, y) & 0xffffff) == 0)
                for (int dy = 0; dy < scale; ++dy)
                    std::fill_n(shown.scanLine(border + y * scale + dy) + border + x * scale, scale,
                                0);
    return shown;
}

// What zbarimg reads from the picture: each code's text, or the error it gave.
struct Decoded
{
    bool ran = false;
    QByteArray text;
    QString log;
};

Decoded ZbarRead(const QImage &picture)
{
    Decoded decoded;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("frame.png"));
    if (!picture.save(path)) {
        decoded.log = QStringLiteral("could not write ") + path;
        return decoded;
    }
    QProcess zbar;
    // --raw: the text alone; -Sbinary: the bytes as encoded, not guessed into another charset.
    zbar.start(
        QStringLiteral("zbarimg"),
        { QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path });
    if (!zbar.waitForFinished(30000)) {
        decoded.log = QStringLiteral("zbarimg did not end: ") + zbar.errorString();
        return decoded;
    }
    decoded.ran = true;
    decoded.text = zbar.readAllStandardOutput();
    decoded.log = QString::fromLocal8Bit(zbar.readAllStandardError());
    return decoded;
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT
private slots:
    void readsBack_data();
    void readsBack();
    void asLargeAsFits_data();
    void asLargeAsFits();
    void textsNoCodeHolds_data();
    void textsNoCodeHolds();
};

void TestQrCode::readsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("layout"); // drawn by a layout's qr element, else whole frame
    const QSize frame(240, 128);
    QTest::newRow("an address") << "https://example.org/status?door=A" << frame << false;
    QTest::newRow("guest Wi-Fi") << "WIFI:T:WPA;S:Guest;P:p4ss w0rd;;" << frame << false;
    QTest::newRow("Chinese") << "温度 21.5 °C，湿度 40 %" << frame << false;
    QTest::newRow("digits, many") << QString(1500, u'7') << frame << false;
    QTest::newRow("bytes, many, one dot a module") << QString(600, u'x') << frame << false;
    QTest::newRow("upright on a turned display")
        << "https://example.org/" << QSize(128, 240) << false;
    QTest::newRow("a small frame") << "ok" << QSize(25, 25) << false;
    QTest::newRow("a layout's qr element") << "https://example.org/a" << frame << true;
}

void TestQrCode::readsBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    QFETCH(QString, text);
    QFETCH(QSize, frame);
    QFETCH(bool, layout);
    QImage image;
    if (layout) {
        const QByteArray json = QStringLiteral(R"({"elements": [
            {"type": "text", "x": 0, "y": 0, "w": 100, "h": 128, "text": "Guest"},
            {"type": "qr", "x": 112, "y": 0, "text": "%1"}]})")
                                    .arg(text)
                                    .toUtf8();
        const LayoutRead read = ParseLayout(json);
        QVERIFY(read.Ok());
        const LayoutFrame drawn = DrawLayout(read.layout, frame);
        QVERIFY(drawn.Ok());
        image = drawn.image;
    } else {
        const QrFrame drawn = DrawQr(text, frame);
        QVERIFY(drawn.Ok());
        QCOMPARE(drawn.image.size(), frame);
        image = drawn.image;
    }
    const Decoded decoded = ZbarRead(AsShown(image));
    QVERIFY2(decoded.ran, qPrintable(decoded.log));
    QByteArray read = decoded.text;
    if (read.endsWith('\n')) // zbarimg ends a text with a line break, or not with -Sbinary
        read.chop(1);
    QCOMPARE(QString::fromUtf8(read), text);
}

void TestQrCode::asLargeAsFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("frame");
    QTest::newRow("short, wide frame") << "morvane" << QSize(240, 128);
    QTest::newRow("short, tall frame") << "morvane" << QSize(128, 240);
    QTest::newRow("an address") << "https://example.org/status?door=A" << QSize(240, 128);
    QTest::newRow("odd sizes") << "12345" << QSize(101, 77);
}

// The largest whole scale at which some code for the text fits with its quiet zone; centred;
// among codes of that size the one with the most error correction.
void TestQrCode::asLargeAsFits()
{
    QFETCH(QString, text);
    QFETCH(QSize, frame);
    const int room = std::min(frame.width(), frame.height());
    const QrFrame drawn = DrawQr(text, frame);
    QVERIFY(drawn.Ok());
    const QrCode code = FitQr(text, room);
    QCOMPARE(drawn.scale, code.scale);
    QVERIFY(code.Side() <= room);
    // No code for the text, at any level, fits at one scale more; at this scale none with more
    // error correction does.
    QVERIFY(!FitQr(text, room, code.scale + 1).Ok());
    QCOMPARE(FitQr(text, room, code.scale).level, code.level);
    // Centred: the ink's box has as much room on either side, within a dot.
    QRect ink;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((drawn.image.pixel(x, y) & 0xffffff) == 0)
                ink |= QRect(x, y, 1, 1);
    QCOMPARE(ink.width(), code.modules * code.scale);
    QVERIFY(std::abs(ink.left() - (frame.width() - ink.right() - 1)) <= 1);
    QVERIFY(std::abs(ink.top() - (frame.height() - ink.bottom() - 1)) <= 1);
}

void TestQrCode::textsNoCodeHolds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("problem");
    QTest::newRow("empty") << "" << QSize(240, 128) << int(QrProblem::Kind::Empty);
    QTest::newRow("too long") << QString(kMaxQrBytes + 1, u'x') << QSize(240, 128)
                              << int(QrProblem::Kind::TooLong);
    QTest::newRow("too long in Chinese")
        << QString(1000, u'码') << QSize(240, 128) << int(QrProblem::Kind::TooLong);
    QTest::newRow("too many digits")
        << QString(kMaxQrDigits + 1, u'1') << QSize(240, 128) << int(QrProblem::Kind::TooLong);
    QTest::newRow("a frame too small") << "hello" << QSize(24, 128) << int(QrProblem::Kind::NoRoom);
    QTest::newRow("too long for this frame")
        << QString(2000, u'x') << QSize(240, 128) << int(QrProblem::Kind::NoRoom);
}

void TestQrCode::textsNoCodeHolds()
{
    QFETCH(QString, text);
    QFETCH(QSize, frame);
    QFETCH(int, problem);
    const QrFrame drawn = DrawQr(text, frame);
    QCOMPARE(int(drawn.problem.kind), problem);
    QVERIFY(drawn.image.isNull());
    if (drawn.problem.kind == QrProblem::Kind::TooLong)
        QCOMPARE(drawn.problem.bytes, text.toUtf8().size());
    if (drawn.problem.kind == QrProblem::Kind::NoRoom) {
        QCOMPARE(drawn.problem.room, std::min(frame.width(), frame.height()));
        QVERIFY(drawn.problem.needed > drawn.problem.room);
    }
}

QTEST_MAIN(TestQrCode)
#include "tst_qrcode.moc"
