#pragma once
#include <QString>

#include <optional>

// A serial port on another machine, named by URL: socket://HOST:PORT carries the bytes as they
// would go to the port; rfc2217://HOST:PORT also sets the far port's line (Telnet COM-PORT
// control). Anything else named as a port is a device path.
struct PortUrl
{
    enum class Scheme { Socket, Rfc2217 };
    Scheme scheme = Scheme::Socket;
    QString host; // a name or an address, without the brackets of an IPv6 address
    quint16 port = 0;
};

// Why a name that looks like a URL is none a port can be reached by.
struct PortUrlProblem
{
    enum class Kind {
        None,
        Scheme, // text: the scheme, neither socket nor rfc2217
        NoHost,
        BadHost, // text: the host as given
        NoPort,
        BadPort, // text: the port as given; 1 to 65535
        Extra, // text: what follows the port (a path, a query, a user)
    };
    Kind kind = Kind::None;
    QString text;
};

struct ParsedPortUrl
{
    std::optional<PortUrl> url;
    PortUrlProblem problem;
};

// A name with "://" in it is a URL, and no device path: the one rule that tells them apart.
bool IsPortUrl(const QString &name);

// Strict: the scheme in either case, a host name (letters, digits, '-' and '.'), an IPv4
// address or an IPv6 address in brackets, ':' and a port from 1 to 65535, nothing after.
ParsedPortUrl ParsePortUrl(const QString &name);
