// Layouts: files read as a table of good and bad ones, each element kind drawn against the dots
// it must give, placeholders and values, and the problems a drawing finds.
#include "content/layout.h"
#include "content/qrcode.h"
#include "content/textframe.h"
#include "messages/layoutmessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace Content;
using Kind = LayoutProblem::Kind;

namespace {

// A problem as "kind element type key", for comparing with a table's column.
QString Describe(Kind kind, int element, const QString &type, const QString &key)
{
    // The two-argument arg fills type and key in one pass, so a percent sign in the type is never
    // taken for a further place to fill. Empty ones leave only their separating spaces: a problem
    // of the whole file ends in "-1" and two spaces. Both sides of a comparison go through here,
    // so the exact form matters only in that it is the same.
    return QStringLiteral("%1 %2 %3 %4").arg(int(kind)).arg(element).arg(type, key);
}

// Keeps the order in which the problems were found, so comparing two such lists also checks that
// order and fails on an extra or a repeated problem.
QStringList Describe(const QList<LayoutProblem> &problems)
{
    QStringList out;
    for (const LayoutProblem &problem : problems)
        out << Describe(problem.kind, problem.element, problem.type, problem.key);
    return out;
}

// Adds 16 bytes around the given text and does not check it, so a caller can hand in broken or
// padded JSON on purpose.
QByteArray Elements(const QString &elements)
{
    return QStringLiteral("{\"elements\": [%1]}").arg(elements).toUtf8();
}

// The layout's elements as given, read without a problem; an empty layout on a problem.
Layout Read(const QByteArray &json, const QString &folder = {})
{
    // The problems are dropped here, so a test that expects some must call ParseLayout itself. The
    // folder is what a picture's relative file name is resolved against.
    const LayoutRead read = ParseLayout(json, folder);
    return read.Ok() ? read.layout : Layout();
}

// The frame's dots within rect as rows of '#' (black) and '.' (white); '?' for any other dot.
QStringList Rows(const QImage &image, QRect rect = {})
{
    // A default QRect is null and stands for the whole image. QRect's right and bottom are the
    // last column and row inside it, hence the inclusive loops below: a rect at 120 of width 8
    // reads columns 120 to 127.
    if (rect.isNull())
        rect = image.rect();
    QStringList rows;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QString row;
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // The mask drops the alpha byte, so opaque black counts as 0. A grey becomes '?' and
            // fails the comparison instead of passing for one of the two colours.
            const QRgb dot = image.pixel(x, y) & 0xffffff;
            row += dot == 0 ? u'#' : dot == 0xffffff ? u'.' : u'?';
        }
        rows << row;
    }
    return rows;
}

// Takes only pure black as black. A grey dot gives false just as a white one does, so use Rows
// where the two must be told apart.
bool Black(const QImage &image, int x, int y)
{
    return (image.pixel(x, y) & 0xffffff) == 0;
}

// A white frame with `dots` drawn into it at `at`, as a layout's text is expected to look.
QImage WhiteWith(QSize frame, const QImage &dots, QPoint at)
{
    // The format has to be the one DrawLayout gives, as QImage's comparison fails on different
    // formats even where the dots are the same. Only black dots are copied, so the caller must
    // pick a position that keeps these inside the frame.
    QImage image(frame, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < dots.height(); ++y)
        for (int x = 0; x < dots.width(); ++x)
            if (Black(dots, x, y))
                image.setPixel(at.x() + x, at.y() + y, qRgb(0, 0, 0));
    return image;
}

// A short write counts as a failure. The file closes when the function returns, so a reader called
// next finds the bytes on disk.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test of its own: it builds the table for the slot of the same name without that ending, which
// then runs once for each row. Renaming one of a pair without the other leaves the test without
// its rows. The class has no fields, so the tests share no state and a new one can be put
// anywhere.
class TestLayout : public QObject
{
    Q_OBJECT
private slots:
    void readsLayouts_data();
    void readsLayouts();
    void boundsOnTheFile();
    void elementKindsDrawTheirDots_data();
    void elementKindsDrawTheirDots();
    void lineIsTheSameFromEitherEnd();
    void qrElementSitsInItsQuietZone();
    void textAndClockDrawAsTextDoes();
    void clockSaysWhenItNextChanges_data();
    void clockSaysWhenItNextChanges();
    void pictureFromTheLayoutsFolder();
    void drawingFindsProblems_data();
    void drawingFindsProblems();
    void placeholders_data();
    void placeholders();
    void settings_data();
    void settings();
    void valuesFiles_data();
    void valuesFiles();
    void valuesFillTheLayout();
    void statusScreenDraws();
    void everyProblemHasWords();
};

