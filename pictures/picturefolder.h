#pragma once
#include "picturefile.h"
#include "pictureproblem.h"

#include <QList>
#include <QString>

// The one folder where the user keeps pictures to send, and its list of picture files.
class PictureFolder
{
public:
    // The list's pattern: names matched without regard to case.
    static constexpr const char *kPattern = "*.BMP;*.GIF;*.JPG;*.JPEG;*.PNG";

    // $HOME/PICDATA (on Windows: PICDATA at the root of the current drive).
    static QString DefaultPath();

    explicit PictureFolder(QString path = DefaultPath());

    QString Path() const { return m_path; }

    enum class Ensured { Existed, Created, Failed };
    // Creates the folder when missing. Created and Failed: Problem() says what happened
    // (the Created notice, or why the folder could not be made).
    Ensured EnsurePictureFolder();
    FolderProblem Problem() const { return m_problem; }

    // The regular picture files in the folder whose names match the pattern (masks separated
    // by ';'), without regard to case, sorted without regard to case. Names that are not
    // valid UTF-8 are listed too. Matching names that cannot be opened at all (say, a folder
    // that may be read but not entered) are left out; problem, when given, counts them.
    QList<PictureFile> List(const QString &pattern = QString::fromLatin1(kPattern),
                            FolderProblem *problem = nullptr) const;

    // The file of a name in this folder, as List() would give it (for a name that is valid
    // UTF-8).
    PictureFile File(const QString &name) const;

private:
    QString m_path;
    FolderProblem m_problem;
};
