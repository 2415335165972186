/*
 * Keeps the panel's dots in an image that plotting writes to and painting copies to the screen.
 * Drawing and painting call Fit() first, so the image follows the widget's size; ReadDot(), being
 * const, cannot, and answers for the unfitted part itself.
 */
#include "picturepanel.h"

#include "twips.h"
#include "uistyle.h"
#include "windowcolours.h"

#include <QPaintEvent>
#include <QPainter>

PicturePanel::PicturePanel(QWidget *parent)
    : QWidget(parent)
{
    // paintEvent() must cover the whole widget, since Qt no longer clears it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::SetDots(const QImage &dots)
{
    Fit();
    m_dots.fill(ToQColor(kPanelBackground));
    if (!m_dots.isNull()) {
        QPainter painter(&m_dots);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, dots);
    }
    update();
}

Colour PicturePanel::ReadDot(int x, int y) const
{
    if (!QRect(QPoint(0, 0), DrawingSize()).contains(x, y))
        return kNoColour;
    if (!m_dots.valid(x, y)) // resized, not yet fitted: nothing drawn there yet
        return kPanelBackground;
    return FromQRgb(m_dots.pixel(x, y));
}

void PicturePanel::PlotDot(int x, int y, Colour colour)
{
    Fit();
    if (!m_dots.valid(x, y))
        return;
    m_dots.setPixel(x, y, ToQColor(colour).rgb());
    update(x + kBorder, y + kBorder, 1, 1);
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    Fit();
    QPainter painter(this);
    painter.drawImage(kBorder, kBorder, m_dots);
    painter.setPen(kBorderColour);
    // Qt draws an outline one dot past the rectangle's size: for a 100 by 50 panel, 99 by 49 puts
    // it on columns 0 and 99.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PicturePanel::resizeEvent(QResizeEvent *)
{
    Fit();
}

QSize PicturePanel::DrawingSize() const
{
    return size().shrunkBy(QMargins(kBorder, kBorder, kBorder, kBorder)).expandedTo(QSize(0, 0));
}

// Dots keep their place from the top left; those cut off by shrinking are lost.
void PicturePanel::Fit()
{
    if (m_dots.size() == DrawingSize())
        return;
    QImage dots(DrawingSize(), QImage::Format_RGB32);
    dots.fill(ToQColor(kPanelBackground));
    if (!dots.isNull() && !m_dots.isNull()) {
        QPainter painter(&dots);
        painter.drawImage(0, 0, m_dots);
    }
    m_dots = dots;
}

#include "moc_picturepanel.cpp"
