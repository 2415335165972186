#pragma once
#include <QListWidget>
#include <QString>

// The file list: the names of the picture files of one folder that match a pattern of
// masks separated by ';'. It reads the folder when its pattern or path is set and on Refresh().
class FileList : public QListWidget
{
    Q_OBJECT
public:
    explicit FileList(QWidget *parent = nullptr);

    QString pattern() const { return m_pattern; }
    void setPattern(const QString &pattern);
    QString path() const { return m_path; }
    void setPath(const QString &path);

    void Refresh();

signals:
    // A click on a name.
    void nameClicked(const QString &name);

private:
    QString m_pattern = QStringLiteral("*.BMP");
    QString m_path; // empty: no folder yet, the list stays empty
};
