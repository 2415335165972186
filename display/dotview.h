#pragma once
#include "engine/streamdecoder.h"

#include <QColor>
#include <QImage>
#include <QWidget>

// The display's glass: every dot a square of whole pixels, dark dots on a pale green-grey
// ground with a faint grid between dots, and the row being written marked.
class DotView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultScale = 3;
    static constexpr int kBezel = 8; // pixels of frame around the glass
    static inline const QColor kGround { 0xb4, 0xc2, 0xa6 };
    static inline const QColor kDark { 0x22, 0x2c, 0x24 };
    // Half-transparent, so the grid is faint on the ground and on dark dots alike.
    static inline const QColor kGrid { 0x70, 0x80, 0x68, 0x50 };
    static inline const QColor kBezelColour { 0x3a, 0x40, 0x3a };
    static inline const QColor kRowMark { 0xe0, 0x90, 0x30, 0x60 };

    explicit DotView(int width, int height, ColorMode mode, QWidget *parent = nullptr);

    // The memory to show and the row being written (-1: none).
    void ShowMemory(const DecodedFrame &memory, int row);

    // Pixels a dot takes at the widget's present size: whole numbers only, at least 1.
    int Scale() const;
    // Where dot (x, y) is drawn: its square, in widget pixels.
    QRect DotRect(int x, int y) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint Origin() const;

    int m_width = 0;
    int m_height = 0;
    char m_dark = '0';
    QImage m_glass; // one pixel a dot
    int m_row = -1;
};
