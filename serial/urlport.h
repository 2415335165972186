#pragma once
#include "linkproblem.h"
#include "portsettings.h"
#include "porturl.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QIODevice;

// A serial port on another machine as SerialLink drives it. The kind that reaches one over
// TCP lives in a library of its own, so that a program which never names a URL does not load
// the network stack: a program that does calls ProvideNetPorts() (netport.h) once.
class UrlPort : public QObject
{
    Q_OBJECT
public:
    // How long a connection, and the server's answer to the line settings, may take.
    static constexpr int kConnectMs = 3000;
    static constexpr int kReplyMs = 3000;

    using Maker = std::unique_ptr<UrlPort> (*)(const PortUrl &url, const QString &device);
    static void Provide(Maker maker);
    // The port for a URL; nothing when this program cannot reach one.
    static std::unique_ptr<UrlPort> Make(const PortUrl &url, const QString &device);

    using QObject::QObject;

    // Connects and, for rfc2217://, sets the line. false: Problem().
    virtual bool Open(const PortSettings &settings) = 0;
    // The same without blocking: OpenEnded() tells how it went. Close() drops it unsaid.
    virtual void BeginOpen(const PortSettings &settings) = 0;
    virtual bool IsOpening() const = 0;
    // The line of the open port set anew; a refusal sets back what it had. false: Problem().
    virtual bool Apply(const PortSettings &settings) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool Write(const QByteArray &bytes) = 0;
    // Whether the URL sets the far port's line (rfc2217://) or leaves it to the server.
    virtual bool CarriesSettings() const = 0;
    // The line as the server last said it set it; nothing when it says nothing.
    virtual std::optional<PortSettings> Settings() const = 0;
    // The connection, whose bytesWritten() tells what went out.
    virtual QIODevice &Line() = 0;
    virtual const QIODevice &Line() const = 0;
    virtual int Descriptor() const = 0;
    virtual LinkProblem Problem() const = 0;

signals:
    // The connection went away while open; not told during Open() and Apply(), which say so.
    void Gone(const QString &reason);
    // BeginOpen() is over: opened, or not and Problem() says why.
    void OpenEnded(bool opened);
};
