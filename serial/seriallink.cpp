#include "seriallink.h"

#include <QFile>
#include <QMetaObject>

#include <array>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include "portreadback.h"

#include <unistd.h>
#endif

namespace {

class QuietScope
{
public:
    explicit QuietScope(int &depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~QuietScope() { --m_depth; }
    QuietScope(const QuietScope &) = delete;
    QuietScope &operator=(const QuietScope &) = delete;

private:
    int &m_depth;
};

// The order the fields are set in; a refusal undoes the ones before it.
constexpr std::array<PortField, 4> kApplyOrder
    = { PortField::BaudRate, PortField::DataBits, PortField::Parity, PortField::StopBits };

bool DeviceGone(QSerialPort::SerialPortError error)
{
    // EIO (a hung-up or unplugged tty) and EBADF come as ResourceError, ENODEV and ENOENT
    // as DeviceNotFoundError.
    return error == QSerialPort::ResourceError || error == QSerialPort::DeviceNotFoundError;
}

QString SystemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString SerialLink::DefaultDevice()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyS0");
#endif
}

SerialLink::SerialLink(QString device, QObject *parent)
    : QObject(parent)
    , m_device(std::move(device))
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onErrorOccurred);
}

SerialLink::~SerialLink()
{
    // The port is a member: it would close after this object's other members are gone,
    // and report to a slot of a half-destroyed object.
    disconnect(&m_port, nullptr, this, nullptr);
    if (m_port.isOpen())
        m_port.close();
}

bool SerialLink::isOpen() const
{
    return m_port.isOpen() && !m_lossPending;
}

bool SerialLink::OpenPort(const QString &settings)
{
    const ParsedPortSettings parsed = ParsePortSettings(settings);
    if (!parsed.settings) {
        m_lastError
            = QStringLiteral("The serial port %1 was not opened: %2").arg(m_device, parsed.problem);
        return false;
    }
    if (m_lossPending)
        finishLoss();
    if (m_port.isOpen())
        return ApplySettings(settings);
    return openWith(*parsed.settings);
}

bool SerialLink::PortWrite(const QByteArray &bytes)
{
    if (m_lossPending) {
        // Reported here, so lost() stays silent.
        finishLoss();
        return false;
    }
    if (!m_port.isOpen()) {
        m_lastError = QStringLiteral("The serial port %1 is not open. Connect the device and "
                                     "press \"ok\" to open it.")
                          .arg(m_device);
        return false;
    }
    m_lastError.clear();
    if (bytes.isEmpty())
        return true;
    // QSerialPort only queues here; the bytes go out from the event loop, and a failure
    // there arrives through errorOccurred.
    if (m_port.write(bytes) != bytes.size()) {
        m_lastError = QStringLiteral("The serial port %1 did not take the data: %2.")
                          .arg(m_device, m_port.errorString());
        return false;
    }
    return true;
}

qint64 SerialLink::QueuedBytes() const
{
    return isOpen() ? m_port.bytesToWrite() : 0;
}

bool SerialLink::ApplySettings(const QString &settings)
{
    const ParsedPortSettings parsed = ParsePortSettings(settings);
    if (!parsed.settings) {
        m_lastError = QStringLiteral("Settings not applied to the serial port %1: %2")
                          .arg(m_device, parsed.problem);
        return false;
    }
    if (m_lossPending)
        finishLoss();
    // "ok" on a closed port opens it, so a device plugged in late can be used at once.
    if (!m_port.isOpen())
        return openWith(*parsed.settings);

    QString problem;
    switch (applyToOpenPort(*parsed.settings, &problem)) {
    case Outcome::Done:
        m_lastError.clear();
        return true;
    case Outcome::Refused:
        m_lastError = QStringLiteral("Settings not applied to the serial port %1: %2 The port "
                                     "keeps \"%3\".")
                          .arg(m_device, problem, ShowSettings());
        return false;
    case Outcome::Gone:
        m_lastError = goneMessage(problem);
        return false;
    }
    return false;
}

QString SerialLink::ShowSettings() const
{
    if (!isOpen())
        return QStringLiteral("closed");
#ifdef Q_OS_UNIX
    const std::optional<PortSettings> settings = ReadBackSettings(int(m_port.handle()));
    if (!settings) {
        // A tty that was hung up or unplugged refuses even this: the twice-a-second
        // read-back finds a lost device also while nothing is being sent.
        const QString reason = SystemErrorText(errno);
        const_cast<SerialLink *>(this)->noticeLoss(reason);
        return QStringLiteral("closed");
    }
    return FormatPortSettings(*settings);
#else
    return FormatPortSettings(
        { m_port.baudRate(), m_port.parity(), m_port.dataBits(), m_port.stopBits() });
#endif
}

bool SerialLink::openWith(const PortSettings &settings)
{
    {
        QuietScope quiet(m_quiet);
        // Opened with the stored settings, which every serial device takes; the wanted
        // ones follow field by field, so a refusal can name its field.
        const PortSettings stored;
        m_port.setPortName(m_device);
        m_port.setBaudRate(stored.baudRate);
        m_port.setDataBits(stored.dataBits);
        m_port.setParity(stored.parity);
        m_port.setStopBits(stored.stopBits);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        // The program never reads from the device.
        if (!m_port.open(QIODevice::WriteOnly)) {
            m_lastError = openProblem();
            return false;
        }
        // DTR up, RTS down, as the device expects. A pseudo-terminal has no modem lines
        // and refuses both; that is not a fault.
        m_port.setDataTerminalReady(true);
        m_port.setRequestToSend(false);
    }

    QString problem;
    switch (applyToOpenPort(settings, &problem)) {
    case Outcome::Done:
        m_lastError.clear();
        return true;
    case Outcome::Refused:
        closeQuietly();
        m_lastError
            = QStringLiteral("The serial port %1 was not opened: %2").arg(m_device, problem);
        return false;
    case Outcome::Gone:
        closeQuietly();
        m_lastError = goneMessage(problem);
        return false;
    }
    return false;
}

