#pragma once
#include <QByteArray>
#include <QMetaType>
#include <QString>

// One picture file as the list shows it and as the system opens it. A name need not be valid
// UTF-8 on Linux: it is shown with replacement characters and opened by its own bytes.
struct PictureFile
{
    QString name; // as listed
    QString shownPath; // the whole path as messages show it
    QByteArray nativePath; // the path's own bytes: what is opened
    bool listed = false; // taken from the picture folder's list, not named by a path

    // A path typed or given on a command line, encoded the way the system names files.
    static PictureFile FromPath(const QString &path);

    friend bool operator==(const PictureFile &, const PictureFile &) = default;
};
Q_DECLARE_METATYPE(PictureFile)
