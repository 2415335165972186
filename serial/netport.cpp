#include "netport.h"

#include <QDeadlineTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

constexpr std::array<PortField, 4> kFields
    = { PortField::BaudRate, PortField::DataBits, PortField::Parity, PortField::StopBits };

quint8 CommandOf(PortField field)
{
    switch (field) {
    case PortField::BaudRate:
        return Telnet::kSetBaudRate;
    case PortField::DataBits:
        return Telnet::kSetDataSize;
    case PortField::Parity:
        return Telnet::kSetParity;
    case PortField::StopBits:
        return Telnet::kSetStopSize;
    }
    return Telnet::kSetBaudRate;
}

// A field as COM-PORT-OPTION carries it.
QByteArray ValueOf(const PortSettings &settings, PortField field)
{
    switch (field) {
    case PortField::BaudRate: {
        const auto rate = quint32(settings.baudRate);
        QByteArray value;
        for (const int shift : { 24, 16, 8, 0 })
            value += char(rate >> shift);
        return value;
    }
    case PortField::DataBits:
        return QByteArray(1, char(settings.dataBits));
    case PortField::Parity:
        switch (settings.parity) {
        case QSerialPort::OddParity:
            return QByteArray(1, char(2));
        case QSerialPort::EvenParity:
            return QByteArray(1, char(3));
        case QSerialPort::MarkParity:
            return QByteArray(1, char(4));
        case QSerialPort::SpaceParity:
            return QByteArray(1, char(5));
        default:
            return QByteArray(1, char(1));
        }
    case PortField::StopBits:
        return QByteArray(1, char(settings.stopBits == QSerialPort::TwoStop ? 2 : 1));
    }
    return {};
}

// The server's answer for a field read into settings; false when it names no value a port
// here can have (a short answer, 1.5 stop bits, 4 data bits).
bool ReadValue(const QByteArray &value, PortField field, PortSettings &settings)
{
    if (field == PortField::BaudRate) {
        if (value.size() != 4)
            return false;
        const quint32 rate = (quint32(quint8(value[0])) << 24) | (quint32(quint8(value[1])) << 16)
            | (quint32(quint8(value[2])) << 8) | quint32(quint8(value[3]));
        if (rate == 0 || rate > quint32(std::numeric_limits<qint32>::max()))
            return false;
        settings.baudRate = qint32(rate);
        return true;
    }
    if (value.size() != 1)
        return false;
    const int v = quint8(value[0]);
    switch (field) {
    case PortField::DataBits:
        if (v < 5 || v > 8)
            return false;
        settings.dataBits = QSerialPort::DataBits(v);
        return true;
    case PortField::Parity: {
        static constexpr QSerialPort::Parity kParities[]
            = { QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                QSerialPort::MarkParity, QSerialPort::SpaceParity };
        if (v < 1 || v > 5)
            return false;
        settings.parity = kParities[v - 1];
        return true;
    }
    case PortField::StopBits:
        if (v != 1 && v != 2)
            return false;
        settings.stopBits = v == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
        return true;
    case PortField::BaudRate:
        break;
    }
    return false;
}

} // namespace

NetPort::NetPort(PortUrl url, QString device, QObject *parent)
    : UrlPort(parent)
    , m_url(std::move(url))
    , m_device(std::move(device))
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &NetPort::ReadAvailable);
    // Qt leaves the connected state for every error that ends a connection; a wait that
    // timed out is reported as an error too, and ends nothing.
    connect(&m_socket, &QTcpSocket::disconnected, this, &NetPort::OnBroken);
    connect(&m_socket, &QTcpSocket::connected, this, &NetPort::OnConnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &NetPort::OnSocketError);
    m_openTimer.setSingleShot(true);
    connect(&m_openTimer, &QTimer::timeout, this, &NetPort::OnOpenTimeout);
}

NetPort::~NetPort()
{
    disconnect(&m_socket, nullptr, this, nullptr);
    m_socket.abort();
}

void NetPort::Reset()
{
    Close();
    m_reader = {};
    m_said.clear();
    m_comPortRefused = false;
}

LinkProblem NetPort::ConnectProblem() const
{
    LinkProblem problem = m_socket.error() == QAbstractSocket::SocketTimeoutError
        ? Problem(LinkProblem::Kind::NoAnswer)
        : Problem(LinkProblem::Kind::CannotOpen, m_socket.errorString());
    problem.whileOpening = true;
    return problem;
}

