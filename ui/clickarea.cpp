#include "clickarea.h"

#include <QMouseEvent>

namespace {
// A click is a left press and the release of the same button over the same control.
bool PressStarts(QMouseEvent *event)
{
    return event->button() == Qt::LeftButton;
}
bool ReleaseEnds(QWidget *widget, QMouseEvent *event)
{
    return event->button() == Qt::LeftButton
        && widget->rect().contains(event->position().toPoint());
}
} // namespace

ClickLabel::ClickLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{ }

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = PressStarts(event);
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && ReleaseEnds(this, event);
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

ClickArea::ClickArea(QWidget *parent)
    : QWidget(parent)
{ }

void ClickArea::mousePressEvent(QMouseEvent *event)
{
    m_pressed = PressStarts(event);
    event->accept();
}

void ClickArea::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && ReleaseEnds(this, event);
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}
