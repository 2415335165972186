// The braille preview of a frame read back into dots: a raised dot where the display shows a
// dark one, in either mode.
#include "content/braille.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// The dots the braille lines show: '#' raised, '.' flat, a row of text a row of dots; the
// lines' characters must all be braille, and each line as long as the first.
QStringList Dots(const QString &braille)
{
    QStringList rows;
    const QStringList lines = braille.split(u'\n');
    if (lines.last().isEmpty() == false)
        return { QStringLiteral("no line break at the end") };
    constexpr int kBit[4][2] = { { 0x01, 0x08 }, { 0x02, 0x10 }, { 0x04, 0x20 }, { 0x40, 0x80 } };
    for (const QString &line : lines.mid(0, lines.size() - 1)) {
        QString dots[4];
        for (const QChar c : line) {
            if (c.unicode() < 0x2800 || c.unicode() > 0x28ff)
                return { QStringLiteral("not braille: ") + c };
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    dots[dy] += (c.unicode() - 0x2800) & kBit[dy][dx] ? u'#' : u'.';
        }
        for (const QString &row : dots)
            rows << row;
    }
    return rows;
}

// What the display shows dark, as rows padded with '.' to whole braille characters.
QStringList Expected(const QImage &image, QSize frame, bool inverted)
{
    QStringList rows;
    const int width = (frame.width() + 1) / 2 * 2, height = (frame.height() + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        QString row;
        for (int x = 0; x < width; ++x) {
            const bool inside = x < frame.width() && y < frame.height();
            const bool black = image.valid(x, y) && image.pixel(x, y) == qRgb(0, 0, 0);
            row += inside && black != inverted ? u'#' : u'.';
        }
        rows << row;
    }
    return rows;
}

} // namespace

class TestBraille : public QObject
{
    Q_OBJECT
private slots:
    void readsBackAsTheDisplayShows_data();
    void readsBackAsTheDisplayShows();
    void oneCharacterForEachTwoByFourDots();
};

void TestBraille::readsBackAsTheDisplayShows_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<bool>("inverted");
    QTest::newRow("240 x 128") << QSize(240, 128) << QSize(240, 128) << false;
    QTest::newRow("240 x 128, inverted") << QSize(240, 128) << QSize(240, 128) << true;
    QTest::newRow("odd sizes") << QSize(37, 11) << QSize(37, 11) << false;
    QTest::newRow("odd sizes, inverted") << QSize(37, 11) << QSize(37, 11) << true;
    QTest::newRow("a picture smaller than the frame") << QSize(20, 10) << QSize(31, 17) << false;
    QTest::newRow("a picture larger than the frame") << QSize(60, 40) << QSize(31, 17) << true;
    QTest::newRow("the largest frame") << QSize(255, 241) << QSize(255, 241) << false;
}

void TestBraille::readsBackAsTheDisplayShows()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, frame);
    QFETCH(bool, inverted);
    QImage image(picture, QImage::Format_RGB32);
    QRandomGenerator random(picture.width() * 1000 + picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Black, white, and a near black that is not black.
            const int pick = random.bounded(5);
            image.setPixel(x, y,
                           pick < 2       ? qRgb(0, 0, 0)
                               : pick < 4 ? qRgb(255, 255, 255)
                                          : qRgb(1, 0, 0));
        }
    const QString braille
        = Content::Braille(image, frame, inverted ? ColorMode::Inverted : ColorMode::Normal);
    QCOMPARE(Dots(braille), Expected(image, frame, inverted));
}

void TestBraille::oneCharacterForEachTwoByFourDots()
{
    QImage black(240, 128, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString full = Content::Braille(black, black.size(), ColorMode::Normal);
    QCOMPARE(full, (QString(120, QChar(0x28ff)) + u'\n').repeated(32));
    const QString none = Content::Braille(black, black.size(), ColorMode::Inverted);
    QCOMPARE(none, (QString(120, QChar(0x2800)) + u'\n').repeated(32));
    // The top-left and the bottom-right dot of the first character; the top-left of the last.
    QImage white(3, 5, QImage::Format_RGB32);
    white.fill(Qt::white);
    white.setPixel(0, 0, qRgb(0, 0, 0));
    white.setPixel(1, 3, qRgb(0, 0, 0));
    white.setPixel(2, 4, qRgb(0, 0, 0));
    QCOMPARE(Content::Braille(white, white.size(), ColorMode::Normal),
             QStringLiteral("\u2881\u2800\n\u2800\u2801\n"));
}

QTEST_MAIN(TestBraille)
#include "tst_braille.moc"
