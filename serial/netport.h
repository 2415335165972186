#pragma once
#include "telnetreader.h"
#include "urlport.h"

#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <optional>
#include <set>
#include <utility>

// A serial port on another machine, reached by TCP: the bytes as they are (socket://), or
// through Telnet with COM-PORT control (rfc2217://), which sets the far port's line and reads
// the server's answers back. Opening and setting wait for the server, bounded; nothing else
// blocks. Reports problems as data.
class NetPort : public UrlPort
{
    Q_OBJECT
public:
    // A far end that stops acknowledging (its machine switched off) counts as gone after this
    // long, rather than after TCP's own quarter of an hour.
    static constexpr int kUnacknowledgedMs = 10000;

    NetPort(PortUrl url, QString device, QObject *parent = nullptr);
    ~NetPort() override;

    // Connects and, for rfc2217://, sets the line. false: Problem().
    bool Open(const PortSettings &settings) override;
    // The same without blocking: the connection and the server's answers arrive through the
    // event loop, bounded alike, and OpenEnded() tells how it went. Close() drops it unsaid.
    void BeginOpen(const PortSettings &settings) override;
    bool IsOpening() const override { return m_step != Step::None; }
    // The line of the open port set anew; a refusal sets back what it had. false: Problem().
    bool Apply(const PortSettings &settings) override;
    void Close() override;
    bool IsOpen() const override { return Connected() && m_step == Step::None; }
    bool Write(const QByteArray &bytes) override;

    // Whether the URL sets the far port's line (rfc2217://) or leaves it to the server.
    bool CarriesSettings() const override { return m_url.scheme == PortUrl::Scheme::Rfc2217; }
    // The line as the server last said it set it; nothing for socket:// or a closed port.
    std::optional<PortSettings> Settings() const override;

    QIODevice &Line() override { return m_socket; }
    const QIODevice &Line() const override { return m_socket; }
    int Descriptor() const override { return int(m_socket.socketDescriptor()); }
    LinkProblem Problem() const override { return m_problem; }

private:
    enum class Outcome { Done, Refused, Gone };
    enum class Step { None, Connecting, Negotiating };
    bool Connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void Reset();
    LinkProblem ConnectProblem() const;
    // The connection made ready, Telnet's options offered. false: socket://, nothing to set.
    bool Prepare();
    void AskLine(const PortSettings &wanted);
    bool LineAnswered() const;
    Outcome LineOutcome(const PortSettings &wanted);
    void OnConnected();
    void OnSocketError();
    void OnOpenTimeout();
    void MoveOn();
    void EndOpen(bool opened);
    Outcome SetLine(const PortSettings &wanted);
    Outcome Compare(const PortSettings &wanted);
    void Say(quint8 verb, quint8 option);
    void ReadAvailable();
    void Take(const Telnet::Event &event);
    void OnBroken();
    LinkProblem Problem(LinkProblem::Kind kind, const QString &osError = QString()) const;

    PortUrl m_url;
    QString m_device;
    QTcpSocket m_socket;
    Telnet::Reader m_reader;
    bool m_comPortRefused = false;
    std::set<std::pair<quint8, quint8>> m_said; // each answer once: no negotiation loops
    // The server's answers to SET-BAUDRATE .. SET-STOPSIZE, by command.
    std::array<std::optional<QByteArray>, 5> m_replies;
    std::optional<PortSettings> m_settings;
    int m_waiting = 0; // above 0 while Open() or Apply() waits: a loss is theirs to say
    LinkProblem m_problem;
    Step m_step = Step::None; // where BeginOpen() is
    PortSettings m_wanted; // what BeginOpen() asks of the line
    bool m_beginning = false; // inside BeginOpen()
    QTimer m_openTimer; // bounds BeginOpen()'s steps as Open()'s waits are bounded
};

// Lets SerialLink reach ports named by URL in this program.
void ProvideNetPorts();
