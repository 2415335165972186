#pragma once
#include <QString>

// A text file as a frame's text: read whole, with the same line rules as a text given as an
// argument. Plain facts; the words are the front end's.
namespace Content {

// More than a frame of 240 x 128 dots can show at the smallest size, many times over.
inline constexpr qsizetype kMaxTextChars = 10000;

struct TextFileRead
{
    enum class Problem {
        None,
        Unreadable, // detail: the system's reason
        TooLong, // more than kMaxTextChars
        NoText, // nothing but white space
    };
    QString text;
    Problem problem = Problem::None;
    QString detail;
    bool Ok() const { return problem == Problem::None; }
};

// The file's text, its escapes resolved as a shell passes them; the line break that ends the
// last line starts no new line.
TextFileRead ReadTextFile(const QString &path);

} // namespace Content