// The third column counts the elements kept in the layout, which shows whether a faulty element is
// dropped or stays beside its problem.
void TestLayout::readsLayouts_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<int>("elements");
    // For rows with a single problem. The defaults describe a problem of the whole file, where the
    // element is -1 and there is no type or key.
    const auto expect
        = [](Kind kind, int element = -1, const QString &type = {}, const QString &key = {}) {
              return QStringList { Describe(kind, element, type, key) };
          };

    // Also shows values that must pass: an empty font, a size as a word or a number, and a bar's
    // max of 10.5, which would be refused as a dot position.
    QTest::newRow("every kind") << Elements(
        R"({"type": "text", "x": 0, "y": 0, "w": 100, "h": 20, "text": "Hi",
                        "font": "", "size": "fit", "align": "center", "bold": true},
                       {"type": "rect", "x": 0, "y": 0, "w": 10, "h": 10, "fill": false},
                       {"type": "line", "x1": 0, "y1": 0, "x2": 9, "y2": 9},
                       {"type": "bar", "x": 0, "y": 0, "w": 50, "h": 8, "value": 3,
                        "min": -10, "max": 10.5},
                       {"type": "qr", "x": 0, "y": 0, "text": "x", "scale": 2},
                       {"type": "picture", "x": 0, "y": 0, "w": 9, "h": 9, "file": "a.png",
                        "convert": "threshold=100", "fit": "fill"},
                       {"type": "clock", "x": 0, "y": 0, "w": 60, "h": 20, "format": "HH:mm",
                        "size": 12, "align": "right"})")
                                << QStringList() << 7;
    QTest::newRow("no elements at all") << QByteArray(R"({"elements": []})") << QStringList() << 0;
    // A string holding a placeholder passes for a number or a word at this stage, since its value
    // is not known until drawing. What a bad value then leads to is covered by
    // drawingFindsProblems.
    QTest::newRow("placeholders wait for their values")
        << Elements(R"({"type": "bar", "x": "{x}", "y": 0, "w": 50, "h": 8, "value": "{level}",
                        "max": "{top}"},
                       {"type": "text", "x": 0, "y": 0, "w": 9, "h": 9, "text": "{a}",
                        "align": "{side}", "size": "{size}"})")
        << QStringList() << 2;
    // Spaces around a number are ignored, and "1e1" counts as the whole number 10, so neither is a
    // problem.
    QTest::newRow("numbers as strings") << Elements(R"({"type": "rect", "x": " 3 ", "y": "0",
                                                     "w": "1e1", "h": 2, "fill": "true"})")
                                        << QStringList() << 1;

    QTest::newRow("bad JSON") << QByteArray(R"({"elements": [)") << expect(Kind::BadJson) << 0;
    QTest::newRow("not an object") << QByteArray("[1, 2]") << expect(Kind::NotAnObject) << 0;
    QTest::newRow("no elements") << QByteArray("{}") << expect(Kind::NoElements) << 0;
    QTest::newRow("elements not a list")
        << QByteArray(R"({"elements": {"type": "rect"}})") << expect(Kind::NoElements) << 0;
    // The list is there and valid, yet the key beside it is still told, with element -1 as it
    // belongs to no element.
    QTest::newRow("a key beside elements") << QByteArray(R"({"elements": [], "title": "x"})")
                                           << expect(Kind::UnknownKey, -1, {}, "title") << 0;
    QTest::newRow("an element that is no object")
        << Elements("5") << expect(Kind::NotAnElement, 0) << 0;
    QTest::newRow("no type") << Elements(R"({"x": 1})") << expect(Kind::NoType, 0) << 0;
    QTest::newRow("type not a word") << Elements(R"({"type": 3})") << expect(Kind::NoType, 0) << 0;
    // Without a known type there are no keys to check against, so such an element gives one
    // problem and is left out of the layout, as the rows above also show with their count of 0.
    QTest::newRow("unknown type") << Elements(R"({"type": "circle"})")
                                  << expect(Kind::UnknownType, 0, "circle") << 0;
    // From here on the type is known, so the element stays in the layout with a count of 1 even
    // though one of its keys is at fault.
    QTest::newRow("unknown key") << Elements(
        R"({"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1, "colour": "red"})")
                                 << expect(Kind::UnknownKey, 0, "rect", "colour") << 1;
    QTest::newRow("missing key") << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 1})")
                                 << expect(Kind::MissingKey, 0, "rect", "h") << 1;
    QTest::newRow("not a number") << Elements(
        R"({"type": "rect", "x": "left", "y": 0, "w": 1, "h": 1})")
                                  << expect(Kind::BadNumber, 0, "rect", "x") << 1;
    // Qt's own number reading accepts "inf", so a string that converts without error can still be
    // no usable position.
    QTest::newRow("infinite") << Elements(R"({"type": "rect", "x": "inf", "y": 0, "w": 1, "h": 1})")
                              << expect(Kind::BadNumber, 0, "rect", "x") << 1;
    QTest::newRow("half a dot") << Elements(R"({"type": "rect", "x": 1.5, "y": 0, "w": 1, "h": 1})")
                                << expect(Kind::NotWhole, 0, "rect", "x") << 1;
    // 1e12 is whole, so it passes the check of the row above, but it is far past what a 32-bit int
    // holds (about 2.1e9). It has to be refused before it is made into one.
    QTest::newRow("far past any frame")
        << Elements(R"({"type": "rect", "x": 1e12, "y": 0, "w": 1, "h": 1})")
        << expect(Kind::OutOfRange, 0, "rect", "x") << 1;
    // Zero is fine for x and y but not for a size: the smallest box is one dot wide.
    QTest::newRow("a box of no width")
        << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 0, "h": 1})")
        << expect(Kind::OutOfRange, 0, "rect", "w") << 1;
    QTest::newRow("text too small")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 9, "h": 9, "text": "a", "size": 2})")
        << expect(Kind::OutOfRange, 0, "text", "size") << 1;
    QTest::newRow("no scale") << Elements(
        R"({"type": "qr", "x": 0, "y": 0, "text": "a", "scale": 0})")
                              << expect(Kind::OutOfRange, 0, "qr", "scale") << 1;
    QTest::newRow("unknown alignment")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 9, "h": 9, "text": "a",
                        "align": "middle"})")
        << expect(Kind::BadWord, 0, "text", "align") << 1;
    QTest::newRow("unknown conversion")
        << Elements(R"({"type": "picture", "x": 0, "y": 0, "w": 9, "h": 9, "file": "a.png",
                        "convert": "blur"})")
        << expect(Kind::BadWord, 0, "picture", "convert") << 1;
    QTest::newRow("a flag that is no flag")
        << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1, "fill": "yes"})")
        << expect(Kind::BadWord, 0, "rect", "fill") << 1;
    // The string "yes" above has a type that could hold a flag and is a BadWord, while the number
    // 1 has a JSON type that cannot and is a BadValue. The rows below draw the same line for
    // lists, null and true.
    QTest::newRow("a number as a flag")
        << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1, "fill": 1})")
        << expect(Kind::BadValue, 0, "rect", "fill") << 1;
    QTest::newRow("a list as text")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 9, "h": 9, "text": ["a"]})")
        << expect(Kind::BadValue, 0, "text", "text") << 1;
    QTest::newRow("null") << Elements(R"({"type": "rect", "x": null, "y": 0, "w": 1, "h": 1})")
                          << expect(Kind::BadValue, 0, "rect", "x") << 1;
    QTest::newRow("a flag as a number")
        << Elements(R"({"type": "rect", "x": true, "y": 0, "w": 1, "h": 1})")
        << expect(Kind::BadValue, 0, "rect", "x") << 1;
    // Reading goes on after a problem. The three come in the order of their elements with the
    // indices 0, 1 and 2, and the count is 2 because only the oval has no known type.
    QTest::newRow("every problem told at once")
        << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1, "z": 1},
                       {"type": "line", "x1": 0, "y1": 0, "x2": 1},
                       {"type": "oval"})")
        << (QStringList() << Describe(Kind::UnknownKey, 0, "rect", "z")
                          << Describe(Kind::MissingKey, 1, "line", "y2")
                          << Describe(Kind::UnknownType, 2, "oval", {}))
        << 2;
}

