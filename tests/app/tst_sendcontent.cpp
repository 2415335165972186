// Frames made of parts through the built program: a QR code read back from the frame as the
// display shows it, layouts refused with the element and the key named, the braille preview,
// and a layout followed as its values change.
#include "headlessdisplay.h"
#include "runtoend.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 60000;

ProgramRun Morvane(const QStringList &arguments)
{
    return RunToEnd(HeadlessDisplay::Program(), arguments);
}

// Written whole and renamed over the file, as a script that redraws a status does.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The first frame of a stream of the protocol, black where a dot goes out as "0": what a
// display in the normal mode shows dark. Null when the stream holds no whole frame.
QImage FirstFrame(const QByteArray &stream, QSize frame = QSize(240, 128))
{
    if (!stream.startsWith("r\r"))
        return {};
    const QList<QByteArray> rows = stream.mid(2).split('\r');
    if (rows.size() < frame.height())
        return {};
    QImage image(frame, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        if (rows[y].size() != frame.width())
            return {};
        for (int x = 0; x < frame.width(); ++x)
            image.setPixel(x, y, rows[y][x] == '0' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return image;
}

// Braille lines back to dots: each character's raised dots black.
QImage FromBraille(const QString &text, QSize frame)
{
    QImage image(frame, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The eight dots of a braille cell, as bits of its code from U+2800.
    constexpr int kBit[4][2] = { { 0x01, 0x08 }, { 0x02, 0x10 }, { 0x04, 0x20 }, { 0x40, 0x80 } };
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (int row = 0; row < lines.size(); ++row) {
        for (int column = 0; column < lines[row].size(); ++column) {
            const int cell = lines[row][column].unicode() - 0x2800;
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    if ((cell & kBit[dy][dx]) && image.valid(2 * column + dx, 4 * row + dy))
                        image.setPixel(2 * column + dx, 4 * row + dy, qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

class TestSendContent : public QObject
{
    Q_OBJECT
private slots:
    void qrReadsBackFromTheFrame_data();
    void qrReadsBackFromTheFrame();
    void layoutRefusedWithWhatIsWrong_data();
    void layoutRefusedWithWhatIsWrong();
    void previewShowsTheFrameSent_data();
    void previewShowsTheFrameSent();
    void watchedLayoutFollowsItsValues();

private:
    QTemporaryDir m_dir;
};

void TestSendContent::qrReadsBackFromTheFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("an address") << "https://example.org/status?room=7" << QStringList {};
    QTest::newRow("Wi-Fi, turned 90")
        << "WIFI:S:home;T:WPA;P:s3cret;;" << QStringList { "--rotate", "90" };
    QTest::newRow("Chinese") << "温度 21.5 度" << QStringList {};
    QTest::newRow("long, on a small frame")
        << QString(60, u'x') << QStringList { "--size", "128x64" };
}

// The frame as the display would show it, enlarged as a camera sees a screen, reads back to
// the text with a common decoder.
void TestSendContent::qrReadsBackFromTheFrame()
{
    QFETCH(QString, text);
    QFETCH(QStringList, options);
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        QSKIP("zbarimg (zbar-tools) is not installed");
    const ProgramRun sent
        = Morvane(QStringList { "send", "--qr", text, "-o", "-", "-q" } + options);
    QVERIFY2(sent.status == 0, sent.err.constData());
    QSize frame(240, 128);
    if (const qsizetype at = options.indexOf(QStringLiteral("--size")); at >= 0)
        frame = QSize(options[at + 1].section(u'x', 0, 0).toInt(),
                      options[at + 1].section(u'x', 1, 1).toInt());
    const QImage shown = FirstFrame(sent.out, frame);
    QVERIFY(!shown.isNull());
    QImage photo(shown.size() * 4 + QSize(80, 80), QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter(&photo).drawImage(QRect(QPoint(40, 40), shown.size() * 4), shown);
    const QString path = m_dir.filePath(QStringLiteral("qr.png"));
    QVERIFY(photo.save(path));
    // The bytes as read: a reader guesses the text's encoding, the bytes are what was sent.
    const ProgramRun read = RunToEnd(zbarimg, { "--raw", "-q", "-Sbinary", path });
    QCOMPARE(read.status, 0);
    QCOMPARE(read.out, text.toUtf8());
}

void TestSendContent::layoutRefusedWithWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("unknown type") << QByteArray(R"({"elements": [{"type": "circle"}]})")
                                  << QStringList {} << QStringList { "element 1", "circle" };
    QTest::newRow("a value missing")
        << QByteArray(R"({"elements": [{"type": "rect", "x": 0, "y": 0, "w": 10, "h": 10},
              {"type": "text", "x": 0, "y": 20, "w": 100, "h": 20, "text": "{temp} C"}]})")
        << QStringList {} << QStringList { "element 2 (text)", "temp", "--set temp=" };
    QTest::newRow("outside the frame")
        << QByteArray(R"({"elements": [{"type": "rect", "x": 200, "y": 0, "w": 100, "h": 10}]})")
        << QStringList {} << QStringList { "element 1 (rect)" };
    QTest::newRow("a bad number") << QByteArray(
        R"({"elements": [{"type": "bar", "x": 0, "y": 0, "w": 100, "h": 10,
              "value": "{level}"}]})")
                                  << QStringList { "--set", "level=lots" }
                                  << QStringList { "element 1 (bar)", "value", "lots" };
    QTest::newRow("an unknown key")
        << QByteArray(R"({"elements": [{"type": "line", "x1": 0, "y1": 0, "x2": 5, "y2": 5,
              "colour": "red"}]})")
        << QStringList {} << QStringList { "element 1 (line)", "colour" };
    QTest::newRow("no JSON") << QByteArray("{\"elements\": [") << QStringList {}
                             << QStringList { "layout.json" };
    QTest::newRow("--set without a name")
        << QByteArray(R"({"elements": []})") << QStringList { "--set", "=5" }
        << QStringList { "--set" };
}