bool NetPort::Prepare()
{
    // Rows are small and paced: each goes out at once rather than waiting for the next.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    const int unacknowledged = kUnacknowledgedMs;
    ::setsockopt(int(m_socket.socketDescriptor()), IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged,
                 sizeof unacknowledged);
    if (!CarriesSettings())
        return false;
    // Binary both ways, or the server would read a CR alone as the start of a CR NUL pair;
    // DTR up, RTS down and no flow control, as on a port of this machine.
    Say(Telnet::kWill, Telnet::kComPort);
    Say(Telnet::kWill, Telnet::kBinary);
    Say(Telnet::kDo, Telnet::kBinary);
    for (const quint8 control :
         { Telnet::kControlNoFlow, Telnet::kControlDtrOn, Telnet::kControlRtsOff })
        m_socket.write(Telnet::ComPort(Telnet::kSetControl, QByteArray(1, char(control))));
    return true;
}

bool NetPort::Open(const PortSettings &settings)
{
    Reset();
    ++m_waiting;
    m_socket.connectToHost(m_url.host, m_url.port);
    const bool connected = m_socket.waitForConnected(kConnectMs);
    --m_waiting;
    if (!connected) {
        m_problem = ConnectProblem();
        Close();
        return false;
    }
    if (!Prepare()) {
        m_problem = {};
        return true;
    }
    if (SetLine(settings) != Outcome::Done) {
        m_problem.whileOpening = true;
        Close();
        return false;
    }
    return true;
}

void NetPort::BeginOpen(const PortSettings &settings)
{
    Reset();
    m_wanted = settings;
    m_step = Step::Connecting;
    // A loss while opening is the opening's to say, as during Open().
    ++m_waiting;
    m_openTimer.start(kConnectMs);
    m_beginning = true;
    m_socket.connectToHost(m_url.host, m_url.port);
    m_beginning = false;
}

void NetPort::OnConnected()
{
    if (m_step != Step::Connecting)
        return;
    if (!Prepare()) {
        m_problem = {};
        EndOpen(true);
        return;
    }
    AskLine(m_wanted);
    m_step = Step::Negotiating;
    m_openTimer.start(kReplyMs);
}

void NetPort::OnSocketError()
{
    if (m_step == Step::Connecting && !Connected()) {
        m_problem = ConnectProblem();
        EndOpen(false);
    } else if (m_step == Step::Negotiating && !Connected()) {
        MoveOn();
    }
}

void NetPort::OnOpenTimeout()
{
    if (m_step == Step::Connecting) {
        m_problem = Problem(LinkProblem::Kind::NoAnswer);
        m_problem.whileOpening = true;
        EndOpen(false);
    } else if (m_step == Step::Negotiating) {
        // The wait is over: what the server said so far decides.
        const Outcome outcome = LineOutcome(m_wanted);
        m_problem.whileOpening = outcome != Outcome::Done;
        EndOpen(outcome == Outcome::Done);
    }
}

// The server said something, or the connection ended, while the line was being set.
void NetPort::MoveOn()
{
    if (m_step != Step::Negotiating)
        return;
    if (Connected() && !m_comPortRefused && !LineAnswered())
        return;
    const Outcome outcome = LineOutcome(m_wanted);
    m_problem.whileOpening = outcome != Outcome::Done;
    EndOpen(outcome == Outcome::Done);
}

void NetPort::EndOpen(bool opened)
{
    m_step = Step::None;
    m_openTimer.stop();
    --m_waiting;
    if (!opened)
        Close();
    // A refusal on this machine can come back inside connectToHost(): told from the event
    // loop all the same, after BeginOpen() has returned.
    if (m_beginning)
        QMetaObject::invokeMethod(
            this, [this, opened] { emit OpenEnded(opened); }, Qt::QueuedConnection);
    else
        emit OpenEnded(opened);
}

bool NetPort::Apply(const PortSettings &settings)
{
    if (!CarriesSettings())
        return true;
    const std::optional<PortSettings> before = m_settings;
    const Outcome outcome = SetLine(settings);
    if (outcome == Outcome::Refused && before) {
        // Set back without waiting: the server's answers are read as they come.
        for (const PortField field : kFields)
            m_socket.write(Telnet::ComPort(CommandOf(field), ValueOf(*before, field)));
        m_settings = before;
        m_problem.kept = FormatPortSettings(*before);
    }
    return outcome == Outcome::Done;
}

void NetPort::AskLine(const PortSettings &wanted)
{
    m_replies = {};
    for (const PortField field : kFields)
        m_socket.write(Telnet::ComPort(CommandOf(field), ValueOf(wanted, field)));
}

bool NetPort::LineAnswered() const
{
    for (const PortField field : kFields) {
        if (!m_replies[CommandOf(field)])
            return false;
    }
    return true;
}

NetPort::Outcome NetPort::SetLine(const PortSettings &wanted)
{
    AskLine(wanted);
    ++m_waiting;
    const QDeadlineTimer deadline(kReplyMs);
    while (!LineAnswered() && !m_comPortRefused && Connected() && !deadline.hasExpired())
        m_socket.waitForReadyRead(int(deadline.remainingTime()));
    --m_waiting;
    return LineOutcome(wanted);
}

