#pragma once
#include <QString>
#include <QStringList>

// The one folder where the user keeps pictures to send, and its list of picture files.
class PictureFolder
{
public:
    // The list's pattern: names matched without regard to case.
    static constexpr const char *kPattern = "*.BMP;*.GIF;*.JPG;*.PNG";

    // $HOME/PICDATA (on Windows: PICDATA at the root of the current drive).
    static QString DefaultPath();

    explicit PictureFolder(QString path = DefaultPath());

    QString path() const { return m_path; }

    enum class Ensured { Existed, Created, Failed };
    // Creates the folder when missing. Created: message() is the notice to show the user;
    // Failed: message() names the folder and says why.
    Ensured EnsurePictureFolder();
    QString message() const { return m_message; }

    // Names of the regular picture files in the folder matching the pattern (each mask
    // separated by ';'), without regard to case, sorted without regard to case.
    QStringList List(const QString &pattern = QString::fromLatin1(kPattern)) const;

    // The full path of a listed name.
    QString filePath(const QString &name) const;

private:
    QString m_path;
    QString m_message;
};
