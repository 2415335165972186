#pragma once
#include "content/textframe.h"

#include <QDialog>
#include <QSize>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;

// "Text…": the words to show and how, as `send --text` takes them: the font (a family and one
// of its styles, or the default faces), the size (or the largest that fits), the alignment,
// bold and the margin. OK is refused, with the reason in the dialog, for a text none of which
// would show in the frame.
class TextDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TextDialog(QWidget *parent = nullptr);

    // Opens with this text and style; `frame` is the size, in dots, the text is drawn for.
    void Prepare(const QString &text, const Content::TextStyle &style, QSize frame);
    QString Text() const;
    Content::TextStyle Style() const;

public slots:
    void accept() override;

private:
    void FillStyles(const QString &family);

    QSize m_frame;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_family = nullptr; // the first entry: the default faces
    QComboBox *m_style = nullptr; // the first entry: regular
    QSpinBox *m_size = nullptr; // its lowest value: the largest that fits
    QComboBox *m_align = nullptr;
    QCheckBox *m_bold = nullptr;
    QSpinBox *m_margin = nullptr;
    QLabel *m_problem = nullptr;
};
