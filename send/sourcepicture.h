#pragma once
#include "engine/colour.h"

#include <QImage>

// The source picture as the panel shows it, and as the engine reads it: the picture at the
// top-left of a 240 x 128 drawing area over the panel's background, unscaled; transparent
// dots are blended over that background. The window and the command line read the same dots.
class SourcePicture
{
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 128;
    // The panel's background, where the picture does not reach: not black, so sent as white.
    static constexpr Colour kBackground = Rgb(64, 64, 64);

    SourcePicture();

    // Replaces the picture; a null image leaves the background alone.
    void SetPicture(const QImage &picture);

    // The dot's colour as shown; kNoColour outside the drawing area.
    Colour ReadDot(int x, int y) const;
    // count dots of row y from column x, as ReadDot() reads them.
    void ReadRow(int x, int y, int count, Colour *out) const;

    // Format_RGB32, kWidth x kHeight.
    const QImage &Image() const { return m_dots; }

private:
    QImage m_dots;
};
