#include "dragarea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

DragArea::DragArea(QColor fill, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
{ }

void DragArea::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The window system moves the window itself where it can (Wayland lets no program place
    // its own windows); the move by hand is for platforms that cannot.
    if (QWindow *handle = window()->windowHandle(); handle && handle->startSystemMove())
        return;
    m_dragging = true;
    m_pressPointer = event->globalPosition();
    m_pressWindow = window()->pos();
}

void DragArea::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF moved = event->globalPosition() - m_pressPointer;
    window()->move(m_pressWindow + moved.toPoint());
}

void DragArea::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    m_dragging = false;
}

void DragArea::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_fill);
}

#include "moc_dragarea.cpp"
