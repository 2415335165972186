#include "picturewatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

PictureWatch::PictureWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(path).absoluteFilePath())
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        // Still changing while the timer ran (a write seen only now): wait on.
        const Signature now = Read(m_path);
        if (!(now == m_seen)) {
            m_seen = now;
            m_quiet.start();
            return;
        }
        if (now.exists)
            emit Settled();
    });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &PictureWatch::OnSomethingChanged);
    // The folder tells of a rename over the file and of a file made again; the file itself of
    // writes into it. A watch on a file ends when the file is replaced, so it is renewed.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PictureWatch::OnSomethingChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &PictureWatch::OnSomethingChanged);
    Rearm();
    m_seen = Read(m_path);
}

PictureWatch::Signature PictureWatch::Read(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return { true, qint64(status.st_size),
             qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
             quint64(status.st_ino) };
}

// The file's folder, or while it is gone the nearest folder above it that is there: its
// making again is seen there, and the watch moves down. The folder above it is watched too: a
// folder renamed away tells nothing itself (the system reports a folder's own move only to its
// parent).
bool PictureWatch::WatchFolder(const QString &folder)
{
    QStringList wanted { folder };
    if (!QDir(folder).isRoot())
        wanted << QFileInfo(folder).absolutePath();
    QStringList watched = m_watcher.directories();
    QStringList gone;
    for (const QString &path : watched) {
        if (!wanted.contains(path))
            gone << path;
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    bool all = true;
    for (const QString &path : wanted) {
        if (!watched.contains(path))
            all = m_watcher.addPath(path) && all;
    }
    return all;
}

void PictureWatch::Rearm()
{
    // The folders are looked at again after their watch is set, so that one made in between
    // is not missed.
    bool watching = true;
    for (QString tried;;) {
        QString folder = QFileInfo(m_path).absolutePath();
        while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
            folder = QFileInfo(folder).absolutePath();
        if (folder == tried)
            break;
        watching = WatchFolder(folder);
        tried = folder;
    }
    // The file's own watch, for writes into it: renewed when another file has taken its name
    // (its number may be the old one's, freed and used again) or the system dropped it.
    const Signature file = Read(m_path);
    if (file.exists && (file.inode != m_watchedInode || !m_watcher.files().contains(m_path))) {
        if (m_watcher.files().contains(m_path))
            m_watcher.removePath(m_path);
        m_watchedInode = file.inode;
        watching = m_watcher.addPath(m_path) && watching;
    } else if (!file.exists) {
        m_watchedInode = 0;
    }
    // What the system would not watch is looked at on a timer instead.
    if (!watching && !m_poll.isActive())
        m_poll.start();
    else if (watching && m_poll.isActive())
        m_poll.stop();
}

void PictureWatch::OnSomethingChanged()
{
    Rearm();
    const Signature now = Read(m_path);
    if (now == m_seen)
        return; // another file of the folder
    m_seen = now;
    m_failing.invalidate();
    m_told = false;
    m_quiet.start();
}

void PictureWatch::Offer()
{
    m_seen = Read(m_path);
    m_failing.invalidate();
    m_told = false;
    m_quiet.start();
}

void PictureWatch::Loaded()
{
    m_failing.invalidate();
    m_told = false;
}

void PictureWatch::Unloadable()
{
    if (!m_failing.isValid())
        m_failing.start();
    if (m_failing.elapsed() >= kBrokenMs) {
        if (!m_told) {
            m_told = true;
            emit Broken();
        }
        return; // tried again when the file next changes
    }
    m_quiet.start();
}

#include "moc_picturewatch.cpp"
