#include "seriallink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "portreadback.h"
#include "urlport.h"

#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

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
    return QStringLiteral("/dev/ttyS0");
}

QString SerialLink::StartDevice(const QString &remembered)
{
    if (!remembered.isEmpty())
        return remembered;
    // A display on a USB adapter is the usual case; with exactly one adapter there is no
    // doubt which it is.
    QString usb;
    int adapters = 0;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        if (info.hasVendorIdentifier()) {
            usb = info.systemLocation();
            ++adapters;
        }
    }
    return adapters == 1 ? usb : DefaultDevice();
}

SerialLink::SerialLink(QString device, QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::OnErrorOccurred);
    connect(&m_port, &QSerialPort::bytesWritten, this, &SerialLink::BytesWritten);
    SetDevice(device);
}

SerialLink::~SerialLink()
{
    // The port is a member: it would close after this object's other members are gone,
    // and report to a slot of a half-destroyed object.
    disconnect(&m_port, nullptr, this, nullptr);
    if (m_port.isOpen())
        m_port.close();
    if (m_net)
        disconnect(m_net.get(), nullptr, this, nullptr);
}

void SerialLink::SetDevice(const QString &device)
{
    m_lossPending = false;
    CloseQuietly();
    m_device = device;
    // The one place a name is told apart: a URL reaches a port on another machine.
    m_net.reset();
    if (IsPortUrl(device)) {
        if (const std::optional<PortUrl> url = ParsePortUrl(device).url)
            m_net = UrlPort::Make(*url, device);
        if (m_net) {
            connect(m_net.get(), &UrlPort::Gone, this, &SerialLink::NoticeLoss);
            connect(m_net.get(), &UrlPort::OpenEnded, this, [this](bool opened) {
                m_problem = opened ? LinkProblem {} : m_net->Problem();
                emit OpenEnded(opened);
            });
            connect(&m_net->Line(), &QIODevice::bytesWritten, this, &SerialLink::BytesWritten);
        }
    }
}

bool SerialLink::IsOpen() const
{
    return (m_net ? m_net->IsOpen() : m_port.isOpen()) && !m_lossPending;
}

bool SerialLink::CarriesSettings() const
{
    return !m_net || m_net->CarriesSettings();
}

QIODevice &SerialLink::Line()
{
    return m_net ? m_net->Line() : static_cast<QIODevice &>(m_port);
}

const QIODevice &SerialLink::Line() const
{
    return m_net ? m_net->Line() : static_cast<const QIODevice &>(m_port);
}

int SerialLink::LineHandle() const
{
    return m_net ? m_net->Descriptor() : int(m_port.handle());
}

qint32 SerialLink::LineBaudRate() const
{
    // socket:// tells nothing of the far line: the stored speed bounds the drain.
    if (m_net)
        return m_net->Settings().value_or(PortSettings {}).baudRate;
    return m_port.baudRate();
}

bool SerialLink::OpenUrl(const PortSettings &settings)
{
    if (!m_net) {
        m_problem = Problem(LinkProblem::Kind::BadUrl);
        m_problem.url = ParsePortUrl(m_device).problem;
        m_problem.whileOpening = true;
        return false;
    }
    QuietScope quiet(m_quiet);
    if (!m_net->Open(settings)) {
        m_problem = m_net->Problem();
        return false;
    }
    m_problem = {};
    return true;
}

bool SerialLink::ApplyToUrl(const PortSettings &settings)
{
    // "ok" on a closed port opens it with the settings; socket:// then says that they stay
    // the server's.
    if (!IsOpen()) {
        if (!OpenUrl(settings))
            return false;
        if (m_net->CarriesSettings())
            return true;
    }
    if (!m_net->CarriesSettings()) {
        m_problem = Problem(LinkProblem::Kind::NoLineSettings);
        return false;
    }
    QuietScope quiet(m_quiet);
    if (m_net->Apply(settings)) {
        m_problem = {};
        return true;
    }
    m_problem = m_net->Problem();
    if (m_problem.kind == LinkProblem::Kind::Gone)
        CloseQuietly();
    return false;
}

