#include "filelist.h"

#include "pictures/picturefolder.h"

#include <QKeyEvent>

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int index = row(item);
        if (index >= 0 && index < m_files.size())
            emit pictureChosen(m_files[index]);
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

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    refresh();
}

void FileList::setPath(const QString &path)
{
    m_path = path;
    refresh();
}

void FileList::refresh()
{
    clear();
    m_files.clear();
    FolderProblem problem;
    if (!m_path.isEmpty())
        m_files = PictureFolder(m_path).List(m_pattern, &problem);
    for (const PictureFile &file : m_files)
        addItem(file.name);
    const bool changed = problem != m_problem;
    m_problem = problem;
    if (changed && !problem.isNone())
        emit listProblem(problem);
}
