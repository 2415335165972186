#pragma once
#include <QColor>
#include <QLine>
#include <QWidget>

// A rectangle with a single-dot solid border, inside transparent unless it has a fill.
// Shapes take no clicks: a click passes to what lies under them.
class ShapeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ShapeWidget(QColor border, QColor fill = QColor(), QWidget *parent = nullptr);

    QColor FillColour() const { return m_fill; }
    void SetFillColour(const QColor &fill);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_border;
    QColor m_fill; // invalid: transparent
};

// A line one dot wide between two points given in the parent's coordinates; the widget
// covers just the line's bounding box.
class LineShape : public QWidget
{
    Q_OBJECT
public:
    LineShape(QLine line, QColor colour, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLine m_line;
    QColor m_colour;
};
