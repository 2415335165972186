#pragma once
#include "inotifyevents.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// Follows one picture file as a script or an editor rewrites it. A file renamed over it or
// closed after writing is whole: it is offered at once. A file written without a close (a
// writer that keeps it open, or a making not closed yet) counts once it has been quiet for
// kQuietMs: a writer that writes in pieces is waited for. What settles is offered through
// Settled(); the one who loads it answers with Loaded() or Unloadable(), and a file that does
// not load yet (a writer still busy) is offered again until it has stayed unloadable for
// kBrokenMs, when Broken() says so once; the watch goes on. A replace by rename and a file
// removed and made again are followed, as the watch is on the name; so are its folder removed
// and made again (the nearest folder on the way that is there is watched meanwhile), and a
// file that is not there yet: Settled() comes once it is.
// Where the system cannot watch a folder or the file (no inotify watches left), the file is
// looked at every kPollMs instead.
class PictureWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 200;
    static constexpr int kBrokenMs = 2000;
    static constexpr int kPollMs = 500;

    // Why a change is offered: the kernel said the file is whole (closed after writing,
    // renamed into place), or it has been quiet for kQuietMs (or is offered again).
    enum class Settle { Whole, Quiet };
    Q_ENUM(Settle)

    explicit PictureWatch(const QString &path, QObject *parent = nullptr);

    QString Path() const { return m_path; }
    void Loaded();
    void Unloadable();
    // Offers the file as it is now, once quiet, as if it had just changed.
    void Offer();
    // The file is looked at every kPollMs, as the system could not watch all it needs.
    bool Polling() const { return m_poll.isActive(); }

signals:
    // The file changed and is whole or has been quiet since: load it now.
    void Settled(PictureWatch::Settle how);
    // The file has not loaded for kBrokenMs since it changed.
    void Broken();

private:
    // What tells one state of the file from another without reading it.
    struct Signature
    {
        bool exists = false;
        bool folder = false;
        qint64 size = -1;
        qint64 modifiedNs = -1;
        quint64 inode = 0;
        friend bool operator==(const Signature &, const Signature &) = default;
    };
    static Signature Read(const QString &path);
    void OnEvents(const std::vector<InotifyEvents::Event> &events);
    void OnSomethingChanged(bool whole);
    void Offered(PictureWatch::Settle how, const Signature &now);
    void Rearm();
    bool WatchFolder(const QString &folder);
    void Unwatch(int &watch);

    QString m_path;
    QString m_folder; // the file's own folder
    QByteArray m_name; // the file's name in it
    InotifyEvents m_events;
    int m_folderWatch = -1; // the file's folder, or the nearest one there while it is not
    QString m_watchedFolder;
    int m_aboveWatch = -1; // the folder above that one
    int m_fileWatch = -1; // the file itself (through a link, the file it names)
    QTimer m_quiet;
    QTimer m_poll; // only when the system could not watch something
    QElapsedTimer m_failing; // since the first failed load after a change
    bool m_told = false; // Broken() said for this change
    Signature m_seen;
    Signature m_offered; // the file as last offered
    bool m_written = false; // the file was written or replaced since it was last offered
};