bool SerialLink::OpenPort(const QString &settings)
{
    const ParsedPortSettings parsed = ParsePortSettings(settings);
    if (!parsed.settings) {
        m_problem = Problem(LinkProblem::Kind::BadSettings);
        m_problem.settings = parsed.problem;
        m_problem.whileOpening = true;
        return false;
    }
    if (m_lossPending)
        FinishLoss();
    if (IsPortUrl(m_device)) {
        if (!IsOpen())
            return OpenUrl(*parsed.settings);
        return !CarriesSettings() || ApplyToUrl(*parsed.settings);
    }
    if (m_port.isOpen())
        return ApplySettings(settings);
    return OpenWith(*parsed.settings);
}

void SerialLink::BeginOpen(const QString &settings)
{
    const ParsedPortSettings parsed = ParsePortSettings(settings);
    if (m_net && !IsOpen() && !m_net->IsOpening() && parsed.settings) {
        if (m_lossPending)
            FinishLoss();
        m_net->BeginOpen(*parsed.settings);
        return;
    }
    // A port of this machine opens at once: told from the event loop all the same.
    const bool opened = OpenPort(settings);
    QMetaObject::invokeMethod(
        this, [this, opened] { emit OpenEnded(opened); }, Qt::QueuedConnection);
}

bool SerialLink::IsOpening() const
{
    return m_net && m_net->IsOpening();
}

bool SerialLink::PortWrite(const QByteArray &bytes)
{
    if (m_lossPending) {
        // Reported here, so Lost() stays silent.
        FinishLoss();
        return false;
    }
    if (!IsOpen()) {
        m_problem = Problem(LinkProblem::Kind::NotOpen);
        return false;
    }
    m_problem = {};
    if (bytes.isEmpty())
        return true;
    if (m_net) {
        if (m_net->Write(bytes))
            return true;
        m_problem = m_net->Problem();
        return false;
    }
    // QSerialPort only queues here; the bytes go out from the event loop, and a failure
    // there arrives through errorOccurred.
    if (m_port.write(bytes) != bytes.size()) {
        m_problem = Problem(LinkProblem::Kind::WriteRefused, m_port.errorString());
        return false;
    }
    return true;
}

qint64 SerialLink::QueuedBytes() const
{
    if (!IsOpen())
        return 0;
    qint64 queued = Line().bytesToWrite();
    // A real port's driver says how much it still holds; a pseudo-terminal always says 0. For
    // a connection, the same call tells what the far end has not acknowledged yet.
    int inDriver = 0;
    if (::ioctl(LineHandle(), TIOCOUTQ, &inDriver) == 0 && inDriver > 0)
        queued += inDriver;
    return queued;
}

qint64 SerialLink::HeldBytes() const
{
    return IsOpen() ? Line().bytesToWrite() : 0;
}

int SerialLink::DrainLimitMs(qint64 bytes, qint32 baudRate)
{
    // Ten bits a byte (start, eight data, stop), and four times that for a far end that
    // reads slower than the line runs.
    constexpr qint64 kMargin = 4;
    const qint64 needMs = baudRate > 0 ? bytes * 10 * 1000 * kMargin / baudRate : kDrainCapMs;
    return int(std::clamp<qint64>(needMs, kDrainFloorMs, kDrainCapMs));
}

bool SerialLink::Drain()
{
    constexpr int kPieceMs = 100;
    QIODevice &line = Line();
    QDeadlineTimer deadline(DrainLimitMs(line.bytesToWrite(), LineBaudRate()));
    QElapsedTimer still;
    still.start();
    while (IsOpen() && line.bytesToWrite() > 0 && !deadline.hasExpired()) {
        const qint64 before = line.bytesToWrite();
        const int piece = int(std::min<qint64>(kPieceMs, deadline.remainingTime()));
        QElapsedTimer waited;
        waited.start();
        const bool moved = line.waitForBytesWritten(piece) || line.bytesToWrite() < before;
        if (moved) {
            still.restart();
        } else if (still.elapsed() > kDrainStallMs) {
            break;
        } else if (waited.elapsed() < piece) {
            // Refused at once (the line is busy, not gone): no busy loop while waiting.
            QThread::msleep(10);
        }
    }
    return !IsOpen() || line.bytesToWrite() == 0;
}

