#pragma once
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <memory>
#include <vector>

// The kernel's word on changes to files and folders (inotify), read as it comes. Unlike
// QFileSystemWatcher it tells a close after writing and a rename into place apart from a
// write: the two moments a file is known to be whole.
class InotifyEvents : public QObject
{
    Q_OBJECT
public:
    struct Event
    {
        int watch = -1; // -1: the kernel's queue overflowed and events were lost
        quint32 mask = 0;
        QByteArray name; // within a watched folder; empty for the watched file itself
    };

    explicit InotifyEvents(QObject *parent = nullptr);
    ~InotifyEvents() override;

    // false: the system would give no inotify instance (too many in use).
    bool Ok() const { return m_fd >= 0; }
    // The watch's number, the same for the same file or folder however named; -1 when the path
    // is not there or the system has no watches left.
    int Add(const QByteArray &path, quint32 mask);
    void Remove(int watch);

signals:
    // All the kernel had to tell when it was read, in its order.
    void Arrived(const std::vector<InotifyEvents::Event> &events);

private:
    void Read();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
