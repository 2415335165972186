#pragma once
#include <optional>
#include <string_view>

// The frame sizes the device takes, and the check of the text in the width and height boxes.
namespace FrameSize {

inline constexpr int kMinWidth = 1;
inline constexpr int kMaxWidth = 255;
inline constexpr int kMinHeight = 1;
inline constexpr int kMaxHeight = 241;

inline constexpr int kDefaultWidth = 240;
inline constexpr int kDefaultHeight = 128;

// The box text as a whole number: surrounding spaces allowed, "240" and "240.0" alike;
// nothing for an empty box, other characters, a fraction or a value outside [min, max].
std::optional<int> Parse(std::string_view text, int min, int max);
std::optional<int> ParseWidth(std::string_view text);
std::optional<int> ParseHeight(std::string_view text);

// Whether the text holds nothing but spaces: the messages say "empty" then.
bool IsBlank(std::string_view text);

} // namespace FrameSize
