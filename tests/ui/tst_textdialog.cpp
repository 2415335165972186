// The window's Text… dialog: the style it offers is the one `send` takes, a text that would
// show nothing is refused in the dialog, and the window draws what was chosen.
#include "engine/colour.h"
#include "ui/conversionmenu.h"
#include "ui/form1.h"
#include "ui/picturepanel.h"
#include "ui/textdialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

// Tries a TextDialog by itself first, then inside a Form1. By itself, the dialog is filled by
// Prepare with a text, a style and the frame's size; its controls are found by object name and
// set, and Style() tells what they add up to. The last test goes the whole way: menu action,
// controls, accept, then the panel compared dot by dot with Content::DrawText. Styles are compared
// through Differs, so a failed comparison names the fields that differ.
Q_DECLARE_METATYPE(Content::TextStyle)

namespace {

// A limit, not a delay: QTRY_VERIFY_WITH_TIMEOUT goes on as soon as its condition holds.
constexpr int kWaitMs = 10000;

Content::TextStyle Style(Content::Align align, int size, const QString &family,
                         const QString &fontStyle, bool bold, int margin)
{
    Content::TextStyle style;
    style.align = align;
    style.size = size;
    style.family = family;
    style.fontStyle = fontStyle;
    style.bold = bold;
    style.margin = margin;
    return style;
}

// Where the two styles differ, as text; empty when they are the same.
QString Differs(const Content::TextStyle &a, const Content::TextStyle &b)
{
    // Fields are compared one by one, so a field added to TextStyle goes unnoticed here until it
    // has its own check.
    QStringList out;
    if (a.align != b.align)
        out << QStringLiteral("align");
    if (a.size != b.size)
        out << QStringLiteral("size %1 against %2").arg(a.size).arg(b.size);
    // The four names go into one arg() call, which fills all places in one pass: a percent sign in
    // a font name is not taken for a placeholder.
    if (a.family != b.family || a.fontStyle != b.fontStyle)
        out << QStringLiteral("font %1/%2 against %3/%4")
                   .arg(a.family, a.fontStyle, b.family, b.fontStyle);
    if (a.bold != b.bold)
        out << QStringLiteral("bold");
    if (a.margin != b.margin)
        out << QStringLiteral("margin %1 against %2").arg(a.margin).arg(b.margin);
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestTextDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its rows by name, so a slot and its `_data` partner must be
    // renamed together.
    void styleComesBackAsPrepared_data();
    void styleComesBackAsPrepared();
    void aFamilyOffersItsStyles();
    void whatWouldNotShowIsRefusedInTheDialog_data();
    void whatWouldNotShowIsRefusedInTheDialog();
    void theWindowDrawsTheTextAsChosen();
};

void TestTextDialog::styleComesBackAsPrepared_data()
{
    using Content::Align;
    QTest::addColumn<Content::TextStyle>("style");
    QTest::newRow("the defaults") << Content::TextStyle {};
    // The empty names are null strings; QString counts null and empty as equal, so the dialog may
    // give back either.
    QTest::newRow("a size, left, bold") << Style(Align::Left, 14, {}, {}, true, 0);
    QTest::newRow("a family and its style, right, a margin")
        << Style(Align::Right, 30, QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"), false, 6);
    // Size 0 asks for the largest size that fits, so it must come back as 0 and not as the size
    // worked out.
    QTest::newRow("a bitmap family, the largest that fits")
        << Style(Align::Centre, 0, QStringLiteral("WenQuanYi Bitmap Song"), {}, true, 2);
}

// Each control shows the style it was opened with, and gives it back unchanged.
void TestTextDialog::styleComesBackAsPrepared()
{
    QFETCH(Content::TextStyle, style);
    TextDialog dialog;
    dialog.Prepare(QStringLiteral("Door A\n21.5 °C"), style, QSize(240, 128));
    QCOMPARE(dialog.Text(), QStringLiteral("Door A\n21.5 °C"));
    QCOMPARE(Differs(dialog.Style(), style), QString());
}

void TestTextDialog::aFamilyOffersItsStyles()
{
    TextDialog dialog;
    dialog.Prepare(QStringLiteral("x"), {}, QSize(240, 128));
    auto *family = dialog.findChild<QComboBox *>(QStringLiteral("TextFont"));
    auto *style = dialog.findChild<QComboBox *>(QStringLiteral("TextFontStyle"));
    QVERIFY(family && style);
    QVERIFY(!style->isEnabled()); // the default faces have no style to choose
    // findData() gives -1 for a family the list does not hold, so this test needs DejaVu Sans
    // among the fonts offered.
    family->setCurrentIndex(family->findData(QStringLiteral("DejaVu Sans")));
    QVERIFY(style->isEnabled());
    style->setCurrentIndex(style->findData(QStringLiteral("Bold Oblique")));
    // Above 0 rules out both -1, for a style not found, and the list's first entry.
    QVERIFY(style->currentIndex() > 0);
    QCOMPARE(dialog.Style().family, QStringLiteral("DejaVu Sans"));
    QCOMPARE(dialog.Style().fontStyle, QStringLiteral("Bold Oblique"));
    // Back to the default: no style of the other family stays behind.
    family->setCurrentIndex(0);
    QCOMPARE(dialog.Style().family, QString());
    QCOMPARE(dialog.Style().fontStyle, QString());
}

void TestTextDialog::whatWouldNotShowIsRefusedInTheDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("said"); // empty: accepted
    QTest::newRow("fits") << "Door A" << 40 << 4 << "";
    QTest::newRow("the largest that fits") << "Door A" << 0 << 0 << "";
    // Only the start of the sentence is compared; the size it goes on to suggest depends on the
    // font.
    QTest::newRow("too large to show at all") << "W" << 230 << 0 << "It fits at ";
    // The margin is taken at top and bottom: 128 - 2 * 64 leaves no row, while 63 leaves two.
    QTest::newRow("a margin with no room") << "Door A" << 0 << 64 << "choose 63 or less";
}

void TestTextDialog::whatWouldNotShowIsRefusedInTheDialog()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(int, margin);
    QFETCH(QString, said);
    TextDialog dialog;
    dialog.Prepare(text, {}, QSize(240, 128));
    // The box's value 3 stands for size 0, the largest that fits: a row with 0 sets 3 and reads 0
    // back below, while 40 stays 40.
    dialog.findChild<QSpinBox *>(QStringLiteral("TextSize"))->setValue(size == 0 ? 3 : size);
    dialog.findChild<QSpinBox *>(QStringLiteral("TextMargin"))->setValue(margin);
    // QSpinBox silently cuts a value to its range; this would show it if 230 were cut.
    QCOMPARE(dialog.Style().size, size);
    // open() returns at once, where exec() would wait for a user. The dialog must be showing
    // before accept(), or its visibility afterwards would prove nothing.
    dialog.open();
    dialog.accept();
    auto *problem = dialog.findChild<QLabel *>(QStringLiteral("TextProblem"));
    if (said.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        return;
    }
    QVERIFY(dialog.isVisible());
    QVERIFY(!problem->isHidden());
    QVERIFY2(problem->text().contains(said), qPrintable(problem->text()));
}

