#include "braille.h"

namespace Braille {

namespace {

// Unicode's braille block: U+2800 and one bit a dot, numbered down the left column (1, 2, 3),
// down the right (4, 5, 6), then the bottom row (7 left, 8 right).
constexpr char32_t kBlank = 0x2800;
constexpr unsigned kBit[kDotsDown][kDotsAcross] = {
    { 0x01, 0x08 },
    { 0x02, 0x10 },
    { 0x04, 0x20 },
    { 0x40, 0x80 },
};

void AppendUtf8(std::string &out, char32_t c)
{
    // Braille lies in U+2800..U+28FF: always three bytes.
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
}

} // namespace

std::string Lines(int width, int height, const std::function<bool(int x, int y)> &dark)
{
    std::string out;
    if (width <= 0 || height <= 0)
        return out;
    const int columns = (width + kDotsAcross - 1) / kDotsAcross;
    const int rows = (height + kDotsDown - 1) / kDotsDown;
    out.reserve(std::size_t(rows) * (std::size_t(columns) * 3 + 1));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            unsigned bits = 0;
            for (int dy = 0; dy < kDotsDown; ++dy) {
                const int y = row * kDotsDown + dy;
                for (int dx = 0; dx < kDotsAcross; ++dx) {
                    const int x = column * kDotsAcross + dx;
                    if (x < width && y < height && dark(x, y))
                        bits |= kBit[dy][dx];
                }
            }
            AppendUtf8(out, kBlank + bits);
        }
        out += '\n';
    }
    return out;
}

std::string Lines(const DecodedFrame &frame, ColorMode mode)
{
    const char darkDot = LineProtocol::DotChar(true, mode);
    return Lines(frame.width, frame.height,
                 [&](int x, int y) { return frame.Dot(x, y) == darkDot; });
}

} // namespace Braille
