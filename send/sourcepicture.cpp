/*
 * Keeps one picture already blended over the background and hands out its dots as Colour values.
 * SetPicture() does the blending, so the two readers only convert stored pixels.
 */
#include "sourcepicture.h"

#include <QPainter>

SourcePicture::SourcePicture()
    : m_dots(kWidth, kHeight, QImage::Format_RGB32)
{
    SetPicture(QImage());
}

void SourcePicture::SetPicture(const QImage &picture)
{
    // Filled even for a null picture, and before drawing, so nothing of the former picture remains
    // beside or behind a smaller or transparent one.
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

void SourcePicture::ReadRow(int x, int y, int count, Colour *out) const
{
    const bool rowInside = y >= 0 && y < m_dots.height();
    const auto *row = rowInside ? reinterpret_cast<const QRgb *>(m_dots.constScanLine(y)) : nullptr;
    const int width = m_dots.width();
    for (int i = 0; i < count; ++i) {
        // With x = -2 and count = 4, the first two entries become kNoColour and the last two are
        // columns 0 and 1.
        const int at = x + i;
        if (!rowInside || at < 0 || at >= width) {
            out[i] = kNoColour;
            continue;
        }
        const QRgb dot = row[at];
        out[i] = Rgb(qRed(dot), qGreen(dot), qBlue(dot));
    }
}