SerialLink::Outcome SerialLink::applyToOpenPort(const PortSettings &wanted, QString *problem)
{
    QuietScope quiet(m_quiet);
    // QSerialPort keeps what it last set successfully: what the port was set to before.
    const PortSettings before { m_port.baudRate(), m_port.parity(), m_port.dataBits(),
                                m_port.stopBits() };
    const auto restore = [&] {
        for (const PortField field : kApplyOrder)
            setField(before, field);
    };

    for (const PortField field : kApplyOrder) {
        if (setField(wanted, field))
            continue;
        if (DeviceGone(m_port.error())) {
            *problem = m_port.errorString();
            return Outcome::Gone;
        }
        *problem = QStringLiteral("the device refused the %1 \"%2\" (%3).")
                       .arg(FieldName(field), FieldText(wanted, field), m_port.errorString());
        restore();
        return Outcome::Refused;
    }

#ifdef Q_OS_UNIX
    // tcsetattr succeeds when the driver took any part of a change, and a driver drops what
    // it cannot do: a pseudo-terminal always keeps 8 data bits and no parity. Only the
    // read-back tells. The speed is not compared: a driver may round it, and one that sets
    // it through a divisor reports 38400 while it runs the rate asked for.
    const std::optional<PortSettings> actual = ReadBackSettings(int(m_port.handle()));
    if (!actual) {
        *problem = SystemErrorText(errno);
        return Outcome::Gone;
    }
    for (const PortField field : { PortField::DataBits, PortField::Parity, PortField::StopBits }) {
        if (FieldText(*actual, field) == FieldText(wanted, field))
            continue;
        *problem = QStringLiteral("the device does not take the %1 \"%2\"; it stays at \"%3\".")
                       .arg(FieldName(field), FieldText(wanted, field), FieldText(*actual, field));
        restore();
        return Outcome::Refused;
    }
#endif
    return Outcome::Done;
}

bool SerialLink::setField(const PortSettings &settings, PortField field)
{
    switch (field) {
    case PortField::BaudRate:
        return m_port.setBaudRate(settings.baudRate);
    case PortField::Parity:
        return m_port.setParity(settings.parity);
    case PortField::DataBits:
        return m_port.setDataBits(settings.dataBits);
    case PortField::StopBits:
        return m_port.setStopBits(settings.stopBits);
    }
    return false;
}

void SerialLink::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (m_quiet > 0 || m_lossPending || !m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::NoError:
    case QSerialPort::TimeoutError:
    case QSerialPort::NotOpenError:
    case QSerialPort::OpenError:
    case QSerialPort::UnsupportedOperationError:
        return;
    default:
        // What arrives from the event loop is a failed write: write error, hang-up, unplug.
        noticeLoss(m_port.errorString());
    }
}

void SerialLink::noticeLoss(const QString &reason)
{
    if (m_lossPending)
        return;
    // An unplugged adapter fails every further write attempt; only the first counts.
    m_lossPending = true;
    m_lossMessage = goneMessage(reason);
    // Closed on the next turn of the event loop rather than here: the error is reported
    // from inside QSerialPort's own write notifier, which closing would delete.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_lossPending)
                return;
            finishLoss();
            emit lost(m_lastError);
        },
        Qt::QueuedConnection);
}

void SerialLink::finishLoss()
{
    closeQuietly();
    m_lossPending = false;
    m_lastError = m_lossMessage;
}

void SerialLink::closeQuietly()
{
    QuietScope quiet(m_quiet);
    if (m_port.isOpen())
        m_port.close();
}

QString SerialLink::goneMessage(const QString &reason) const
{
    return QStringLiteral("The serial port %1 stopped working (%2): the device was unplugged "
                          "or hung up. Connect it again and press \"ok\" to reopen the port.")
        .arg(m_device, reason);
}

QString SerialLink::openProblem() const
{
    const QString again = QStringLiteral("then press \"ok\" to open the port.");
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("The serial port %1 does not exist. Connect the device, %2 (Another "
                              "device can be named with --port when the program starts.)")
            .arg(m_device, again);
    case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
        // QSerialPort says PermissionError also when another program holds the port.
        if (::access(QFile::encodeName(m_device).constData(), W_OK) == -1 && errno == EACCES) {
            return QStringLiteral("You may not use the serial port %1: your user must be in the "
                                  "\"dialout\" group (sudo usermod -aG dialout $USER, then log "
                                  "out and in again). After that, %2")
                .arg(m_device, again);
        }
#endif
        return QStringLiteral("The serial port %1 is in use by another program. Close that "
                              "program, %2")
            .arg(m_device, again);
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("%1 is not a serial port (%2). Name the serial port of the device "
                              "with --port when the program starts.")
            .arg(m_device, m_port.errorString());
    default:
        return QStringLiteral("The serial port %1 cannot be opened (%2). Check the device, %3")
            .arg(m_device, m_port.errorString(), again);
    }
}
