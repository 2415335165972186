#pragma once
#include <QLabel>

// A label used as a button: clicked once per click, that is a left press and its release
// over the label. Without text it draws nothing: an invisible area that takes the clicks on
// what it covers.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString &text, QWidget *parent = nullptr);

signals:
    void Clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
