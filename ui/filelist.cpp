/*
 * Lists the picture files of one folder by name and keeps the list in step with the disk. SetPath,
 * SetPattern and the watcher's delayed Follow all end in Refresh, which fills the rows and m_files
 * in the same order, so a row number is also the index of its file.
 */
#include "filelist.h"

#include "pictures/picturefolder.h"

#include <QKeyEvent>

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_settle.setSingleShot(true);
    // Each change restarts the wait, so a burst gives one refresh: changes at 0, 100 and 250 ms
    // lead to a single one at 450 ms.
    m_settle.setInterval(200);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle,
            qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, &FileList::Follow);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int index = row(item);
        if (index >= 0 && index < m_files.size())
            emit PictureChosen(m_files[index]);
    });
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    // Enter loads the current name as a click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers() == Qt::NoModifier && currentItem()) {
        event->accept();
        emit itemClicked(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FileList::SetPattern(const QString &pattern)
{
    m_pattern = pattern;
    Refresh();
}

void FileList::SetPath(const QString &path)
{
    // Qt warns when asked to remove an empty list of paths.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path = path;
    if (!m_path.isEmpty())
        m_watcher.addPath(m_path);
    Refresh();
}

void FileList::Follow()
{
    // The name under the cursor stays under it when others come and go.
    const QString current = currentItem() ? currentItem()->text() : QString();
    Refresh();
    if (m_watcher.directories().isEmpty() && !m_path.isEmpty())
        m_watcher.addPath(m_path); // the folder made again
    if (current.isEmpty())
        return;
    const QList<QListWidgetItem *> items = findItems(current, Qt::MatchExactly);
    // Setting the current item sends no itemClicked, so the picture is not chosen again.
    if (!items.isEmpty())
        setCurrentItem(items.first());
}

void FileList::Refresh()
{
    clear();
    m_files.clear();
    FolderProblem problem;
    if (!m_path.isEmpty())
        m_files = PictureFolder(m_path).List(m_pattern, &problem);
    for (const PictureFile &file : m_files)
        addItem(file.name);
    // A lasting problem is reported once, not at every refresh; it is reported again after a good
    // listing in between.
    const bool changed = problem != m_problem;
    m_problem = problem;
    if (changed && !problem.IsNone())
        emit ListProblem(problem);
}

#include "moc_filelist.cpp"
