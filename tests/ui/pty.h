#pragma once
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A pseudo-terminal as the display device: the program opens the slave end as its serial
// port, the test reads everything it sends from the master end as it arrives.
class Pty : public QObject
{
    Q_OBJECT
public:
    Pty()
    {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(name);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Pty::Drain);
    }
    ~Pty() override
    {
        CloseMaster();
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool ok() const { return !m_slavePath.isEmpty(); }
    QString slavePath() const { return m_slavePath; }
    const QByteArray &received() const { return m_received; }

    // Fills the pseudo-terminal's buffer from this side, so that nothing the program writes
    // gets through until reading resumes, whatever size the system gives the buffer.
    qint64 FillBuffer()
    {
        const int flags = fcntl(m_slave, F_GETFL);
        fcntl(m_slave, F_SETFL, flags | O_NONBLOCK);
        const QByteArray filler(1024, 'x');
        qint64 total = 0;
        for (ssize_t n; (n = ::write(m_slave, filler.constData(), filler.size())) > 0;)
            total += n;
        fcntl(m_slave, F_SETFL, flags);
        return total;
    }

    // A device that stops reading: the pseudo-terminal's buffer fills and writes wait.
    void setReading(bool reading)
    {
        if (!m_notifier)
            return;
        m_notifier->setEnabled(reading);
        if (reading)
            Drain();
    }

    // The device goes away: writes to the slave end fail from now on.
    void CloseMaster()
    {
        if (m_master < 0)
            return;
        delete m_notifier;
        m_notifier = nullptr;
        ::close(m_master);
        m_master = -1;
        // The slave end held open here would keep the line alive for the program.
        if (m_slave >= 0) {
            ::close(m_slave);
            m_slave = -1;
        }
    }

private:
    void Drain()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return;
            m_received.append(buffer, n);
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QSocketNotifier *m_notifier = nullptr;
    QByteArray m_received;
};