void TestLayout::readsLayouts()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, problems);
    QFETCH(int, elements);
    // The file name is only a label here: nothing is opened, and each problem must carry it for
    // its message.
    const LayoutRead read = ParseLayout(json, QStringLiteral("/layouts"), QStringLiteral("s.json"));
    QCOMPARE(Describe(read.problems), problems);
    QCOMPARE(read.layout.elements.size(), elements);
    for (const LayoutProblem &problem : read.problems)
        QCOMPARE(problem.file, QStringLiteral("s.json"));
    // The offset says where the JSON broke off. The broken row is cut inside its list, so the
    // place cannot be the very start.
    for (const LayoutProblem &problem : read.problems)
        if (problem.kind == Kind::BadJson)
            QVERIFY(problem.offset > 0);
}

// Covers the limits that need a generated input or a real file, which a table row cannot hold
// well.
void TestLayout::boundsOnTheFile()
{
    const QString rect = QStringLiteral(R"({"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1})");
    QStringList many;
    // The <= makes one element more than the limit, the smallest list that must be refused.
    for (int i = 0; i <= kMaxLayoutElements; ++i)
        many << rect;
    const LayoutRead tooMany = ParseLayout(Elements(many.join(u',')));
    QCOMPARE(Describe(tooMany.problems),
             QStringList { Describe(Kind::TooManyElements, -1, {}, {}) });
    // The count told is the number found, not the limit, so the message can name what the file
    // really holds.
    QCOMPARE(tooMany.problems.first().count, kMaxLayoutElements + 1);

    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("large.json"));
    // The spaces alone reach the limit and the wrapper adds 16 bytes, so the file is just over it.
    // Spaces are valid in a JSON list, so size is the one thing that can be wrong.
    QVERIFY(WriteFile(large, Elements(QString(kMaxLayoutBytes, u' '))));
    const LayoutRead tooLarge = ReadLayoutFile(large);
    QCOMPARE(Describe(tooLarge.problems), QStringList { Describe(Kind::TooLarge, -1, {}, {}) });
    QVERIFY(tooLarge.problems.first().count > kMaxLayoutBytes);

    // value(0) gives a default problem when the list is empty, so a missing problem shows as a
    // failed comparison and not as a crash.
    QCOMPARE(ReadLayoutFile(folder.filePath(QStringLiteral("none.json"))).problems.value(0).kind,
             Kind::Unreadable);
    // A folder is there but cannot be read as a file, which is told apart from a path where
    // nothing is.
    QCOMPARE(ReadLayoutFile(folder.path()).problems.value(0).kind, Kind::NotAFile);

    const QString good = folder.filePath(QStringLiteral("good.json"));
    QVERIFY(WriteFile(good, Elements(rect)));
    const LayoutRead read = ReadLayoutFile(good);
    QVERIFY(read.Ok());
    // The layout remembers the folder of its own file as an absolute path, so its pictures are
    // found whatever the working directory is. The path shown to the user stays as it was given.
    QCOMPARE(read.layout.folder, QFileInfo(folder.path()).absoluteFilePath());
    QCOMPARE(read.layout.shownPath, good);
}

// Each row spells the whole frame out, so a dot drawn outside the element fails as surely as one
// missing inside it.
void TestLayout::elementKindsDrawTheirDots_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QStringList>("rows");

    // A box covers x to x + w - 1: here columns 1 to 5 and rows 1 to 4, which leaves a white
    // border one dot wide around it.
    QTest::newRow("rect, outlined")
        << Elements(R"({"type": "rect", "x": 1, "y": 1, "w": 5, "h": 4})") << QSize(7, 6)
        << QStringList { ".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......." };
    // 4 + 3 equals the frame's width of 7, so the box ends on the last column and is still inside.
    QTest::newRow("rect, filled, to the frame's edges")
        << Elements(R"({"type": "rect", "x": 4, "y": 0, "w": 3, "h": 2, "fill": true})")
        << QSize(7, 3) << QStringList { "....###", "....###", "......." };
    QTest::newRow("rect, one dot")
        << Elements(R"({"type": "rect", "x": 1, "y": 1, "w": 1, "h": 1})") << QSize(3, 3)
        << QStringList { "...", ".#.", "..." };
    // The row rises by a third with each column: 0, 0.33, 0.67, 1, 1.33, 1.67, 2, which rounds to
    // 0, 0, 1, 1, 1, 2, 2.
    QTest::newRow("line, flat") << Elements(
        R"({"type": "line", "x1": 0, "y1": 0, "x2": 6, "y2": 2})")
                                << QSize(7, 3) << QStringList { "##.....", "..###..", ".....##" };
    // Taller than wide, so it has one dot a row: x is 1, 1.33, 1.67 and 2, rounded to 1, 1, 2, 2.
    QTest::newRow("line, steep") << Elements(
        R"({"type": "line", "x1": 1, "y1": 0, "x2": 2, "y2": 3})")
                                 << QSize(4, 4) << QStringList { ".#..", ".#..", "..#.", "..#." };
    QTest::newRow("line, a dot") << Elements(
        R"({"type": "line", "x1": 2, "y1": 1, "x2": 2, "y2": 1})")
                                 << QSize(4, 2) << QStringList { "....", "..#." };
    // The outline takes a dot on each side, so 10 of the 12 columns can fill. Half of the default
    // range of 0 to 100 fills 5, which makes 6 black dots with the left edge.
    QTest::newRow("bar, half") << Elements(
        R"({"type": "bar", "x": 0, "y": 0, "w": 12, "h": 4, "value": 50})")
                               << QSize(12, 5)
                               << QStringList { "############", "######.....#", "######.....#",
                                                "############", "............" };
    // -5 is 5 of 20 steps above the min, a quarter, and a quarter of the 4 inner columns is 1 dot
    // beside the left edge.
    QTest::newRow("bar, own range")
        << Elements(R"({"type": "bar", "x": 0, "y": 0, "w": 6, "h": 3, "value": -5, "min": -10,
                        "max": 10})")
        << QSize(6, 3) << QStringList { "######", "##...#", "######" };
    QTest::newRow("bar, past its max is full")
        << Elements(R"({"type": "bar", "x": 0, "y": 0, "w": 6, "h": 3, "value": 250})")
        << QSize(6, 3) << QStringList { "######", "######", "######" };
    // The value is held at the min, so nothing fills. The inner dots must be painted white, or the
    // filled rect beneath would make the bar look full.
    QTest::newRow("bar, below its min is empty, and clears what is beneath")
        << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 6, "h": 3, "fill": true},
                       {"type": "bar", "x": 0, "y": 0, "w": 6, "h": 3, "value": -1})")
        << QSize(6, 3) << QStringList { "######", "#....#", "######" };
    // The bar clears the dot at column 2, row 1, and the line blackens it again. With the bar
    // drawn after the line, that dot would be white.
    QTest::newRow("drawn in order")
        << Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 5, "h": 3, "fill": true},
                       {"type": "bar", "x": 1, "y": 0, "w": 3, "h": 3, "value": 0},
                       {"type": "line", "x1": 0, "y1": 1, "x2": 4, "y2": 1})")
        << QSize(5, 3) << QStringList { "#####", "#####", "#####" };
}

