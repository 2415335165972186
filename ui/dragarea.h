#pragma once
#include <QColor>
#include <QPointF>
#include <QWidget>

// The drag area of a borderless window's own title bar: a left press here, then moving the
// pointer with the button held, moves the whole window with the pointer, dot for dot. The
// window system does the move where it offers to; elsewhere the area moves the window.
class DragArea : public QWidget
{
    Q_OBJECT
public:
    explicit DragArea(QColor fill, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    bool m_dragging = false;
    // Screen positions at the press: positions within the area would shift under the
    // pointer as the window moves, and the window would jitter.
    QPointF m_pressPointer;
    QPoint m_pressWindow;
};
