#pragma once
#include <optional>
#include <string>
#include <string_view>

// The frame sizes the device takes, and the check of the text in the width and height boxes.
namespace FrameSize {

inline constexpr int kMinWidth = 1;
inline constexpr int kMaxWidth = 255;
inline constexpr int kMinHeight = 1;
inline constexpr int kMaxHeight = 241;

// The box text as a whole number: surrounding spaces allowed, "240" and "240.0" alike;
// nothing for an empty box, other characters, a fraction or a value outside [min, max].
std::optional<int> Parse(std::string_view text, int min, int max);

// "The width box (X) must hold a whole number from 1 to 255; it holds "abc"."
std::string WidthProblem(std::string_view text);
std::string HeightProblem(std::string_view text);

} // namespace FrameSize
