#pragma once
#include "engine/colour.h"

#include <QImage>
#include <QWidget>

// A picture panel: a drawing area inside a flat single-dot border, in dot coordinates
// from the drawing area's top-left corner. It keeps what it shows in an image, so whatever
// covered the panel, it repaints the same dots.
class PicturePanel : public QWidget
{
    Q_OBJECT
public:
    explicit PicturePanel(QWidget *parent = nullptr);

    // Shows these dots from the drawing area's top-left corner, replacing everything shown.
    void SetDots(const QImage &dots);

    // The dot's colour as displayed; kNoColour outside the drawing area.
    Colour ReadDot(int x, int y) const;
    // Draws one dot; a dot outside the drawing area is not drawn.
    void PlotDot(int x, int y, Colour colour);

    // The panel's size less its border.
    QSize DrawingSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kBorder = 1;
    // Brings the image to the drawing area's size: a widget not yet shown gets no resize
    // event, yet the engine may plot on it.
    void Fit();
    QImage m_dots;
};
