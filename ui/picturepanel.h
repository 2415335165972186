#pragma once
#include "engine/colour.h"

#include <QImage>
#include <QWidget>

// A picture panel: a drawing area inside a flat single-dot border, in dot coordinates
// from the drawing area's top-left corner. It keeps what it shows (the picture and every
// plotted dot) in an image, so whatever covered the panel, it repaints the same dots.
class PicturePanel : public QWidget
{
    Q_OBJECT
public:
    explicit PicturePanel(QWidget *parent = nullptr);

    // Shows the picture at the top-left corner, dot for dot, over the panel's background;
    // replaces the picture and any dots plotted before.
    void setPicture(const QImage &picture);

    // The dot's colour as displayed; kNoColour outside the drawing area.
    Colour ReadDot(int x, int y) const;
    // Draws one dot; a dot outside the drawing area is not drawn.
    void PlotDot(int x, int y, Colour colour);

    // The panel's size less its border.
    QSize drawingSize() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static constexpr int kBorder = 1;
    // Brings the image to the drawing area's size: a widget not yet shown gets no resize
    // event, yet the engine may read it.
    void Fit();
    QImage m_dots;
};
