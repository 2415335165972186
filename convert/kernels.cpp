#include "kernels.h"

#include <array>
#include <cmath>

namespace Convert::Kernels {

namespace {

// A dot is white when its light, with the error carried to it, reaches half: in linear
// light half the light is half the dots white.
constexpr float kHalf = 0.5f;

std::array<float, 256> MakeLinearTable()
{
    std::array<float, 256> table {};
    for (int i = 0; i < 256; ++i) {
        const double c = i / 255.0;
        table[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return table;
}

} // namespace

float Linear(int encoded)
{
    static const std::array<float, 256> table = MakeLinearTable();
    return table[encoded & 0xff];
}

int OtsuCut(const std::vector<std::uint64_t> &histogram)
{
    double total = 0;
    double sum = 0;
    for (int i = 0; i < 256; ++i) {
        total += double(histogram[i]);
        sum += double(i) * double(histogram[i]);
    }
    double below = 0;
    double belowSum = 0;
    double best = -1;
    int bestFirst = -1;
    int bestLast = -1;
    for (int t = 0; t < 255; ++t) {
        below += double(histogram[t]);
        belowSum += double(t) * double(histogram[t]);
        const double above = total - below;
        if (below == 0 || above == 0)
            continue;
        const double meanGap = belowSum / below - (sum - belowSum) / above;
        const double between = below * above * meanGap * meanGap;
        // Between two groups of greys with nothing in between the variance is flat; the
        // middle of that gap is the cut least sensitive to noise.
        if (between > best * (1 + 1e-12)) {
            best = between;
            bestFirst = bestLast = t;
        } else if (between >= best * (1 - 1e-12)) {
            bestLast = t;
        }
    }
    if (bestFirst < 0)
        return 128;
    return (bestFirst + bestLast) / 2 + 1;
}

std::vector<bool> FloydSteinberg(const LightPlane &plane)
{
    const int width = plane.width;
    std::vector<bool> white(std::size_t(width) * plane.height);
    // Error for this row and the next, with a guard dot at each end.
    std::vector<float> current(width + 2, 0.f);
    std::vector<float> next(width + 2, 0.f);
    for (int y = 0; y < plane.height; ++y) {
        // Serpentine: every other row runs right to left, so the error does not drift in
        // one direction and make diagonal streaks.
        const int step = y % 2 == 0 ? 1 : -1;
        const int start = step > 0 ? 0 : width - 1;
        const float *row = plane.light.data() + std::size_t(y) * width;
        for (int i = 0, x = start; i < width; ++i, x += step) {
            const float value = row[x] + current[x + 1];
            const bool on = value >= kHalf;
            white[std::size_t(y) * width + x] = on;
            const float error = value - (on ? 1.f : 0.f);
            current[x + 1 + step] += error * (7.f / 16);
            next[x + 1 - step] += error * (3.f / 16);
            next[x + 1] += error * (5.f / 16);
            next[x + 1 + step] += error * (1.f / 16);
        }
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0.f);
    }
    return white;
}

std::vector<bool> Atkinson(const LightPlane &plane)
{
    const int width = plane.width;
    std::vector<bool> white(std::size_t(width) * plane.height);
    // Error for this row and the two below, with two guard dots at each end.
    std::array<std::vector<float>, 3> rows;
    for (auto &r : rows)
        r.assign(width + 4, 0.f);
    for (int y = 0; y < plane.height; ++y) {
        const float *row = plane.light.data() + std::size_t(y) * width;
        auto &current = rows[y % 3];
        auto &below = rows[(y + 1) % 3];
        auto &twoBelow = rows[(y + 2) % 3];
        for (int x = 0; x < width; ++x) {
            const float value = row[x] + current[x + 2];
            const bool on = value >= kHalf;
            white[std::size_t(y) * width + x] = on;
            // Six eighths of the error go on; the rest is dropped on purpose, which keeps
            // flat areas clean at the cost of pushing light and dark tones apart.
            const float share = (value - (on ? 1.f : 0.f)) / 8;
            current[x + 3] += share;
            current[x + 4] += share;
            below[x + 1] += share;
            below[x + 2] += share;
            below[x + 3] += share;
            twoBelow[x + 2] += share;
        }
        std::fill(current.begin(), current.end(), 0.f);
    }
    return white;
}

std::vector<bool> Bayer(const LightPlane &plane)
{
    // The 8 x 8 index matrix: each 2 x 2 step of the recursion places the next levels as far
    // from the earlier ones as possible.
    static constexpr std::array<std::array<int, 8>, 8> kMatrix = { {
        { 0, 32, 8, 40, 2, 34, 10, 42 },
        { 48, 16, 56, 24, 50, 18, 58, 26 },
        { 12, 44, 4, 36, 14, 46, 6, 38 },
        { 60, 28, 52, 20, 62, 30, 54, 22 },
        { 3, 35, 11, 43, 1, 33, 9, 41 },
        { 51, 19, 59, 27, 49, 17, 57, 25 },
        { 15, 47, 7, 39, 13, 45, 5, 37 },
        { 63, 31, 55, 23, 61, 29, 53, 21 },
    } };
    const int width = plane.width;
    std::vector<bool> white(std::size_t(width) * plane.height);
    for (int y = 0; y < plane.height; ++y) {
        const float *row = plane.light.data() + std::size_t(y) * width;
        const auto &levels = kMatrix[y % 8];
        for (int x = 0; x < width; ++x)
            white[std::size_t(y) * width + x] = row[x] > (levels[x % 8] + 0.5f) / 64;
    }
    return white;
}

} // namespace Convert::Kernels