bool SerialLink::ApplySettings(const QString &settings)
{
    const ParsedPortSettings parsed = ParsePortSettings(settings);
    if (!parsed.settings) {
        m_problem = Problem(LinkProblem::Kind::BadSettings);
        m_problem.settings = parsed.problem;
        m_problem.whileOpening = !IsOpen();
        return false;
    }
    if (m_lossPending)
        FinishLoss();
    if (IsPortUrl(m_device))
        return ApplyToUrl(*parsed.settings);
    // "ok" on a closed port opens it, so a device plugged in late can be used at once.
    if (!m_port.isOpen())
        return OpenWith(*parsed.settings);
    return Settle(ApplyToOpenPort(*parsed.settings), false);
}

std::optional<PortSettings> SerialLink::ShowSettings() const
{
    if (!IsOpen())
        return std::nullopt;
    if (m_net)
        return m_net->Settings();
    return ReadBackSettings(int(m_port.handle()));
}

void SerialLink::CheckDevice()
{
    // A tty that was hung up or unplugged refuses even a read of its settings: the
    // twice-a-second check finds a lost device also while nothing is being sent. A connection
    // tells of its end itself, from the event loop.
    if (m_net)
        return;
    if (IsOpen() && !ReadBackSettings(int(m_port.handle())))
        NoticeLoss(SystemErrorText(errno));
}

bool SerialLink::OpenWith(const PortSettings &settings)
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
            m_problem = OpenProblem();
            return false;
        }
        // Qt locks the port by the name it was opened by, and its TIOCEXCL does not hold
        // for root: a lock on the device itself keeps out a second sender that reached it
        // by another name (a link, /dev/serial/by-id/...), whoever runs it.
        if (::flock(int(m_port.handle()), LOCK_EX | LOCK_NB) == -1) {
            m_problem = Problem(LinkProblem::Kind::Busy, SystemErrorText(errno));
            m_problem.whileOpening = true;
            m_port.close();
            return false;
        }
        // DTR up, RTS down, as the device expects. A pseudo-terminal has no modem lines
        // and refuses both; that is not a fault.
        m_port.setDataTerminalReady(true);
        m_port.setRequestToSend(false);
    }
    return Settle(ApplyToOpenPort(settings), true);
}

// Turns the outcome of applying settings into the answer of OpenPort or ApplySettings.
bool SerialLink::Settle(Outcome outcome, bool opening)
{
    switch (outcome) {
    case Outcome::Done:
        m_problem = {};
        return true;
    case Outcome::Refused:
        if (opening)
            CloseQuietly();
        else if (const auto kept = ShowSettings())
            m_problem.kept = FormatPortSettings(*kept);
        m_problem.whileOpening = opening;
        return false;
    case Outcome::Gone:
        CloseQuietly();
        m_problem.whileOpening = opening;
        return false;
    }
    return false;
}