void TestLayout::elementKindsDrawTheirDots()
{
    QFETCH(QByteArray, json);
    QFETCH(QSize, frame);
    QFETCH(QStringList, rows);
    const Layout layout = Read(json);
    // Read gives an empty layout on a problem, so this stops a row with a mistyped element before
    // its frame is compared.
    QVERIFY(!layout.elements.isEmpty());
    const LayoutFrame drawn = DrawLayout(layout, frame);
    QCOMPARE(Describe(drawn.problems), QStringList());
    QCOMPARE(drawn.image.format(), QImage::Format_RGB32);
    QCOMPARE(Rows(drawn.image), rows);
    // The table has no clock and no picture, so there is no time at which the frame would change
    // and no file to follow.
    QVERIFY(!drawn.nextChange.isValid());
    QVERIFY(drawn.files.isEmpty());
}

void TestLayout::lineIsTheSameFromEitherEnd()
{
    const QSize frame(40, 30);
    // Each QRect only carries a pair of end points. The second runs upwards, so its height is
    // negative; corners and differences still come out right as long as it is not normalized.
    for (const QRect &ends :
         { QRect(QPoint(0, 0), QPoint(39, 29)), QRect(QPoint(3, 29), QPoint(38, 1)),
           QRect(QPoint(5, 2), QPoint(9, 28)), QRect(QPoint(0, 7), QPoint(39, 7)) }) {
        const auto line = [&](QPoint a, QPoint b) {
            return DrawLayout(Read(Elements(QStringLiteral(R"({"type": "line", "x1": %1, "y1": %2,
                                                                "x2": %3, "y2": %4})")
                                                .arg(a.x())
                                                .arg(a.y())
                                                .arg(b.x())
                                                .arg(b.y()))),
                              frame)
                .image;
        };
        const QImage forth = line(ends.topLeft(), ends.bottomRight());
        QCOMPARE(Rows(forth), Rows(line(ends.bottomRight(), ends.topLeft())));
        // One dot a column (or a row, for a steep line), both ends drawn.
        QVERIFY(Black(forth, ends.left(), ends.top()));
        QVERIFY(Black(forth, ends.right(), ends.bottom()));
        // width() - 1 is the difference in x, whatever its sign. For the second pair the
        // differences are 35 and -28, so the line has 36 dots; for the third they are 4 and 26, so
        // it has 27, one a row.
        const int length = std::max(std::abs(ends.width() - 1), std::abs(ends.height() - 1)) + 1;
        QCOMPARE(Rows(forth).join(QString()).count(u'#'), length);
    }
}

// The code's modules at its scale, inside two modules of white that clear what was beneath.
void TestLayout::qrElementSitsInItsQuietZone()
{
    // The black rect beneath makes the quiet zone visible: on a white frame, one that was not
    // cleared would look just the same.
    const LayoutFrame drawn = DrawLayout(
        Read(Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 120, "h": 100, "fill": true},
                         {"type": "qr", "x": 10, "y": 7, "text": "morvane", "scale": 2})")),
        QSize(120, 100));
    QVERIFY(drawn.Ok());
    // The room is the smaller of 120 - 10 to the right and 100 - 7 below, so 93. It has to follow
    // from the corner and frame above, so that the expected code is fitted as the element's is.
    const QrCode code = FitQr(QStringLiteral("morvane"), 93, 2);
    QVERIFY(code.Ok());
    const int side = code.Side();
    QCOMPARE(side, (code.modules + 4) * 2);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Turns a dot into a module: at scale 2, dots 0 to 3 fall in the quiet zone as -2 and
            // -1, and dot 4 is the first of module 0.
            const int mx = x / 2 - kQrQuietModules, my = y / 2 - kQrQuietModules;
            const bool inSymbol = mx >= 0 && my >= 0 && mx < code.modules && my < code.modules;
            // The bounds are tested first, so Dark is not asked about a module in the quiet zone.
            const bool dark = inSymbol && code.Dark(mx, my);
            QVERIFY2(Black(drawn.image, 10 + x, 7 + y) == dark,
                     qPrintable(QStringLiteral("dot %1, %2").arg(10 + x).arg(7 + y)));
        }
    // The dot left of the quiet zone and the one diagonally past its far corner must still be
    // black: the clearing stops at the code's own square.
    QVERIFY(Black(drawn.image, 9, 7));
    QVERIFY(Black(drawn.image, 10 + side, 7 + side));

    // Without a scale: as large as fits between its corner and the frame's edges.
    const LayoutFrame largest = DrawLayout(
        Read(Elements(R"({"type": "qr", "x": 100, "y": 20, "text": "morvane"})")), QSize(240, 128));
    QVERIFY(largest.Ok());
    // From the corner there are 140 dots to the right and 108 below, and the smaller decides. The
    // division drops the rest: a code of 21 modules would get 108 / 25 = 4.
    const QrCode fitted = FitQr(QStringLiteral("morvane"), 108);
    QCOMPARE(fitted.scale, 108 / (fitted.modules + 4));
    QCOMPARE(Rows(largest.image, QRect(100 + 2 * fitted.scale, 20 + 2 * fitted.scale, 1, 1)),
             QStringList { "#" }); // the finder pattern's corner
}

// Compares with DrawText's own image and not with fixed rows, as the shapes of letters depend on
// the fonts installed. What is checked is the place in the frame and the options handed on.
void TestLayout::textAndClockDrawAsTextDoes()
{
    const QSize frame(240, 128);
    const QRect box(10, 20, 150, 40);
    const LayoutFrame text = DrawLayout(
        Read(
            Elements(R"({"type": "text", "x": 10, "y": 20, "w": 150, "h": 40, "text": "Door A"})")),
        frame);
    QVERIFY(text.Ok());
    // With no align and no size given, the element must match a left-aligned text of size 0 in
    // DrawText's terms.
    QCOMPARE(text.image,
             WhiteWith(frame,
                       DrawText(QStringLiteral("Door A"), box.size(), { Align::Left, 0, {} }).image,
                       box.topLeft()));

    const LayoutFrame right = DrawLayout(
        Read(Elements(R"({"type": "text", "x": 10, "y": 20, "w": 150, "h": 40, "text": "21.5",
                          "size": 16, "align": "right"})")),
        frame);
    QVERIFY(right.Ok());
    QCOMPARE(right.image,
             WhiteWith(frame,
                       DrawText(QStringLiteral("21.5"), box.size(), { Align::Right, 16, {} }).image,
                       box.topLeft()));

    LayoutContext context;
    // The 56 seconds must not show or round the minute up: the expected text is 07:04, with HH
    // giving the leading zero.
    context.now = QDateTime(QDate(2024, 5, 6), QTime(7, 4, 56));
    const LayoutFrame clock = DrawLayout(
        Read(Elements(R"({"type": "clock", "x": 10, "y": 20, "w": 150, "h": 40, "format": "HH:mm",
                          "align": "centre"})")),
        frame, context);
    QVERIFY(clock.Ok());
    QCOMPARE(
        clock.image,
        WhiteWith(frame,
                  DrawText(QStringLiteral("07:04"), box.size(), { Align::Centre, 0, {} }).image,
                  box.topLeft()));
    // An empty text is nothing to show, not a problem.
    const LayoutFrame empty = DrawLayout(
        Read(Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 20, "text": " "})")),
        frame);
    QVERIFY(empty.Ok());
    QCOMPARE(Rows(empty.image).join(QString()).count(u'#'), 0);
}

