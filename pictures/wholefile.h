#pragma once
#include <QByteArray>
#include <QString>

// A file written whole or not at all. A regular file (or a name not there yet) is written
// beside its name and renamed over it only once every byte is in, so a full disk or a crash
// leaves the file as it was, never empty or cut short; a device or a pipe (/dev/stdout, say)
// cannot be replaced and is written in place. A file replaced keeps its permissions; a new
// one gets the usual 0666 less the umask.
class WholeFile
{
public:
    // Now: the bytes reach the disk before the file is renamed over its name (one file).
    // Later: the caller makes them reach it once for many files (SyncFolder()), as fsync a
    // file costs a journal commit each.
    enum class Sync { Now, Later };

    explicit WholeFile(QString path, Sync sync = Sync::Now);
    // An open descriptor (standard output), written in place and left open.
    static WholeFile Descriptor(int fd);
    ~WholeFile(); // a file not committed is removed, its name left as it was
    WholeFile(WholeFile &&other) noexcept;
    WholeFile &operator=(WholeFile &&) = delete;

    // false: ErrorString() says why.
    bool Open();
    bool IsOpen() const { return m_fd >= 0; }
    // All of the bytes, or false with the reason: a write the disk takes only in part is tried
    // again for the rest, so the failure comes back with its reason (a full disk) rather than
    // as a short count.
    bool Write(const char *data, qint64 size);
    // The file in place of its name; false: ErrorString().
    bool Commit();
    QString ErrorString() const { return m_error; }

    // Writes bytes as the file at path; the reason when they did not all reach it, nothing
    // otherwise.
    static QString WriteAll(const QString &path, const QByteArray &bytes, Sync sync = Sync::Now);
    // What was written on the file system that holds path's folder reaches the disk, renames
    // included: the Sync::Later files, at once. The reason when it did not, nothing otherwise.
    static QString SyncFolder(const QString &path);

private:
    void Fail();
    void Discard();

    QString m_path;
    QString m_target; // the path, or the file its link leads to
    Sync m_sync;
    QByteArray m_temporary; // the name written, beside the path; empty for a device
    int m_fd = -1;
    bool m_borrowed = false; // the descriptor is not ours to close
    QString m_error;
};
