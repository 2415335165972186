#pragma once
#include "pictures/picturefile.h"
#include "pictures/pictureproblem.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QTimer>

// The file list: the picture files of one folder whose names match a pattern of masks
// separated by ';'. It reads the folder when its pattern or path is set, on Refresh(), and by
// itself when files are added, removed or renamed there.
// A name that is not valid UTF-8 shows with replacement characters; the file it stands for
// is still the one chosen.
class FileList : public QListWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    void SetPattern(const QString &pattern);
    QString Path() const { return m_path; }
    void SetPath(const QString &path);

    void Refresh();

    // What the last reading of the folder could not list; None when it listed everything.
    FolderProblem Problem() const { return m_problem; }

signals:
    // A click on a name, or Enter on the current one.
    void PictureChosen(const PictureFile &file);
    // Names in the folder that cannot be opened; said once, and again only when what is
    // wrong changes, not at every refresh.
    void ListProblem(const FolderProblem &problem);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Follow();

    QFileSystemWatcher m_watcher;
    QTimer m_settle; // a burst of changes is read once
    QString m_pattern = QStringLiteral("*.BMP");
    QString m_path; // empty: no folder yet, the list stays empty
    QList<PictureFile> m_files; // in the list's order
    FolderProblem m_problem;
};
