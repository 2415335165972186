#pragma once
#include "linkproblem.h"
#include "portsettings.h"

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <memory>
#include <optional>

class UrlPort;
class QIODevice;

// The serial line to the display device: opened for writing only, never read. A device path
// names a port of this machine; a URL (socket://HOST:PORT, rfc2217://HOST:PORT) one on another
// machine, which behaves alike. Reports problems as data (LastProblem()); shows nothing itself.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    // The system's first serial port ("/dev/ttyS0" on Linux).
    static QString DefaultDevice();
    // 0 when this user may read and write device (always for a URL), else why not as an errno value
    // (EACCES: the user is not in the device's group).
    static int AccessError(const QString &device);
    // The device to open at start-up when none was named: the remembered one; else the one
    // USB serial adapter, if exactly one is present; else DefaultDevice().
    static QString StartDevice(const QString &remembered);

    explicit SerialLink(QString device, QObject *parent = nullptr);
    ~SerialLink() override;

    QString Device() const { return m_device; }
    // Names another device; the port is closed first. OpenPort() opens it.
    void SetDevice(const QString &device);
    bool IsOpen() const;

    // Opens the device with the given settings, no handshaking, DTR raised where the device
    // takes it. false: see LastProblem().
    bool OpenPort(const QString &settings = DefaultSettingsText());
    // OpenPort() for a closed port without blocking: a URL's connection and its server's
    // answers are awaited through the event loop, bounded as OpenPort() waits. OpenEnded()
    // tells how it went, always from the event loop; LastProblem() as after OpenPort().
    // SetDevice() drops an opening in progress unsaid.
    void BeginOpen(const QString &settings = DefaultSettingsText());
    bool IsOpening() const;

    // The line channel: the bytes go out unchanged. false (port closed, device gone):
    // see LastProblem(); a failure reported here is not reported again through Lost().
    bool PortWrite(const QByteArray &bytes);

    // Bytes written that have not left the machine yet: those in the program's own queue,
    // and where the driver tells, those still in its buffer.
    qint64 QueuedBytes() const;

    // Bytes written that are still in the program's own queue: not yet handed to the system,
    // so lost if the program ends now.
    qint64 HeldBytes() const;

    // Hands what the program has queued to the operating system. Waits as long as the queued
    // bytes need at the configured speed (with a margin, kDrainFloorMs to kDrainCapMs), and
    // gives up early only when the line has taken nothing for kDrainStallMs. true when
    // nothing is left in the program's queue.
    bool Drain();

    // A tty takes bytes in steps: once its buffer is full it takes nothing until the far end
    // has read a good part of it (2 KiB at a time on Linux), which at 1,000 bytes a second is
    // a pause of 2 s on a line that works.
    static constexpr int kDrainStallMs = 3000;
    static constexpr int kDrainFloorMs = 4000;
    static constexpr int kDrainCapMs = 5000;
    // How long Drain() may take for this many bytes at this speed.
    static int DrainLimitMs(qint64 bytes, qint32 baudRate);

    // Applies "115200,n,8,1" to the open port, or opens the port with it when it is closed.
    // A refused string leaves the port exactly as it was; false: see LastProblem(), which
    // names the wrong field. Nothing is written to the line.
    bool ApplySettings(const QString &settings);

    // Reads the settings back from the device (the device's own name for it), or for
    // rfc2217:// as the server last said it set them; nothing if closed or for socket://.
    std::optional<PortSettings> ShowSettings() const;
    // false for socket://, whose line is set on the server and cannot be read from here.
    bool CarriesSettings() const;

    // Asks the driver whether the device is still there; a device that went away while
    // nothing was being sent is noticed here and reported through Lost().
    void CheckDevice();

    LinkProblem LastProblem() const { return m_problem; }

signals:
    // The device went away while the port was open (write error, hang-up, unplugged adapter).
    // The port is closed by then; emitted once per loss. LastProblem() says what happened.
    void Lost();
    // The port handed bytes of its queue to the system: room for more.
    void BytesWritten();
    // BeginOpen() is over: opened or not.
    void OpenEnded(bool opened);

private:
    enum class Outcome { Done, Refused, Gone };

    bool OpenWith(const PortSettings &settings);
    Outcome ApplyToOpenPort(const PortSettings &wanted);
    bool Settle(Outcome outcome, bool opening);
    bool SetField(const PortSettings &settings, PortField field);
    void OnErrorOccurred(QSerialPort::SerialPortError error);
    void NoticeLoss(const QString &reason);
    void FinishLoss();
    void CloseQuietly();
    LinkProblem Problem(LinkProblem::Kind kind, const QString &osError = QString()) const;
    LinkProblem OpenProblem() const;
    bool OpenUrl(const PortSettings &settings);
    bool ApplyToUrl(const PortSettings &settings);
    // The open line's queue: the local port's or the connection's.
    QIODevice &Line();
    const QIODevice &Line() const;
    int LineHandle() const;
    qint32 LineBaudRate() const;

    QString m_device;
    QSerialPort m_port;
    std::unique_ptr<UrlPort> m_net; // set while a valid URL is named
    LinkProblem m_problem;
    // Above 0 while this class drives the port itself: the call that asked reports a failure.
    int m_quiet = 0;
    // The device has gone; the port closes and Lost() goes out on the next turn of the
    // event loop, unless a call reports the loss before that.
    bool m_lossPending = false;
    LinkProblem m_lossProblem;
};
