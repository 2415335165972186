#include "sourcepicture.h"

#include <QPainter>

SourcePicture::SourcePicture()
    : m_dots(kWidth, kHeight, QImage::Format_RGB32)
{
    SetPicture(QImage());
}

void SourcePicture::SetPicture(const QImage &picture)
{
    m_dots.fill(qRgb(RedOf(kBackground), GreenOf(kBackground), BlueOf(kBackground)));
    if (picture.isNull())
        return;
    QPainter painter(&m_dots);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, picture);
}

Colour SourcePicture::ReadDot(int x, int y) const
{
    if (!m_dots.valid(x, y))
        return kNoColour;
    const QRgb dot = m_dots.pixel(x, y);
    return Rgb(qRed(dot), qGreen(dot), qBlue(dot));
}
