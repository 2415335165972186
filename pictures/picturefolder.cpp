#include "picturefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

namespace {

std::filesystem::path NativePath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QList<QRegularExpression> Masks(const QString &pattern)
{
    QList<QRegularExpression> masks;
    for (const QString &mask : pattern.split(u';', Qt::SkipEmptyParts)) {
        if (!mask.trimmed().isEmpty())
            masks << QRegularExpression::fromWildcard(mask.trimmed(), Qt::CaseInsensitive);
    }
    return masks;
}

bool Matches(const QList<QRegularExpression> &masks, const QString &name)
{
    return std::any_of(masks.begin(), masks.end(),
                       [&](const QRegularExpression &mask) { return mask.match(name).hasMatch(); });
}

} // namespace

QString PictureFolder::DefaultPath()
{
    // Without drive letters, the user's home folder stands in for the drive's root.
    return QDir(QDir::homePath()).filePath(QStringLiteral("PICDATA"));
}

PictureFolder::PictureFolder(QString path)
    : m_path(std::move(path))
{ }

PictureFolder::Ensured PictureFolder::EnsurePictureFolder()
{
    m_problem = {};
    m_problem.folder = QDir::toNativeSeparators(m_path);
    const QFileInfo info(m_path);
    if (info.isDir()) {
        m_problem = {};
        return Ensured::Existed;
    }
    if (info.exists()) {
        m_problem.kind = FolderProblem::Kind::FileInTheWay;
        return Ensured::Failed;
    }
    if (info.isSymLink()) {
        m_problem.kind = FolderProblem::Kind::DanglingLink;
        return Ensured::Failed;
    }

    std::error_code error;
    const bool made = std::filesystem::create_directory(NativePath(m_path), error);
    if (error) {
        m_problem.kind = FolderProblem::Kind::CannotCreate;
        m_problem.detail = QString::fromStdString(error.message());
        return Ensured::Failed;
    }
    if (!made) { // someone else made it in the meantime
        m_problem = {};
        return Ensured::Existed;
    }
    m_problem.kind = FolderProblem::Kind::Created;
    return Ensured::Created;
}

QList<PictureFile> PictureFolder::List(const QString &pattern, FolderProblem *problem) const
{
    const QList<QRegularExpression> masks = Masks(pattern);
    QList<PictureFile> files;
    FolderProblem unopenable;
    unopenable.folder = QDir::toNativeSeparators(m_path);
    // Read by the names' own bytes: Qt's folder listing turns a name that is not valid UTF-8
    // into one that names no file, and such files would vanish from the list.
    const QByteArray folder = QFile::encodeName(m_path);
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray raw(entry->d_name);
            if (raw.startsWith('.')) // hidden files stay out, as in the platform's lists
                continue;
            const QString name = QFile::decodeName(raw);
            if (!Matches(masks, name))
                continue;
            // Links are followed: a link to a regular file counts as that file; FIFOs,
            // devices, sockets, folders and links to nowhere are no picture files.
            struct stat status
            {
            };
            if (::fstatat(::dirfd(dir), entry->d_name, &status, 0) != 0) {
                const int error = errno;
                if (error != ENOENT) { // a link to nowhere, or gone since it was read
                    ++unopenable.count;
                    unopenable.detail
                        = QString::fromStdString(std::generic_category().message(error));
                }
                continue;
            }
            if (S_ISREG(status.st_mode))
                files << PictureFile { name, QDir::toNativeSeparators(QDir(m_path).filePath(name)),
                                       folder + '/' + raw, true };
        }
        ::closedir(dir);
    }
    std::sort(files.begin(), files.end(), [](const PictureFile &a, const PictureFile &b) {
        const int folded = a.name.compare(b.name, Qt::CaseInsensitive);
        if (folded != 0)
            return folded < 0;
        return a.name != b.name ? a.name < b.name : a.nativePath < b.nativePath;
    });
    if (problem) {
        if (unopenable.count > 0)
            unopenable.kind = FolderProblem::Kind::NamesUnopenable;
        else
            unopenable = {};
        *problem = unopenable;
    }
    return files;
}

PictureFile PictureFolder::File(const QString &name) const
{
    const QString path = QDir(m_path).filePath(name);
    return { name, QDir::toNativeSeparators(path), QFile::encodeName(path), true };
}
