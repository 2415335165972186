/*
 * Draws the dots in two stages: ShowMemory turns the memory into an image of one pixel a dot, and
 * paintEvent enlarges that image by a whole number and lays the grid and row mark over it. Scale
 * and Origin are worked out afresh from the widget's size, so painting and DotRect agree after a
 * resize. The dot counts are fixed at construction, and ShowMemory reads that many from whatever
 * frame it is given.
 */
#include "dotview.h"

#include "framepicture.h"

#include <QPainter>

#include <algorithm>

DotView::DotView(int width, int height, ColorMode mode, QWidget *parent)
    : QWidget(parent)
    , m_width(width)
    , m_height(height)
    , m_dark(DarkDot(mode))
    , m_glass(width, height, QImage::Format_RGB32)
{
    m_glass.fill(kGround);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Qt no longer clears the background first, so paintEvent has to cover the whole widget; its
    // bezel fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DotView::ShowMemory(const DecodedFrame &memory, int row)
{
    const QRgb dark = kDark.rgb();
    const QRgb ground = kGround.rgb();
    for (int y = 0; y < m_height; ++y) {
        // Format_RGB32 stores 32 bits a pixel, which is what lets a scan line be written as QRgb
        // values.
        auto *line = reinterpret_cast<QRgb *>(m_glass.scanLine(y));
        for (int x = 0; x < m_width; ++x)
            line[x] = memory.Dot(x, y) == m_dark ? dark : ground;
    }
    m_row = row;
    update();
}

int DotView::Scale() const
{
    // For 240 x 128 dots in 736 x 400 pixels, (736 - 16) / 240 and (400 - 16) / 128 both give 3.
    // At 700 wide the first gives 2, and the smaller wins. In a widget too small for one pixel a
    // dot, the scale stays 1 and the edges are cut off.
    const int across = (width() - 2 * kBezel) / m_width;
    const int down = (height() - 2 * kBezel) / m_height;
    return std::max(1, std::min(across, down));
}

QPoint DotView::Origin() const
{
    const int s = Scale();
    return { (width() - m_width * s) / 2, (height() - m_height * s) / 2 };
}

QRect DotView::DotRect(int x, int y) const
{
    const int s = Scale();
    return QRect(Origin() + QPoint(x * s, y * s), QSize(s, s));
}

QSize DotView::sizeHint() const
{
    return { m_width * kDefaultScale + 2 * kBezel, m_height * kDefaultScale + 2 * kBezel };
}

QSize DotView::minimumSizeHint() const
{
    return { m_width + 2 * kBezel, m_height + 2 * kBezel };
}

void DotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBezelColour);
    const int s = Scale();
    const QRect glass(Origin(), QSize(m_width * s, m_height * s));
    painter.drawImage(glass, m_glass); // whole-number scale: every dot stays a clean square

    // The grid: a one-pixel line between dots, where dots are big enough to spare one.
    if (s >= 3) {
        // Each line covers the first pixel column or row of a dot, so at scale 3 two pixels stay
        // clear. Pen width 0 is always one pixel.
        painter.setPen(QPen(kGrid, 0));
        for (int x = 1; x < m_width; ++x)
            painter.drawLine(glass.left() + x * s, glass.top(), glass.left() + x * s,
                             glass.bottom());
        for (int y = 1; y < m_height; ++y)
            painter.drawLine(glass.left(), glass.top() + y * s, glass.right(), glass.top() + y * s);
    }
    if (m_row >= 0 && m_row < m_height) {
        painter.fillRect(QRect(glass.left(), glass.top() + m_row * s, glass.width(), s), kRowMark);
        // Notches in the bezel either side, visible even when the row is all dark.
        const QColor notch(kRowMark.rgb());
        // Both notches are kBezel - 4 wide and stand two pixels off the glass. QRect::right() is
        // the last column inside, hence the + 3 on the other side.
        painter.fillRect(QRect(glass.left() - kBezel + 2, glass.top() + m_row * s, kBezel - 4, s),
                         notch);
        painter.fillRect(QRect(glass.right() + 3, glass.top() + m_row * s, kBezel - 4, s), notch);
    }
}

#include "moc_dotview.cpp"