void TestLayout::clockSaysWhenItNextChanges_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QTime>("next");
    QTest::newRow("minutes") << "HH:mm" << QTime(23, 59);
    QTest::newRow("default") << "" << QTime(23, 59);
    QTest::newRow("seconds") << "HH:mm:ss" << QTime(23, 58, 31);
    // The quoted word ends in an s that is not a field for seconds. The next change is still told
    // to the minute, although the hour shown stays the same at 23:59.
    QTest::newRow("an s between quotes is text") << "H 'hours'" << QTime(23, 59);
}

void TestLayout::clockSaysWhenItNextChanges()
{
    QFETCH(QString, format);
    QFETCH(QTime, next);
    QJsonObject clock { { "type", "clock" }, { "x", 0 }, { "y", 0 }, { "w", 100 }, { "h", 30 } };
    // The empty row leaves the key out altogether, so it tests the default format and not an empty
    // string as one.
    if (!format.isEmpty())
        clock.insert("format", format);
    const QByteArray json
        = QJsonDocument(QJsonObject { { "elements", QJsonArray { clock } } }).toJson();
    LayoutContext context;
    // The 250 milliseconds check that the next change falls on a whole second or minute:
    // 23:58:31.000, not a second from now.
    context.now = QDateTime(QDate(2024, 5, 6), QTime(23, 58, 30, 250));
    const LayoutFrame drawn = DrawLayout(Read(json), QSize(240, 128), context);
    QVERIFY(drawn.Ok());
    QCOMPARE(drawn.nextChange, QDateTime(QDate(2024, 5, 6), next));
}

void TestLayout::pictureFromTheLayoutsFolder()
{
    QTemporaryDir folder;
    // The picture lies one folder down, so its name has to be joined to the layout's folder with
    // the subfolder kept.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("icons")));
    // Black, white, a grey and black again: as drawn only the pure black shows.
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 0, qRgb(40, 40, 40));
    picture.setPixel(3, 1, qRgb(0, 0, 0));
    const QString path = folder.filePath(QStringLiteral("icons/door.png"));
    QVERIFY(picture.save(path));

    const QByteArray json = Elements(
        R"({"type": "rect", "x": 0, "y": 0, "w": 8, "h": 5, "fill": true},
           {"type": "picture", "x": 1, "y": 1, "w": 6, "h": 3, "file": "icons/{state}.png"})");
    // The name holds a placeholder, so which file is meant is settled at each drawing. The same
    // layout is drawn again further down with another value.
    const Layout layout = Read(json, folder.path());
    LayoutContext context;
    context.values.insert(QStringLiteral("state"), QStringLiteral("door"));
    const LayoutFrame drawn = DrawLayout(layout, QSize(8, 5), context);
    QVERIFY(drawn.Ok());
    // The box is the picture's: black only where it is black, white elsewhere in the box.
    QCOMPARE(Rows(drawn.image),
             (QStringList { "########", "##.....#", "#...#..#", "#......#", "########" }));
    // The file is told with its placeholder filled and as a clean full path, the form a caller
    // needs to follow it for changes.
    QCOMPARE(drawn.files, QStringList { QDir::cleanPath(path) });

    // Converted as `send --convert threshold=128` would, at the box's size: the grey is dark.
    const LayoutFrame threshold
        = DrawLayout(Read(Elements(R"({"type": "picture", "x": 0, "y": 0, "w": 5, "h": 3,
                          "file": "icons/door.png", "convert": "threshold=128"})"),
                          folder.path()),
                     QSize(5, 3));
    // This drawing passes no values at all, which is fine for a layout without placeholders.
    QVERIFY(threshold.Ok());
    // 40 is below 128 and turns black. The picture is not enlarged: the fifth column and third row
    // of the box, past its 4 by 2 dots, stay white.
    QCOMPARE(Rows(threshold.image), (QStringList { "#.#..", "...#.", "....." }));
    // And fitted: a picture shrunk averages what each dot covers.
    QImage halves(16, 8, QImage::Format_RGB32);
    // From 16 by 8 to 4 by 2, each dot averages a square of 4 by 4. The edge at column 8 falls
    // between two of them, so the averages are pure black or white and the dithering has no error
    // to spread.
    halves.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            halves.setPixel(x, y, qRgb(0, 0, 0));
    QVERIFY(halves.save(folder.filePath(QStringLiteral("halves.png"))));
    const LayoutFrame stretched = DrawLayout(
        Read(Elements(R"({"type": "picture", "x": 1, "y": 0, "w": 4, "h": 2, "file": "halves.png",
                          "convert": "floyd", "fit": "stretch"})"),
             folder.path()),
        QSize(6, 2));
    QVERIFY(stretched.Ok());
    QCOMPARE(Rows(stretched.image), (QStringList { ".##...", ".##..." }));

    // A picture that is not there: a problem that names it, and still a file to follow.
    context.values.insert(QStringLiteral("state"), QStringLiteral("gone"));
    // The problem names element 1, as the rect before it is 0. No image is given, not even one
    // with the rect alone.
    const LayoutFrame missing = DrawLayout(layout, QSize(8, 5), context);
    QCOMPARE(Describe(missing.problems),
             QStringList { Describe(Kind::Picture, 1, "picture", "file") });
    QCOMPARE(missing.problems.first().picture.kind, PictureProblem::Kind::Gone);
    QVERIFY(missing.image.isNull());
    QCOMPARE(missing.files, QStringList { QDir::cleanPath(folder.filePath("icons/gone.png")) });
}

