#pragma once
#include <QPushButton>

// A flat push button for the window's captions that are clicked (">>", "ok", "RE") and for
// its invisible click areas: Qt gives it the button's role, the focus and Space or Enter. Its
// style sheet draws its ground and border; its caption is laid out as a label with the focus
// lays one out, as a text document placed to a fraction of a dot, where the style would round
// a centred caption to a whole dot: the window looks as it did when these were labels.
class FlatButton : public QPushButton
{
    Q_OBJECT
public:
    FlatButton(const QString &caption, Qt::Alignment align, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_align;
};
