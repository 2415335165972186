#pragma once
#include <QWidget>

// The keyboard's focus made visible: a frame in the focus colour on the edge of the control
// of the window that has it. The window's flat controls draw no focus of their own, several
// draw nothing at all (the close box), and their edges lie under their neighbours' frames:
// this one lies in front of them all.
class FocusFrame : public QWidget
{
    Q_OBJECT
public:
    explicit FocusFrame(QWidget *window);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Follow(QWidget *focused);
};
