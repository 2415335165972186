#pragma once
#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>

#include <termios.h>

class QSocketNotifier;

// A pseudo-terminal pair standing in for the serial line: the link opens the slave by its
// path, the test holds the master as the device's end and reads what arrives there.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool IsValid() const { return m_master >= 0; }
    QString SlavePath() const { return m_slavePath; }

    // Collects everything that arrives at the master into Received(), from the event loop.
    void StartReading();
    const QByteArray &Received() const { return m_received; }

    // A device that stops reading, and starts again: while it does not read, the
    // pseudo-terminal's buffer fills and the link's writes wait.
    void SetReading(bool reading);

    // A far end that reads slowly, a few bytes at a time, in a thread of its own so that it
    // goes on while the program under test blocks. Reading from the event loop stops.
    void StartSlowReader(int bytesPerSecond);
    // Stops the slow reader; what it read is appended to Received().
    void StopSlowReader();

    // Fills the pseudo-terminal's buffer from the slave side, so that nothing the link writes
    // gets through until reading resumes, whatever size the system gives the buffer. Returns
    // the number of filler bytes, which arrive in Received() ahead of the link's.
    qint64 FillBuffer();

    // The line as the far end sees it: the slave's termios, read through the test's own
    // descriptor of the slave.
    termios FarEndTermios() const;

    // The device goes away: the slave is hung up.
    void CloseMaster();

private:
    void ReadAvailable();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::thread m_slowReader;
    std::atomic<bool> m_slowReading = false;
    QByteArray m_slowReceived;
};
