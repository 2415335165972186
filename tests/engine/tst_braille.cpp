// A decoded frame as braille: the dots the device shows dark, unwritten dots flat.
#include "engine/braille.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The raised dots of UTF-8 braille lines as rows of '#' and '.', four a line.
std::vector<std::string> Dots(const std::string &lines)
{
    std::vector<std::string> rows;
    // Bits run down the left column and then the right for the first three rows, but the bottom
    // row takes the two highest bits, so a table is used instead of a shift.
    constexpr int kBit[4][2] = { { 0x01, 0x08 }, { 0x02, 0x10 }, { 0x04, 0x20 }, { 0x40, 0x80 } };
    std::string dots[4];
    for (std::size_t i = 0; i < lines.size();) {
        if (lines[i] == '\n') {
            // Rows are handed out only at a newline, so a last line without one would be missing
            // from the result. The exchange leaves each row empty for the next line.
            for (std::string &row : dots)
                rows.push_back(std::exchange(row, {}));
            ++i;
            continue;
        }
        // U+2800..U+28FF: E2 A0..A3 80..BF
        EXPECT_EQ(static_cast<unsigned char>(lines[i]), 0xE2u);
        // The eight dot bits are split over two bytes: A1 81 gives 0x01 << 6 | 0x01 = 0x41, the
        // top and bottom dots of the left column.
        const unsigned bits = (static_cast<unsigned char>(lines[i + 1]) & 0x03u) << 6
            | (static_cast<unsigned char>(lines[i + 2]) & 0x3Fu);
        for (int dy = 0; dy < 4; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                dots[dy] += bits & unsigned(kBit[dy][dx]) ? '#' : '.';
        i += 3;
    }
    return rows;
}

} // namespace

TEST(Braille, DecodedFrameReadsBack)
{
    for (const auto mode : { ColorMode::Normal, ColorMode::Inverted }) {
        for (const auto &[width, height] :
             { std::pair(240, 128), std::pair(7, 9), std::pair(1, 1) }) {
            DecodedFrame frame;
            frame.width = width;
            frame.height = height;
            std::mt19937 random(unsigned(width * height));
            const char kinds[] = { '0', '1', DecodedFrame::kUnwrittenDot };
            for (int i = 0; i < width * height; ++i)
                frame.dots += kinds[random() % 3];
            const std::vector<std::string> rows = Dots(Braille::Lines(frame, mode));
            // Cells are four dots high and two wide, so a 7 x 9 frame reads back as 12 rows of 8
            // dots.
            ASSERT_EQ(rows.size(), std::size_t((height + 3) / 4 * 4));
            const char dark = mode == ColorMode::Normal ? '0' : '1';
            for (int y = 0; y < int(rows.size()); ++y) {
                ASSERT_EQ(rows[y].size(), std::size_t((width + 1) / 2 * 2));
                for (int x = 0; x < int(rows[y].size()); ++x) {
                    // The bounds come first so that Dot is not asked for the padding, which must
                    // be flat like an unwritten dot.
                    const bool shown = x < width && y < height && frame.Dot(x, y) == dark;
                    EXPECT_EQ(rows[y][x] == '#', shown) << x << ", " << y;
                }
            }
        }
    }
}

TEST(Braille, EmptyFrameIsNoLines)
{
    EXPECT_EQ(Braille::Lines(0, 5, [](int, int) { return true; }), "");
}