// Text… from the source panel's menu: the panel shows the text as the library draws it with
// the style chosen, the same dots `send` sends.
void TestTextDialog::theWindowDrawsTheTextAsChosen()
{
    QTemporaryDir dir;
    Form1 form(QStringLiteral("/dev/morvane-no-such-port"), dir.path());
    QStringList messages;
    // Set before Initialise(), so that anything said while starting without a port is recorded too
    // and fails the check for no messages.
    form.SetMessageHook([&](const QString &message) { messages << message; });
    form.Initialise();
    auto *menu = form.findChild<ConversionMenu *>();
    menu->Prepare(form.Choices().conversion);
    menu->findChild<QAction *>(QStringLiteral("TextAction"))->trigger();
    TextDialog *dialog = nullptr;
    // Looked up again at each try, as the dialog may not be there yet when trigger() returns.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = form.findChild<TextDialog *>()) && dialog->isVisible(),
                             kWaitMs);

    const QString text = QStringLiteral("温度 21.5 °C");
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("TextWords"))->setPlainText(text);
    dialog->findChild<QSpinBox *>(QStringLiteral("TextSize"))->setValue(14);
    auto *align = dialog->findChild<QComboBox *>(QStringLiteral("TextAlign"));
    align->setCurrentIndex(align->findData(int(Content::Align::Left)));
    dialog->findChild<QCheckBox *>(QStringLiteral("TextBold"))->setChecked(true);
    dialog->findChild<QSpinBox *>(QStringLiteral("TextMargin"))->setValue(5);
    // Read before accept(), because the dialog is destroyed afterwards and the pointer is then no
    // longer valid.
    const Content::TextStyle chosen = dialog->Style();
    dialog->accept();
    QTRY_VERIFY_WITH_TIMEOUT(form.findChild<TextDialog *>() == nullptr, kWaitMs);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));

    const QImage expected = Content::DrawText(text, QSize(240, 128), chosen).image;
    auto *panel = form.findChild<PicturePanel *>(QStringLiteral("Picture1"));
    int differ = 0;
    // Only dark against not dark is compared. The mask drops the alpha byte, so opaque black,
    // 0xff000000, counts as 0.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 240; ++x)
            differ += (panel->ReadDot(x, y) == kBlack) != ((expected.pixel(x, y) & 0xffffff) == 0);
    QCOMPARE(differ, 0);
    // Left, inside the margin, bold: the text's first dark dot is five dots in.
    int left = 240;
    // Starting from 240, one past the last column, a panel without a dark dot fails the upper
    // limit below.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 240; ++x)
            if (panel->ReadDot(x, y) == kBlack)
                left = std::min(left, x);
    // The margin gives 5; up to two more dots are allowed for blank space at the first character's
    // own left edge.
    QVERIFY2(left >= 5 && left <= 7, qPrintable(QString::number(left)));

    // Opened again, the dialog shows the text and its style.
    menu->findChild<QAction *>(QStringLiteral("TextAction"))->trigger();
    // The first dialog is known to be gone, so the text and style found here were kept outside it.
    QTRY_VERIFY_WITH_TIMEOUT((dialog = form.findChild<TextDialog *>()) && dialog->isVisible(),
                             kWaitMs);
    QCOMPARE(dialog->Text(), text);
    QCOMPARE(Differs(dialog->Style(), chosen), QString());
    dialog->reject();
}

// Makes the QApplication that widgets need. The moc file has to be included after the class, which
// is declared in this source file and not in a header.
QTEST_MAIN(TestTextDialog)
#include "tst_textdialog.moc"
