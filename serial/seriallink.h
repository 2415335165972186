#pragma once
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include "portsettings.h"

// The serial line to the display device: opened for writing only, never read.
// Reports problems as text for the user (naming the device and what to do); shows nothing itself.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kStoredSettings = "115200,n,8,1";

    // The system's first serial port ("/dev/ttyS0" on Linux).
    static QString DefaultDevice();

    explicit SerialLink(QString device, QObject *parent = nullptr);
    ~SerialLink() override;

    QString device() const { return m_device; }
    bool isOpen() const;

    // Opens the device with the given settings, no handshaking, DTR raised where the device
    // takes it. false: see lastError().
    bool OpenPort(const QString &settings = QString::fromLatin1(kStoredSettings));

    // The line channel: the bytes go out unchanged. false (port closed, device gone):
    // see lastError(); a failure reported here is not reported again through lost().
    bool PortWrite(const QByteArray &bytes);

    // Bytes written that still wait in the program's own output queue.
    qint64 QueuedBytes() const;

    // Applies "115200,n,8,1" to the open port, or opens the port with it when it is closed.
    // A refused string leaves the port exactly as it was; false: see lastError(), which names
    // the wrong field. Nothing is written to the line.
    bool ApplySettings(const QString &settings);

    // The port's own settings read back from the device, as "9600,n,8,1"; "closed" when closed.
    QString ShowSettings() const;

    QString lastError() const { return m_lastError; }

signals:
    // The device went away while the port was open (write error, hang-up, unplugged adapter).
    // The port is closed by then; emitted once per loss.
    void lost(const QString &message);

private:
    enum class Outcome { Done, Refused, Gone };

    bool openWith(const PortSettings &settings);
    Outcome applyToOpenPort(const PortSettings &wanted, QString *problem);
    bool setField(const PortSettings &settings, PortField field);
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void noticeLoss(const QString &reason);
    void finishLoss();
    void closeQuietly();
    QString goneMessage(const QString &reason) const;
    QString openProblem() const;

    QString m_device;
    QSerialPort m_port;
    QString m_lastError;
    // Above 0 while this class drives the port itself: the call that asked reports a failure.
    int m_quiet = 0;
    // The device has gone; the port closes and lost() goes out on the next turn of the
    // event loop, unless a call reports the loss before that.
    bool m_lossPending = false;
    QString m_lossMessage;
};