// A row's layout must read without a problem, as the fault should show only on drawing, once the
// values and the frame's size are known. An empty detail means the detail is not compared.
void TestLayout::drawingFindsProblems_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("detail");
    const QVariantMap none;

    QTest::newRow("a value missing")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 20, "text": "{temp} °C"})")
        << none << Describe(Kind::MissingValue, 0, "text", "text") << "temp";
    QTest::newRow("a value missing in a clock's format")
        << Elements(R"({"type": "clock", "x": 0, "y": 0, "w": 50, "h": 20, "format": "{fmt}"})")
        << none << Describe(Kind::MissingValue, 0, "clock", "format") << "fmt";
    // 200 + 41 is 241, one dot past the frame's 240. A box is told without a key, since x and w
    // cause this together.
    QTest::newRow("a box past the frame's edge")
        << Elements(R"({"type": "rect", "x": 200, "y": 0, "w": 41, "h": 10})") << none
        << Describe(Kind::OutsideFrame, 0, "rect", {}) << "";
    QTest::newRow("a box above the frame")
        << Elements(R"({"type": "rect", "x": 0, "y": -1, "w": 4, "h": 10})") << none
        << Describe(Kind::OutsideFrame, 0, "rect", {}) << "";
    // The last column is 239, so 240 is already outside. A line can name the key at fault, because
    // each end has its own.
    QTest::newRow("a line's end past the frame")
        << Elements(R"({"type": "line", "x1": 0, "y1": 0, "x2": 240, "y2": 5})") << none
        << Describe(Kind::OutsideFrame, 0, "line", "x2") << "";
    // The detail holds the filled value and not the placeholder, so the message can show what was
    // really given.
    QTest::newRow("a placeholder's value no number")
        << Elements(R"({"type": "bar", "x": 0, "y": 0, "w": 50, "h": 8, "value": "{level}"})")
        << QVariantMap { { "level", "high" } } << Describe(Kind::BadNumber, 0, "bar", "value")
        << "high";
    QTest::newRow("a placeholder's value no word")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 20, "text": "a",
                        "align": "{side}"})")
        << QVariantMap { { "side", "up" } } << Describe(Kind::BadWord, 0, "text", "align") << "up";
    // Equal ends leave nothing to divide the value by, so this is a problem and not an empty or
    // full bar.
    QTest::newRow("a bar with no range")
        << Elements(R"({"type": "bar", "x": 0, "y": 0, "w": 50, "h": 8, "value": 1, "min": 5,
                        "max": 5})")
        << none << Describe(Kind::EmptyRange, 0, "bar", "max") << "";
    QTest::newRow("a font not installed")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 20, "text": "a",
                        "font": "No Such Font 12345"})")
        << none << Describe(Kind::UnknownFont, 0, "text", "font") << "No Such Font 12345";
    QTest::newRow("text larger than its box")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 10, "text": "W",
                        "size": 100})")
        << none << Describe(Kind::TextDoesNotFit, 0, "text", "text") << "W";
    // No size is asked for here, so the text would be fitted, but a height of one dot is below the
    // smallest size tried. The outcome is the same kind as for a fixed size that is too large.
    QTest::newRow("text in a box too small for any size")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 1, "text": "W"})") << none
        << Describe(Kind::TextDoesNotFit, 0, "text", "text") << "W";
    // The largest QR code holds 2953 bytes, so 3000 small letters exceed it at any scale and in
    // any frame.
    QTest::newRow("a QR code too long for any") << Elements(
        QStringLiteral(R"({"type": "qr", "x": 0, "y": 0, "text": "%1"})").arg(QString(3000, u'a')))
                                                << none << Describe(Kind::Qr, 0, "qr", "text")
                                                << "";
    // 20 columns are left of the 240, while the smallest code needs 21 modules and 4 of quiet
    // zone: 25 dots even at scale 1.
    QTest::newRow("a QR code with no room")
        << Elements(R"({"type": "qr", "x": 220, "y": 0, "text": "hello"})") << none
        << Describe(Kind::Qr, 0, "qr", "text") << "";
    // At scale 6 even the smallest code takes 25 * 6 = 150 dots, more than the 128 rows. Here the
    // key is the scale, since the text would fit at a smaller one.
    QTest::newRow("a QR code at too large a scale")
        << Elements(R"({"type": "qr", "x": 0, "y": 0, "text": "hello", "scale": 6})") << none
        << Describe(Kind::Qr, 0, "qr", "scale") << "";
    // Nine times an eighth of the limit is over it, though the text as written is short. The
    // length therefore has to be checked while filling.
    QTest::newRow("a filled string too long")
        << Elements(R"({"type": "text", "x": 0, "y": 0, "w": 50, "h": 20,
                        "text": "{a}{a}{a}{a}{a}{a}{a}{a}{a}"})")
        << QVariantMap { { "a", QString(kMaxFilledChars / 8, u'x') } }
        << Describe(Kind::TooLongFilled, 0, "text", "text") << "";
}

void TestLayout::drawingFindsProblems()
{
    QFETCH(QByteArray, json);
    QFETCH(QVariantMap, values);
    QFETCH(QString, problem);
    QFETCH(QString, detail);
    const LayoutRead read = ParseLayout(json, {}, QStringLiteral("s.json"));
    QVERIFY(read.Ok());
    // A good rect besides: nothing at all is drawn from a layout with a problem.
    Layout layout = read.layout;
    LayoutElement rect
        = Read(Elements(R"({"type": "rect", "x": 0, "y": 0, "w": 1, "h": 1})")).elements.first();
    // Read numbered this element 0 in a layout of its own. The index is moved on by hand to match
    // its new place, so that both elements do not answer to the same number.
    rect.index = 1;
    layout.elements.append(rect);
    // The second part of the context is the time, left unset.
    const LayoutFrame drawn = DrawLayout(layout, QSize(240, 128), { values, {} });
    QCOMPARE(Describe(drawn.problems), QStringList { problem });
    QCOMPARE(drawn.problems.first().file, QStringLiteral("s.json"));
    if (!detail.isEmpty())
        QCOMPARE(drawn.problems.first().detail, detail);
    QVERIFY(drawn.image.isNull());
}

