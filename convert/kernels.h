#pragma once
#include <cstdint>
#include <vector>

// The hand-written parts of the conversion, on planes of one value a dot, top row first.
// Plain C++: a plane in, one flag a dot out (true: white).
namespace Convert::Kernels {

// Lightness in linear light, 0 (black) to 1 (white).
struct LightPlane
{
    int width = 0;
    int height = 0;
    std::vector<float> light;
};

// sRGB-encoded value 0..255 to linear light 0..1.
float Linear(int encoded);

// Otsu's cut for a histogram of 256 grey values: the cut c that best splits the dots into
// "grey < c" and "grey >= c" by between-class variance; 128 when every dot has one grey.
int OtsuCut(const std::vector<std::uint64_t> &histogram);

std::vector<bool> FloydSteinberg(const LightPlane &plane);
std::vector<bool> Atkinson(const LightPlane &plane);
std::vector<bool> Bayer(const LightPlane &plane);

} // namespace Convert::Kernels
