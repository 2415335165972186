#include "textfile.h"

#include "textframe.h"

#include <QFile>

namespace Content {

TextFileRead ReadTextFile(const QString &path)
{
    TextFileRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.problem = TextFileRead::Problem::Unreadable;
        read.detail = file.errorString();
        return read;
    }
    // Four bytes a character at most in UTF-8: one byte more than that tells a file too long.
    const QByteArray bytes = file.read(kMaxTextChars * 4 + 1);
    QString text = Unescaped(QString::fromUtf8(bytes));
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (bytes.size() > kMaxTextChars * 4 || text.size() > kMaxTextChars)
        read.problem = TextFileRead::Problem::TooLong;
    else if (text.trimmed().isEmpty())
        read.problem = TextFileRead::Problem::NoText;
    else
        read.text = text;
    return read;
}

} // namespace Content