// The values these rows are filled from stand in the test below, so a name used here must be
// looked up there.
void TestLayout::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("none") << "21.5 °C"
                          << "21.5 °C" << QStringList();
    QTest::newRow("one") << "{temp} °C"
                         << "21.5 °C" << QStringList();
    // The value is the double 40.0 and must come out as 40, without a decimal part.
    QTest::newRow("a number") << "{level}%"
                              << "40%" << QStringList();
    QTest::newRow("a flag") << "[{open}]"
                            << "[true]" << QStringList();
    QTest::newRow("several, and again") << "{door}/{temp}/{door}"
                                        << "B/21.5/B" << QStringList();
    QTest::newRow("a name in Chinese") << "{温度}度"
                                       << "20度" << QStringList();
    // A doubled brace becomes one and is not part of a name. In the triple, the outer two make a
    // brace and the inner one opens a placeholder, which gives {21.5}.
    QTest::newRow("doubled braces are braces") << "{{temp}} {{{temp}}}"
                                               << "{temp} {21.5}" << QStringList();
    // Braces around nothing, around spaces or without a partner are plain text, and they are not
    // told as missing either.
    QTest::newRow("braces that hold no name") << "{} { temp } {a b} }{"
                                              << "{} { temp } {a b} }{" << QStringList();
    // What is missing stays in the text as written, and the names come in the order of their first
    // use.
    QTest::newRow("missing, each once") << "{x} {temp} {x} {y}"
                                        << "{x} 21.5 {x} {y}" << QStringList { "x", "y" };
    // Filling goes over the text once. A value that looks like a placeholder is not filled again,
    // so no value can pull in another or go round in circles.
    QTest::newRow("a value's braces are its own") << "{raw}"
                                                  << "{temp}" << QStringList();
    QTest::newRow("an empty value") << "<{empty}>"
                                    << "<>" << QStringList();
}

void TestLayout::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QFETCH(QStringList, missing);
    const LayoutValues values { { "temp", "21.5" }, { "level", 40.0 }, { "open", true },
                                { "door", "B" },    { "温度", 20 },    { "raw", "{temp}" },
                                { "empty", "" } };
    const Filled result = FillPlaceholders(text, values);
    QCOMPARE(result.text, filled);
    QCOMPARE(result.missing, missing);
    QVERIFY(!result.tooLong);
    QStringList names = Placeholders(text);
    for (const QString &name : missing)
        QVERIFY(names.contains(name));

    // The space before the added placeholder matters: one row's text ends in an open brace, which
    // would otherwise join up with it to a doubled one and keep it from being filled.
    const Filled huge = FillPlaceholders(text + QStringLiteral(" {big}"),
                                         { { "big", QString(kMaxFilledChars + 1, u'x') } });
    QVERIFY(huge.tooLong);
    // The result is cut at exactly the limit, whatever came before the long value.
    QCOMPARE(huge.text.size(), kMaxFilledChars);
}

// The argument is split at its first =, so a value may hold more of them. A value may be empty, a
// name may not. Rows with false leave the last two columns empty, as the test does not read them.
void TestLayout::settings_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "temp=21.5" << true << "temp"
                           << "21.5";
    QTest::newRow("empty value") << "alert=" << true << "alert"
                                 << "";
    QTest::newRow("an = in the value") << "eq=a=b" << true << "eq"
                                       << "a=b";
    QTest::newRow("spaces kept in the value") << "door= open " << true << "door"
                                              << " open ";
    QTest::newRow("dotted name") << "room.1-temp_c=3" << true << "room.1-temp_c"
                                 << "3";
    QTest::newRow("no =") << "temp" << false << ""
                          << "";
    QTest::newRow("no name") << "=3" << false << ""
                             << "";
    QTest::newRow("a space in the name") << "my temp=3" << false << ""
                                         << "";
    QTest::newRow("a brace in the name") << "{temp}=3" << false << ""
                                         << "";
}

void TestLayout::settings()
{
    QFETCH(QString, argument);
    QFETCH(bool, ok);
    QFETCH(QString, name);
    QFETCH(QString, value);
    ValuesProblem problem;
    const std::optional<Setting> setting = ParseSetting(argument, &problem);
    QCOMPARE(setting.has_value(), ok);
    if (ok) {
        QCOMPARE(setting->name, name);
        QCOMPARE(setting->value, value);
        QVERIFY(problem.IsNone());
    } else {
        QCOMPARE(problem.kind, ValuesProblem::Kind::BadSetting);
        // The detail is the whole argument as typed, spaces and all, so the message can quote it
        // back.
        QCOMPARE(problem.detail, argument);
    }
}

void TestLayout::valuesFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("temp");
    QTest::newRow("text, numbers and flags")
        << QByteArray(R"({"temp": 21.5, "door": "open", "n": 40, "on": false})")
        << int(ValuesProblem::Kind::None) << ""
        << "21.5";
    QTest::newRow("empty") << QByteArray("{}") << int(ValuesProblem::Kind::None) << ""
                           << "";
    QTest::newRow("bad JSON") << QByteArray(R"({"temp": )") << int(ValuesProblem::Kind::BadJson)
                              << ""
                              << "";
    QTest::newRow("a list") << QByteArray(R"([21.5])") << int(ValuesProblem::Kind::NotAnObject)
                            << ""
                            << "";
    // The temp before the nested object is valid, yet it is expected empty: one bad value discards
    // the whole file, so a caller never works with half of it.
    QTest::newRow("a nested object") << QByteArray(R"({"temp": 21.5, "room": {"a": 1}})")
                                     << int(ValuesProblem::Kind::BadValue) << "room"
                                     << "";
    QTest::newRow("null") << QByteArray(R"({"temp": null})") << int(ValuesProblem::Kind::BadValue)
                          << "temp"
                          << "";
}

void TestLayout::valuesFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(int, problem);
    QFETCH(QString, key);
    QFETCH(QString, temp);
    const ValuesRead read = ParseValues(json, QStringLiteral("v.json"));
    QCOMPARE(int(read.problem.kind), problem);
    QCOMPARE(read.problem.key, key);
    // A name that is not there gives an empty string, so the rows with a problem need no case of
    // their own.
    QCOMPARE(read.values.value(QStringLiteral("temp")).toString(), temp);
    if (!read.Ok()) {
        QVERIFY(read.values.isEmpty());
        QCOMPARE(read.problem.file, QStringLiteral("v.json"));
    }
}

