#include "filelist.h"

#include "pictures/picturefolder.h"

FileList::FileList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit nameClicked(item->text()); });
}

void FileList::setPattern(const QString &pattern)
{
    m_pattern = pattern;
    Refresh();
}

void FileList::setPath(const QString &path)
{
    m_path = path;
    Refresh();
}

void FileList::Refresh()
{
    clear();
    if (!m_path.isEmpty())
        addItems(PictureFolder(m_path).List(m_pattern));
}
