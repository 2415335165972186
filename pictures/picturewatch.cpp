#include "picturewatch.h"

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
    // The folder tells of a rename over the file and of a file made again; the file itself of
    // writes into it. A watch on a file ends when the file is replaced, so it is renewed.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PictureWatch::OnSomethingChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &PictureWatch::OnSomethingChanged);
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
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

void PictureWatch::Rearm()
{
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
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