SerialLink::Outcome SerialLink::ApplyToOpenPort(const PortSettings &wanted)
{
    QuietScope quiet(m_quiet);
    // QSerialPort keeps what it last set successfully: what the port was set to before.
    const PortSettings before { m_port.baudRate(), m_port.parity(), m_port.dataBits(),
                                m_port.stopBits() };
    const auto restore = [&] {
        for (const PortField field : kApplyOrder)
            SetField(before, field);
    };

    for (const PortField field : kApplyOrder) {
        if (SetField(wanted, field))
            continue;
        if (DeviceGone(m_port.error())) {
            m_problem = Problem(LinkProblem::Kind::Gone, m_port.errorString());
            return Outcome::Gone;
        }
        m_problem = Problem(LinkProblem::Kind::Refused, m_port.errorString());
        m_problem.field = field;
        m_problem.wanted = FieldText(wanted, field);
        restore();
        return Outcome::Refused;
    }

    // tcsetattr succeeds when the driver took any part of a change, and a driver drops what
    // it cannot do: a pseudo-terminal always keeps 8 data bits and no parity. Only the
    // read-back tells. The speed is not compared: a driver may round it, and one that sets
    // it through a divisor reports 38400 while it runs the rate asked for.
    const std::optional<PortSettings> actual = ReadBackSettings(int(m_port.handle()));
    if (!actual) {
        m_problem = Problem(LinkProblem::Kind::Gone, SystemErrorText(errno));
        return Outcome::Gone;
    }
    for (const PortField field : { PortField::DataBits, PortField::Parity, PortField::StopBits }) {
        if (FieldText(*actual, field) == FieldText(wanted, field))
            continue;
        m_problem = Problem(LinkProblem::Kind::NotTaken);
        m_problem.field = field;
        m_problem.wanted = FieldText(wanted, field);
        m_problem.actual = FieldText(*actual, field);
        restore();
        return Outcome::Refused;
    }
    return Outcome::Done;
}

bool SerialLink::SetField(const PortSettings &settings, PortField field)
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

void SerialLink::OnErrorOccurred(QSerialPort::SerialPortError error)
{
    // Taken before anything else can change it: Qt reports from inside its failed call.
    const int systemError = errno;
    if (m_quiet > 0 || m_lossPending || !m_port.isOpen())
        return;
    // A line whose buffer is full refuses a write for now; Qt keeps the bytes and tries
    // again when the line takes more. That is a slow line, not a lost one.
    if (error == QSerialPort::WriteError
        && (systemError == EAGAIN || systemError == EINTR
            || m_port.errorString() == SystemErrorText(EAGAIN)))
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
        NoticeLoss(m_port.errorString());
    }
}

void SerialLink::NoticeLoss(const QString &reason)
{
    if (m_lossPending)
        return;
    // An unplugged adapter fails every further write attempt; only the first counts.
    m_lossPending = true;
    m_lossProblem = Problem(LinkProblem::Kind::Gone, reason);
    // Closed on the next turn of the event loop rather than here: the error is reported
    // from inside QSerialPort's own write notifier, which closing would delete.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_lossPending)
                return;
            FinishLoss();
            emit Lost();
        },
        Qt::QueuedConnection);
}

void SerialLink::FinishLoss()
{
    CloseQuietly();
    m_lossPending = false;
    m_problem = m_lossProblem;
}

void SerialLink::CloseQuietly()
{
    QuietScope quiet(m_quiet);
    if (m_port.isOpen())
        m_port.close();
    if (m_net)
        m_net->Close();
}

LinkProblem SerialLink::Problem(LinkProblem::Kind kind, const QString &osError) const
{
    LinkProblem problem;
    problem.kind = kind;
    problem.device = m_device;
    problem.osError = osError;
    return problem;
}

int SerialLink::AccessError(const QString &device)
{
    if (IsPortUrl(device))
        return 0;
    return ::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0 ? 0 : errno;
}

LinkProblem SerialLink::OpenProblem() const
{
    LinkProblem problem = Problem(LinkProblem::Kind::CannotOpen, m_port.errorString());
    problem.whileOpening = true;
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        problem.kind = LinkProblem::Kind::NotFound;
        break;
    case QSerialPort::PermissionError:
        problem.kind = LinkProblem::Kind::Busy;
        // QSerialPort says PermissionError also when another program holds the port.
        if (AccessError(m_device) == EACCES)
            problem.kind = LinkProblem::Kind::NoPermission;
        break;
    case QSerialPort::UnsupportedOperationError:
        problem.kind = LinkProblem::Kind::NotSerialPort;
        break;
    default:
        break;
    }
    return problem;
}

#include "moc_seriallink.cpp"
