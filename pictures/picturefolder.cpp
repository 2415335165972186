#include "picturefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path NativePath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString CannotCreate(const QString &path, const QString &why)
{
    return QStringLiteral("The picture folder \"%1\" could not be created: %2. Create the folder "
                          "yourself (or make room for it), then start the program again; until "
                          "then the picture list stays empty.")
        .arg(QDir::toNativeSeparators(path), why);
}

} // namespace

QString PictureFolder::DefaultPath()
{
#ifdef Q_OS_WIN
    // A path that starts with a slash but no drive is resolved on the current drive.
    return QFileInfo(QStringLiteral("/PICDATA")).absoluteFilePath();
#else
    // Without drive letters, the user's home folder stands in for the drive's root.
    return QDir(QDir::homePath()).filePath(QStringLiteral("PICDATA"));
#endif
}

PictureFolder::PictureFolder(QString path)
    : m_path(std::move(path))
{ }

PictureFolder::Ensured PictureFolder::EnsurePictureFolder()
{
    m_message.clear();
    const QFileInfo info(m_path);
    if (info.isDir())
        return Ensured::Existed;
    if (info.exists()) {
        m_message = CannotCreate(m_path,
                                 QStringLiteral("a file of that name is in its place; rename or "
                                                "move that file"));
        return Ensured::Failed;
    }
    if (info.isSymLink()) {
        m_message = CannotCreate(m_path,
                                 QStringLiteral("a link of that name is in its place and leads "
                                                "nowhere; remove that link"));
        return Ensured::Failed;
    }

    std::error_code error;
    const bool made = std::filesystem::create_directory(NativePath(m_path), error);
    if (error) {
        m_message = CannotCreate(m_path, QString::fromStdString(error.message()));
        return Ensured::Failed;
    }
    if (!made) // someone else made it in the meantime
        return Ensured::Existed;

    // The notice names the folder as it is named on a system with drive letters, word for
    // word; the three pieces are joined with nothing between them.
    m_message = QStringLiteral("图片文件夹为：") + QStringLiteral("所在的盘符:/PICDATA")
        + QStringLiteral("创建成功!");
    return Ensured::Created;
}

QStringList PictureFolder::List(const QString &pattern) const
{
    QStringList masks;
    for (const QString &mask : pattern.split(u';', Qt::SkipEmptyParts)) {
        if (!mask.trimmed().isEmpty())
            masks << mask.trimmed();
    }
    QDir dir(m_path);
    dir.setNameFilters(masks);
    // Without QDir::CaseSensitive the masks match regardless of case. System lets FIFOs,
    // devices, sockets and broken links through so that the one test below decides; hidden
    // files stay out, as they do in the platform's file lists.
    dir.setFilter(QDir::Files | QDir::System);

    QStringList names;
    for (const QFileInfo &entry : dir.entryInfoList()) {
        // isFile() follows links: a link to a regular file counts as that file.
        if (entry.isFile())
            names << entry.fileName();
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

QString PictureFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}
