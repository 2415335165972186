/*
 * Paints a framed rectangle and a line as widgets that let clicks through; what lies beneath shows
 * wherever they draw nothing.
 */
#include "shapewidget.h"

#include <QPainter>

#include <algorithm>

ShapeWidget::ShapeWidget(QColor border, QColor fill, QWidget *parent)
    : QWidget(parent)
    , m_border(border)
    , m_fill(fill)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::SetFillColour(const QColor &fill)
{
    // Setting the same colour again causes no repaint.
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_fill.isValid())
        painter.fillRect(rect(), m_fill);
    painter.setPen(m_border);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

LineShape::LineShape(QLine line, QColor colour, QWidget *parent)
    : QWidget(parent)
    , m_line(line)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both ends are drawn: the box runs from the smaller to the larger coordinate inclusive.
    setGeometry(QRect(QPoint(std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2())),
                      QPoint(std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2()))));
}

void LineShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_colour);
    // Moves the line from the parent's coordinates into the widget's: for (10, 20) to (4, 25) the
    // widget sits at (4, 20), 7 by 6 dots, and the line runs from (6, 0) to (0, 5).
    painter.drawLine(m_line.translated(-pos()));
}

#include "moc_shapewidget.cpp"
