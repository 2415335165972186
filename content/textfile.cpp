/*
 * Loads a file's text for drawing and decides whether a text has anything to draw. ReadTextFile
 * turns the reader's problems into its own, then decodes, resolves escapes and trims before it
 * judges length and content. The text is handed back only when there is no problem.
 */
#include "textfile.h"

#include "textframe.h"

#include "pictures/regularfile.h"

#include <QFile>

#include <algorithm>

namespace Content {

TextFileRead ReadTextFile(const QString &path)
{
    TextFileRead read;
    // Four bytes a character at most in UTF-8.
    const RegularFile file = RegularFile::Read(QFile::encodeName(path), kMaxTextChars * 4);
    switch (file.problem) {
    case RegularFile::Problem::None:
        break;
    case RegularFile::Problem::Missing:
        read.problem = TextFileRead::Problem::Missing;
        read.detail = file.detail;
        return read;
    case RegularFile::Problem::Unreadable:
        read.problem = TextFileRead::Problem::Unreadable;
        read.detail = file.detail;
        return read;
    case RegularFile::Problem::NotAFile:
        read.problem = TextFileRead::Problem::NotAFile;
        return read;
    // Too many bytes and too many characters are reported alike, as TooLong.
    case RegularFile::Problem::TooLarge:
        read.problem = TextFileRead::Problem::TooLong;
        return read;
    }
    QString text = Unescaped(QString::fromUtf8(file.data));
    // Takes off all closing line breaks, not just one; a file of nothing else ends up empty and is
    // reported as NoText.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    // Counts UTF-16 units, so a character beyond the first plane counts as two.
    if (text.size() > kMaxTextChars)
        read.problem = TextFileRead::Problem::TooLong;
    else if (!HasPrintable(text))
        read.problem = TextFileRead::Problem::NoText;
    else
        read.text = text;
    return read;
}

bool HasPrintable(const QString &text)
{
    // By code point: a character beyond the first plane is two surrogates, neither printable
    // alone.
    const QList<uint> points = text.toUcs4();
    // A plain space passes isPrint, so spaces are ruled out separately. An empty text gives false.
    return std::any_of(points.begin(), points.end(),
                       [](uint point) { return QChar::isPrint(point) && !QChar::isSpace(point); });
}

} // namespace Content
