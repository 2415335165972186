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
        Missing, // the path names nothing: what a watch may wait for; detail: the reason
        Unreadable, // detail: the system's reason
        NotAFile, // a folder, FIFO, device or socket
        TooLong, // more than kMaxTextChars
        NoText, // nothing printable: controls, format characters and spaces draw nothing
    };
    QString text;
    Problem problem = Problem::None;
    QString detail;
    bool Ok() const { return problem == Problem::None; }
};

// The file's text, its escapes resolved as a shell passes them; the line break that ends the
// last line starts no new line. Opened without waiting and only when a regular file: a name
// replaced by a FIFO cannot hang the reader.
TextFileRead ReadTextFile(const QString &path);

// Whether a text has anything to draw: a text of controls, format characters and spaces is as
// empty as no text.
bool HasPrintable(const QString &text);

} // namespace Content
