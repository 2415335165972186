#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Follows one picture file as a script or an editor rewrites it. A change counts once the
// file has been quiet for kQuietMs: a writer that writes in pieces is waited for. What settles
// is offered through Settled(); the one who loads it answers with Loaded() or Unloadable(), and
// a file that does not load yet (a writer still busy) is offered again until it has stayed
// unloadable for kBrokenMs, when Broken() says so once; the watch goes on. A replace by rename
// and a file removed and made again are followed, as the watch is on the name; so are its
// folder removed and made again (the nearest folder on the way that is there is watched
// meanwhile), and a file that is not there yet: Settled() comes once it is.
// Where the system cannot watch a folder or the file (no inotify watches left), the file is
// looked at every kPollMs instead.
class PictureWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kQuietMs = 200;
    static constexpr int kBrokenMs = 2000;
    static constexpr int kPollMs = 500;

    explicit PictureWatch(const QString &path, QObject *parent = nullptr);

    QString Path() const { return m_path; }
    void Loaded();
    void Unloadable();
    // Offers the file as it is now, once quiet, as if it had just changed.
    void Offer();
    // The file is looked at every kPollMs, as the system could not watch all it needs.
    bool Polling() const { return m_poll.isActive(); }

signals:
    // The file changed and has been quiet since: load it now.
    void Settled();
    // The file has not loaded for kBrokenMs since it changed.
    void Broken();

private:
    // What tells one state of the file from another without reading it.
    struct Signature
    {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedNs = -1;
        quint64 inode = 0;
        friend bool operator==(const Signature &, const Signature &) = default;
    };
    static Signature Read(const QString &path);
    void OnSomethingChanged();
    void Rearm();
    bool WatchFolder(const QString &folder);

    QString m_path;
    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QTimer m_poll; // only when the system could not watch something
    QElapsedTimer m_failing; // since the first failed load after a change
    bool m_told = false; // Broken() said for this change
    Signature m_seen;
    quint64 m_watchedInode = 0; // the file whose writes are watched
};
