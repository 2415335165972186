#include "picturewatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/inotify.h>
#include <sys/stat.h>

namespace {

// The file's folder: the file's making, removal, renames in and out, and its close after
// writing (a writer may close it before the file's own watch is set).
constexpr quint32 kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// The folder above it: the folder's own removal, rename and making again.
constexpr quint32 kAboveMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF
    | IN_MOVE_SELF | IN_ONLYDIR;
// The file itself: writes into it (only here, so that writes to the folder's other files wake
// nothing), and through a link those to the file it names.
constexpr quint32 kFileMask
    = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// Words on the file that change what it holds, and those that say it is whole.
constexpr quint32 kWritten = IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
constexpr quint32 kWhole = IN_CLOSE_WRITE | IN_MOVED_TO;

} // namespace

PictureWatch::PictureWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(path).absoluteFilePath())
    , m_folder(QFileInfo(m_path).absolutePath())
    , m_name(QFile::encodeName(QFileInfo(m_path).fileName()))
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
            Offered(Settle::Quiet, now);
    });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { OnSomethingChanged(false); });
    connect(&m_events, &InotifyEvents::Arrived, this, &PictureWatch::OnEvents);
    Rearm();
    m_seen = Read(m_path);
    m_offered = m_seen; // what is there now is the caller's already
}

PictureWatch::Signature PictureWatch::Read(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return { true, S_ISDIR(status.st_mode), qint64(status.st_size),
             qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
             quint64(status.st_ino) };
}

void PictureWatch::Unwatch(int &watch)
{
    if (watch >= 0 && watch != m_folderWatch && watch != m_aboveWatch)
        m_events.Remove(watch);
    watch = -1;
}

// The file's folder, or while it is gone the nearest folder above it that is there: its
// making again is seen there, and the watch moves down. The folder above it is watched too: a
// folder renamed away tells nothing itself (the system reports a folder's own move only to its
// parent).
bool PictureWatch::WatchFolder(const QString &folder)
{
    const bool root = QDir(folder).isRoot();
    const int here = m_events.Add(QFile::encodeName(folder), kFolderMask);
    const int above
        = root ? -1 : m_events.Add(QFile::encodeName(QFileInfo(folder).absolutePath()), kAboveMask);
    for (const int old : { m_folderWatch, m_aboveWatch }) {
        if (old >= 0 && old != here && old != above)
            m_events.Remove(old);
    }
    m_folderWatch = here;
    m_aboveWatch = above;
    m_watchedFolder = folder;
    return here >= 0 && (root || above >= 0);
}

void PictureWatch::Rearm()
{
    bool watching = m_events.Ok();
    if (watching) {
        // The folders are looked at again after their watch is set, so that one made in
        // between is not missed.
        for (QString tried;;) {
            QString folder = m_folder;
            while (!QFileInfo(folder).isDir() && !QDir(folder).isRoot())
                folder = QFileInfo(folder).absolutePath();
            if (folder == tried)
                break;
            watching = WatchFolder(folder);
            tried = folder;
        }
        // The file's own watch, for writes into it: the same number while the same file has
        // the name, a new one when another file has taken it.
        const Signature file = Read(m_path);
        if (file.exists && !file.folder) {
            const int watch = m_events.Add(QFile::encodeName(m_path), kFileMask);
            // Gone again since it was looked at: the folder's watch tells what comes next.
            const bool gone = watch < 0 && errno == ENOENT;
            if (watch != m_fileWatch) {
                Unwatch(m_fileWatch);
                m_fileWatch = watch;
            }
            watching = (watch >= 0 || gone) && watching;
        } else {
            Unwatch(m_fileWatch);
        }
    }
    // What the system would not watch is looked at on a timer instead.
    if (!watching && !m_poll.isActive())
        m_poll.start();
    else if (watching && m_poll.isActive())
        m_poll.stop();
}

void PictureWatch::OnEvents(const std::vector<InotifyEvents::Event> &events)
{
    // Whole when the last word on the file itself is a close after writing or a rename into
    // place; a write or a making after it (another writer, the file made anew) leaves it in
    // doubt again. The end of a file replaced (its last link gone) says nothing of the new one.
    bool whole = false;
    for (const InotifyEvents::Event &event : events) {
        const bool named
            = event.watch == m_folderWatch && m_watchedFolder == m_folder && event.name == m_name;
        const bool itself = event.watch == m_fileWatch && event.name.isEmpty();
        if (!named && !itself)
            continue;
        if (event.mask & kWritten)
            m_written = true;
        if (event.mask & kWhole)
            whole = true;
        else if (event.mask & kWritten)
            whole = false;
    }
    OnSomethingChanged(whole);
}

void PictureWatch::OnSomethingChanged(bool whole)
{
    Rearm();
    const Signature now = Read(m_path);
    const bool changed = !(now == m_seen);
    if (changed || (whole && m_written)) {
        m_seen = now;
        m_failing.invalidate();
        m_told = false;
    }
    // Whole: offered at once, unless this very file was offered already (a writer that kept
    // it open past the quiet time, then closed it without writing more).
    if (whole && now.exists && (m_written || !(now == m_offered) || m_quiet.isActive())) {
        m_quiet.stop();
        Offered(Settle::Whole, now);
        return;
    }
    if (changed)
        m_quiet.start();
}

void PictureWatch::Offered(Settle how, const Signature &now)
{
    m_seen = now;
    m_offered = now;
    m_written = false;
    emit Settled(how);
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
