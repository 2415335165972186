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

std::string Problem(const char *box, int min, int max, std::string_view text)
{
    std::string message = std::string("The ") + box + " must hold a whole number from "
        + std::to_string(min) + " to " + std::to_string(max);
    if (Trimmed(text).empty())
        message += "; it is empty.";
    else
        message += "; it holds \"" + std::string(text) + "\".";
    return message;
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
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    if (!std::isfinite(value) || value != std::floor(value) || value < min || value > max)
        return std::nullopt;
    return int(value);
}

std::string WidthProblem(std::string_view text)
{
    return Problem("width box (X)", kMinWidth, kMaxWidth, text);
}

std::string HeightProblem(std::string_view text)
{
    return Problem("height box (Y)", kMinHeight, kMaxHeight, text);
}

} // namespace FrameSize
