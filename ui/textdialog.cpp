/*
 * Asks for a text and its style and tries them out before closing. Prepare() loads the controls,
 * Text() and Style() read them back, and accept() draws once with what they hold. The frame size
 * for that drawing comes from Prepare(), which therefore has to be called before the dialog is
 * used. The style list depends on the family and is rebuilt whenever the family changes.
 */
#include "textdialog.h"

#include "messages/textmessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The size box's value below the smallest size: no size, the largest that fits.
constexpr int kLargestThatFits = Content::kMinTextSize - 1;

// Names a control for lookup and for assistive technology, and hands it back with its own type so
// that it can be created and stored in one statement.
template<typename Control>
Control *Named(Control *control, const char *name, const QString &accessible)
{
    control->setObjectName(QString::fromLatin1(name));
    control->setAccessibleName(accessible);
    return control;
}

} // namespace

TextDialog::TextDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TextDialog"));
    setWindowTitle(tr("Text"));
    m_text = Named(new QPlainTextEdit, "TextWords", tr("Text to show"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumSize(320, 100);
    m_family = Named(new QComboBox, "TextFont", tr("Font"));
    // Added without data, so it reads back as the empty family name that means the default faces.
    m_family->addItem(tr("Default: made for pixels when small"));
    for (const QString &family : QFontDatabase::families()) {
        // Private families are the system's own and not meant to be offered to users.
        if (!QFontDatabase::isPrivateFamily(family))
            m_family->addItem(family, family);
    }
    // kPixelFontBelow is the first size past the range, so the last size inside it is one less.
    m_family->setToolTip(tr("From %1 to %2 dots the default is a font made for pixels, at other "
                            "sizes a plain sans")
                             .arg(Content::kPixelFontFrom)
                             .arg(Content::kPixelFontBelow - 1));
    m_style = Named(new QComboBox, "TextFontStyle", tr("Font style"));
    m_size = Named(new QSpinBox, "TextSize", tr("Size in dots"));
    m_size->setRange(kLargestThatFits, Content::kMaxTextSize);
    // Qt shows this text in place of the lowest value, which is kLargestThatFits.
    m_size->setSpecialValueText(tr("Largest that fits"));
    m_size->setSuffix(tr(" dots"));
    m_align = Named(new QComboBox, "TextAlign", tr("Alignment"));
    // The alignment is kept in the entry's data, so the entries can be reordered without touching
    // Style().
    m_align->addItem(tr("Left"), QVariant::fromValue(int(Content::Align::Left)));
    m_align->addItem(tr("Centre"), QVariant::fromValue(int(Content::Align::Centre)));
    m_align->addItem(tr("Right"), QVariant::fromValue(int(Content::Align::Right)));
    m_bold = Named(new QCheckBox(tr("&Bold")), "TextBold", tr("Bold"));
    m_margin = Named(new QSpinBox, "TextMargin", tr("Margin in dots"));
    m_margin->setRange(0, Content::kMaxTextMargin);
    m_margin->setSuffix(tr(" dots"));
    m_margin->setToolTip(tr("Dots kept clear along each edge of the frame"));
    m_problem = new QLabel;
    m_problem->setObjectName(QStringLiteral("TextProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();

    auto *form = new QFormLayout;
    form->addRow(tr("&Text (a new line starts a new line):"), m_text);
    form->addRow(tr("&Font:"), m_family);
    form->addRow(tr("St&yle:"), m_style);
    form->addRow(tr("&Size:"), m_size);
    form->addRow(tr("&Alignment:"), m_align);
    form->addRow(tr("&Margin:"), m_margin);
    form->addRow(QString(), m_bold);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Goes to the override, which may refuse to close the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &TextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_family, &QComboBox::currentIndexChanged, this,
            [this] { FillStyles(m_family->currentData().toString()); });
    auto *layout = new QVBoxLayout(this);
    // The controls were made without a parent; joining the dialog's layout hands them to the
    // dialog, which then deletes them.
    layout->addLayout(form);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // The family box got its first entry before the connection above was made, so the style list
    // has to be filled once by hand.
    FillStyles({});
}

// A family's own styles; the default faces have none to choose.
void TextDialog::FillStyles(const QString &family)
{
    // Clearing drops the style chosen before, so a new family starts at Regular.
    m_style->clear();
    m_style->addItem(tr("Regular"));
    if (!family.isEmpty()) {
        for (const QString &style : QFontDatabase::styles(family))
            m_style->addItem(style, style);
    }
    m_style->setEnabled(!family.isEmpty());
}

void TextDialog::Prepare(const QString &text, const Content::TextStyle &style, QSize frame)
{
    m_frame = frame;
    m_text->setPlainText(text);
    m_text->selectAll();
    m_text->setFocus();
    // findData() gives -1 for a family that is not installed, which the next line turns into the
    // first entry.
    const int family = style.family.isEmpty() ? 0 : m_family->findData(style.family);
    m_family->setCurrentIndex(std::max(0, family));
    // A changed index has filled the styles through the signal already, but an unchanged one sends
    // none. The list has to be right before the style is looked up in it.
    FillStyles(m_family->currentData().toString());
    m_style->setCurrentIndex(std::max(0, m_style->findData(style.fontStyle)));
    // Size 0 stands for the largest that fits; Style() turns the box's lowest value back into 0.
    m_size->setValue(style.size > 0 ? style.size : kLargestThatFits);
    m_align->setCurrentIndex(m_align->findData(QVariant::fromValue(int(style.align))));
    m_bold->setChecked(style.bold);
    m_margin->setValue(style.margin);
    m_problem->hide();
}

QString TextDialog::Text() const
{
    return m_text->toPlainText();
}

Content::TextStyle TextDialog::Style() const
{
    Content::TextStyle style;
    style.align = Content::Align(m_align->currentData().toInt());
    style.size = m_size->value() == kLargestThatFits ? 0 : m_size->value();
    style.family = m_family->currentData().toString();
    style.fontStyle = style.family.isEmpty() ? QString() : m_style->currentData().toString();
    style.bold = m_bold->isChecked();
    style.margin = m_margin->value();
    return style;
}

// A text that would show nothing (too large at the size chosen, no room inside the margin, no
// letter that shows) is said here, and the dialog stays open to change it.
void TextDialog::accept()
{
    // A blank text counts as Cancel. Only the test is trimmed; the text itself keeps its spaces.
    if (Text().trimmed().isEmpty()) {
        QDialog::reject();
        return;
    }
    // A trial drawing, of which only the problem is used. Its message stays on show until
    // Prepare() hides it or another refusal replaces it.
    const Content::TextFrame drawn = Content::DrawText(Text(), m_frame, Style());
    if (!drawn.problem.IsNone()) {
        m_problem->setText(TextMessage(drawn.problem));
        m_problem->show();
        return;
    }
    QDialog::accept();
}

#include "moc_textdialog.cpp"