NetPort::Outcome NetPort::LineOutcome(const PortSettings &wanted)
{
    if (!Connected()) {
        m_problem = Problem(LinkProblem::Kind::Gone, m_socket.errorString());
        return Outcome::Gone;
    }
    if (m_comPortRefused) {
        m_problem = Problem(LinkProblem::Kind::NoComPort);
        return Outcome::Refused;
    }
    return Compare(wanted);
}

// The server's answers against what was asked. The speed is not compared, as on a port of
// this machine: a server may round it.
NetPort::Outcome NetPort::Compare(const PortSettings &wanted)
{
    PortSettings said = wanted;
    for (const PortField field : kFields) {
        const std::optional<QByteArray> &reply = m_replies[CommandOf(field)];
        if (!reply) {
            m_problem = Problem(LinkProblem::Kind::NoReply);
            m_problem.field = field;
            m_problem.wanted = FieldText(wanted, field);
            return Outcome::Refused;
        }
        const bool read = ReadValue(*reply, field, said);
        if (field == PortField::BaudRate && read)
            continue;
        if (read && FieldText(said, field) == FieldText(wanted, field))
            continue;
        m_problem = Problem(LinkProblem::Kind::NotTaken);
        m_problem.field = field;
        m_problem.wanted = FieldText(wanted, field);
        m_problem.actual = read ? FieldText(said, field) : QString::fromLatin1(reply->toHex(' '));
        return Outcome::Refused;
    }
    m_settings = said;
    m_problem = {};
    return Outcome::Done;
}

void NetPort::Close()
{
    if (m_step != Step::None) {
        // An opening dropped: nothing is told of it.
        m_step = Step::None;
        m_openTimer.stop();
        --m_waiting;
    }
    ++m_waiting;
    m_socket.abort();
    --m_waiting;
    m_settings.reset();
}

bool NetPort::Write(const QByteArray &bytes)
{
    const QByteArray wire = CarriesSettings() ? Telnet::Escape(bytes) : bytes;
    if (m_socket.write(wire) != wire.size()) {
        m_problem = Problem(LinkProblem::Kind::WriteRefused, m_socket.errorString());
        return false;
    }
    return true;
}

std::optional<PortSettings> NetPort::Settings() const
{
    return IsOpen() ? m_settings : std::nullopt;
}

void NetPort::Say(quint8 verb, quint8 option)
{
    if (m_said.insert({ verb, option }).second)
        m_socket.write(Telnet::Command(verb, option));
}

void NetPort::ReadAvailable()
{
    // What the far port sends is read and dropped: the display sends nothing the program uses,
    // and unread bytes would only pile up.
    const QByteArray bytes = m_socket.readAll();
    if (!CarriesSettings())
        return;
    for (const Telnet::Event &event : m_reader.Feed(bytes))
        Take(event);
    MoveOn();
}

void NetPort::Take(const Telnet::Event &event)
{
    // Binary and no go-aheads are taken both ways; COM-PORT is this side's to offer; anything
    // else is declined, each answer given once.
    const bool wanted = event.option == Telnet::kBinary || event.option == Telnet::kSuppressGoAhead;
    switch (event.kind) {
    case Telnet::Event::Kind::Will:
        Say(wanted ? Telnet::kDo : Telnet::kDont, event.option);
        break;
    case Telnet::Event::Kind::Do:
        if (event.option != Telnet::kComPort)
            Say(wanted ? Telnet::kWill : Telnet::kWont, event.option);
        break;
    case Telnet::Event::Kind::Dont:
        m_comPortRefused = m_comPortRefused || event.option == Telnet::kComPort;
        break;
    case Telnet::Event::Kind::Wont:
        break;
    case Telnet::Event::Kind::ComPort:
        if (event.option > Telnet::kReplyOffset
            && event.option - Telnet::kReplyOffset < int(m_replies.size()))
            m_replies[event.option - Telnet::kReplyOffset] = event.value;
        break;
    }
}

void NetPort::OnBroken()
{
    if (m_step != Step::None) {
        // The opening says so.
        MoveOn();
        return;
    }
    if (m_waiting == 0)
        emit Gone(m_socket.errorString());
}

LinkProblem NetPort::Problem(LinkProblem::Kind kind, const QString &osError) const
{
    LinkProblem problem;
    problem.kind = kind;
    problem.device = m_device;
    problem.osError = osError;
    return problem;
}

void ProvideNetPorts()
{
    UrlPort::Provide([](const PortUrl &url, const QString &device) -> std::unique_ptr<UrlPort> {
        return std::make_unique<NetPort>(url, device);
    });
}

#include "moc_netport.cpp"
