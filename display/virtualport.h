#pragma once
#include "linethrottle.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

// The device's end of a pseudo-terminal pair: a sender opens the slave by its path as it
// would a serial port, and what it writes arrives here unchanged.
class VirtualPort : public QObject
{
    Q_OBJECT
public:
    enum class Problem {
        None,
        OpenPty, // no pseudo-terminal pair could be had
        LinkExists, // something other than an old link to a pseudo-terminal is in the way
        LinkInUse, // a link to a pseudo-terminal that is still open: see ExistingTarget()
        Link, // the symbolic link could not be made
    };

    explicit VirtualPort(QObject *parent = nullptr);
    ~VirtualPort() override;

    // Opens the pair in raw mode and starts reading; false: see problem() and osError().
    bool Open();
    // A symbolic link to the slave, removed again when the port goes. An old link to a
    // pseudo-terminal that is gone is replaced (a display that was killed leaves one behind);
    // one to a pseudo-terminal still open (another display's) is not.
    bool MakeLink(const QString &path);
    // Removes the link if it is still the one made here, leading here.
    void RemoveLink();
    // Reads no faster than a line at this baud rate; 0 reads what comes at once.
    void SetBaud(int baud);

    QString DevicePath() const { return m_devicePath; }
    QString LinkPath() const { return m_linkPath; }
    // Where the link found at the path led, for Problem::LinkInUse.
    QString ExistingTarget() const { return m_existingTarget; }
    Problem LastProblem() const { return m_problem; }
    int OsError() const { return m_osError; }

signals:
    void Received(const QByteArray &bytes);

private:
    void ReadAvailable();
    bool Fail(Problem problem, int error);

    int m_master = -1;
    // The display's own descriptor of the slave: while it is open, a sender that closes the
    // port and opens it again finds the same pair, and the master never sees a hang-up.
    int m_slave = -1;
    QString m_devicePath;
    QString m_linkPath;
    // The link made, to tell it from one someone has put in its place since.
    quint64 m_linkDevice = 0;
    quint64 m_linkInode = 0;
    QString m_existingTarget;
    Problem m_problem = Problem::None;
    int m_osError = 0;
    LineThrottle m_throttle;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_resume;
    QByteArray m_buffer;
};