// The settings win over the file; a number from the file fills a bar; a file too large, a
// folder or a missing file are said as such.
void TestLayout::valuesFillTheLayout()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("values.json"));
    QVERIFY(WriteFile(path, R"({"level": 25, "label": "from the file"})"));
    const ValuesRead file = ReadValuesFile(path);
    QVERIFY(file.Ok());
    // Three sources for one name: the later of the two settings wins over the earlier, and both
    // win over the file. The size of 3 checked below stands for level, label and extra.
    const LayoutValues values
        = MergeValues(file.values, { { "label", "first" }, { "label", "B" }, { "extra", "x" } });
    QCOMPARE(values.value("label").toString(), QStringLiteral("B"));
    QCOMPARE(values.value("level").toString(), QStringLiteral("25"));
    QCOMPARE(values.size(), 3);

    const LayoutFrame drawn = DrawLayout(
        Read(Elements(R"({"type": "bar", "x": 0, "y": 0, "w": 10, "h": 3, "value": "{level}"})")),
        QSize(10, 3), { values, {} });
    QVERIFY(drawn.Ok());
    // The value is a number from the file, 25 of 100. A quarter of the 8 inner columns is 2, which
    // makes 3 black dots with the left edge.
    QCOMPARE(Rows(drawn.image), (QStringList { "##########", "###......#", "##########" }));

    const QString large = folder.filePath(QStringLiteral("large.json"));
    // The value alone reaches the limit and the JSON around it puts the file over. It is valid
    // otherwise, so the size must be what stops it.
    QVERIFY(WriteFile(large, "{\"a\": \"" + QByteArray(kMaxValuesBytes, 'x') + "\"}"));
    QCOMPARE(ReadValuesFile(large).problem.kind, ValuesProblem::Kind::TooLarge);
    QCOMPARE(ReadValuesFile(folder.path()).problem.kind, ValuesProblem::Kind::NotAFile);
    QCOMPARE(ReadValuesFile(folder.filePath("none.json")).problem.kind,
             ValuesProblem::Kind::Unreadable);
}

// The README's example: every element drawn within its box, nothing cut, and a clock's next
// change told.
void TestLayout::statusScreenDraws()
{
    const QByteArray json = R"({"elements": [
      {"type": "clock", "x": 0,   "y": 0,  "w": 120, "h": 40, "format": "HH:mm"},
      {"type": "text",  "x": 0,   "y": 44, "w": 120, "h": 30, "text": "{temp} °C", "align": "left"},
      {"type": "bar",   "x": 0,   "y": 80, "w": 120, "h": 12, "value": "{level}"},
      {"type": "rect",  "x": 0,   "y": 100, "w": 120, "h": 28},
      {"type": "text",  "x": 2,   "y": 102, "w": 116, "h": 24, "text": "Door {door}", "size": 16},
      {"type": "qr",    "x": 128, "y": 8,  "text": "WIFI:T:WPA;S:Guest;P:{password};;"}
    ]})";
    const LayoutRead read = ParseLayout(json);
    QVERIFY(read.Ok());
    LayoutContext context;
    context.values = ParseValues(R"({"temp": 21.5, "level": 40, "door": "open"})").values;
    // Added after the file's values, as it is kept out of them here. The layout uses it inside the
    // QR code's text, so placeholders must be filled there too.
    context.values.insert(QStringLiteral("password"), QStringLiteral("sesame"));
    context.now = QDateTime(QDate(2024, 1, 2), QTime(9, 41, 7));
    const LayoutFrame drawn = DrawLayout(read.layout, QSize(240, 128), context);
    QCOMPARE(Describe(drawn.problems), QStringList());
    QCOMPARE(Describe(drawn.warnings), QStringList());
    // Seven seconds into 9:41, the next change is the start of 9:42.
    QCOMPARE(drawn.nextChange, QDateTime(QDate(2024, 1, 2), QTime(9, 42)));
    // Ink in each box, and none between the left column and the code.
    for (const QRect &box : { QRect(0, 0, 120, 40), QRect(0, 44, 120, 30), QRect(0, 80, 120, 12),
                              QRect(2, 102, 116, 24), QRect(128, 8, 112, 112) })
        QVERIFY(Rows(drawn.image, box).join(QString()).contains(u'#'));
    // The left column's boxes end at 119 and the code's box starts at 128, so this strip of 8
    // columns must stay white over the full height. Above, the box of the door text lies inside
    // the rect's outline, so the ink found in it is the text's own.
    QVERIFY(!Rows(drawn.image, QRect(120, 0, 8, 128)).join(QString()).contains(u'#'));
}

// Each kind of problem makes a sentence naming the element (from 1), its type and the key.
void TestLayout::everyProblemHasWords()
{
    // Runs over the enum by number, so it depends on the order there: a kind put between these two
    // is covered at once, while one placed outside them needs the bounds moved.
    for (int kind = int(Kind::NotAnObject); kind <= int(Kind::Picture); ++kind) {
        LayoutProblem problem;
        problem.kind = Kind(kind);
        problem.file = QStringLiteral("s.json");
        problem.element = 2;
        problem.type = QStringLiteral("bar");
        problem.key = QStringLiteral("value");
        problem.detail = QStringLiteral("abc");
        // The words and the nested problems below are filled for every kind, though only some need
        // them, so one problem serves the whole loop.
        problem.words = QStringList { "x1", "y1" };
        problem.qr.kind = QrProblem::Kind::TooLong;
        problem.picture.kind = PictureProblem::Kind::Gone;
        problem.picture.file = QStringLiteral("a.png");
        const QString words = LayoutMessage(problem, Messages::Reader::CommandLine);
        // Elements count from 0 inside and from 1 in messages, so the element set to 2 above is
        // told as 3.
        QVERIFY2(words.startsWith(QStringLiteral("s.json: element 3 (bar)")), qPrintable(words));
        QVERIFY2(words.contains(QStringLiteral("value")), qPrintable(words));
        // The beginning checked above is 23 characters long. Asking for more than 40 makes sure
        // that a kind without a sentence of its own does not pass with little more than its place.
        QVERIFY2(words.size() > 40, qPrintable(words));
    }
    // Depends on the order of its enum in the same way as the loop above.
    for (int kind = int(ValuesProblem::Kind::Unreadable);
         kind <= int(ValuesProblem::Kind::BadSetting); ++kind) {
        ValuesProblem problem;
        problem.kind = ValuesProblem::Kind(kind);
        problem.file = QStringLiteral("v.json");
        problem.detail = QStringLiteral("t");
        QVERIFY(!ValuesMessage(problem, Messages::Reader::CommandLine).isEmpty());
    }
    LayoutProblem missingValue;
    missingValue.kind = Kind::MissingValue;
    missingValue.element = 0;
    missingValue.type = QStringLiteral("text");
    missingValue.key = QStringLiteral("text");
    missingValue.detail = QStringLiteral("temp");
    const QString missing = LayoutMessage(missingValue, Messages::Reader::CommandLine);
    // The message must give the option that would supply the value, with the missing name filled
    // in, so that the user can copy it.
    QVERIFY2(missing.contains(QStringLiteral("--set temp=")), qPrintable(missing));
}

// Makes the main function with the application object, which fonts and text drawing need. The moc
// file is included after it because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
