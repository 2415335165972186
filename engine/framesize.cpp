/*
 * Turns the text of a size box into a whole number within limits, or nothing, by trimming it,
 * reading it as a double and checking the value.
 */
#include "framesize.h"

#include <charconv>
#include <cmath>

namespace FrameSize {

namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<int> Parse(std::string_view text, int min, int max)
{
    text = Trimmed(text);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    // from_chars takes no leading '+', no hex prefix and no thousands separators.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must reach the end of the text: "240x" reads as 240 but is refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // "inf" and "nan" parse without error, so they are refused here; the range check also keeps
    // the cast to int defined.
    if (!std::isfinite(value) || value != std::floor(value) || value < min || value > max)
        return std::nullopt;
    return int(value);
}

std::optional<int> ParseWidth(std::string_view text)
{
    return Parse(text, kMinWidth, kMaxWidth);
}

std::optional<int> ParseHeight(std::string_view text)
{
    return Parse(text, kMinHeight, kMaxHeight);
}

bool IsBlank(std::string_view text)
{
    return Trimmed(text).empty();
}

} // namespace FrameSize