// Nothing is sent: the message names the element, its type and the key.
void TestSendContent::layoutRefusedWithWhatIsWrong()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, options);
    QFETCH(QStringList, said);
    const QString path = m_dir.filePath(QStringLiteral("layout.json"));
    QVERIFY(WriteFile(path, layout));
    const QString out = m_dir.filePath(QStringLiteral("refused.bin"));
    QFile::remove(out);
    const ProgramRun run = Morvane(QStringList { "send", "--layout", path, "-o", out } + options);
    QCOMPARE(run.status, 1);
    QVERIFY(!QFileInfo::exists(out));
    for (const QString &words : said)
        QVERIFY2(QString::fromUtf8(run.err).contains(words), run.err.constData());
}

void TestSendContent::previewShowsTheFrameSent_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("corners") << QStringList { "--pattern", "corners" };
    QTest::newRow("text, inverted") << QStringList { "--text", "Hi 42", "--invert" };
    QTest::newRow("a QR code, 101 x 37") << QStringList { "--qr", "preview", "--size", "101x37" };
}

// The braille on standard error, decoded back, is the frame that goes out, dark where the
// display shows a dark dot.
void TestSendContent::previewShowsTheFrameSent()
{
    QFETCH(QStringList, options);
    const ProgramRun run = Morvane(QStringList { "send", "--preview", "-o", "-" } + options);
    QVERIFY2(run.status == 0, run.err.constData());
    QSize frame(240, 128);
    if (const qsizetype at = options.indexOf(QStringLiteral("--size")); at >= 0)
        frame = QSize(101, 37);
    // Dark where a dot goes out as "0", in either mode.
    const QImage sent = FirstFrame(run.out, frame);
    QVERIFY(!sent.isNull());
    const QString err = QString::fromUtf8(run.err);
    const QString braille = err.left(err.indexOf(QStringLiteral("Sent ")));
    QCOMPARE(braille.count(u'\n'), (frame.height() + 3) / 4);
    QCOMPARE(braille.section(u'\n', 0, 0).size(), (frame.width() + 1) / 2);
    QCOMPARE(FromBraille(braille, frame), sent);
}

// Sent again when the values file changes, with the new values; not again for the same dots.
void TestSendContent::watchedLayoutFollowsItsValues()
{
    const QString layout = m_dir.filePath(QStringLiteral("watched.json"));
    const QString values = m_dir.filePath(QStringLiteral("values.json"));
    QVERIFY(WriteFile(layout, R"({"elements": [
        {"type": "text", "x": 0, "y": 0, "w": 240, "h": 60, "text": "{temp}", "size": "fit"},
        {"type": "bar", "x": 0, "y": 80, "w": 240, "h": 20, "value": "{level}"}]})"));
    QVERIFY(WriteFile(values, R"({"temp": "19.0", "level": 10})"));
    QProcess watch;
    watch.start(HeadlessDisplay::Program(),
                { "send", "--layout", layout, "--values", values, "--watch", "-o", "-", "-q" });
    const qsizetype frameBytes = 2 + 128 * 241;
    QTRY_COMPARE_WITH_TIMEOUT(watch.bytesAvailable(), frameBytes, kWaitMs);
    const QByteArray first = watch.readAll();

    QVERIFY(WriteFile(values, R"({"temp": "23.5", "level": 80})"));
    QTRY_COMPARE_WITH_TIMEOUT(watch.bytesAvailable(), frameBytes, kWaitMs);
    const QByteArray second = watch.readAll();
    QVERIFY(second != first);
    QVERIFY(WriteFile(values, R"({"level": 80, "temp": "23.5"})")); // the same dots
    QTest::qWait(1000);
    QCOMPARE(watch.bytesAvailable(), 0);
    watch.terminate();
    QVERIFY(watch.waitForFinished(kWaitMs));

    const ProgramRun direct = Morvane(
        { "send", "--layout", layout, "--set", "temp=23.5", "--set", "level=80", "-o", "-", "-q" });
    QCOMPARE(direct.status, 0);
    QCOMPARE(second, direct.out);
}

QTEST_MAIN(TestSendContent)
#include "tst_sendcontent.moc"
