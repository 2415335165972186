#include "porturl.h"

#include <QRegularExpression>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

constexpr qsizetype kMaxHostChars = 253; // the longest name DNS carries
constexpr qsizetype kMaxLabelChars = 63;

bool IsHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > kMaxHostChars)
        return false;
    // An empty part is kept by the split, so "a..b" and a name ending in a dot are refused. IPv4
    // addresses pass here as labels of digits, with no range check.
    const QStringList labels = host.split(u'.');
    return std::all_of(labels.begin(), labels.end(), [](const QString &label) {
        if (label.isEmpty() || label.size() > kMaxLabelChars || label.startsWith(u'-')
            || label.endsWith(u'-'))
            return false;
        return std::all_of(label.begin(), label.end(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || c == u'-';
        });
    });
}

// Leaves url unset, which is how a caller tells a refusal from a success.
ParsedPortUrl Refused(PortUrlProblem::Kind kind, const QString &text = QString())
{
    ParsedPortUrl parsed;
    parsed.problem.kind = kind;
    parsed.problem.text = text;
    return parsed;
}

} // namespace

bool IsPortUrl(const QString &name)
{
    return name.contains(QLatin1String("://"));
}

ParsedPortUrl ParsePortUrl(const QString &name)
{
    using Kind = PortUrlProblem::Kind;
    const qsizetype schemeEnd = name.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return Refused(Kind::Scheme, name);
    const QString scheme = name.left(schemeEnd).toLower();
    PortUrl url;
    if (scheme == QLatin1String("socket"))
        url.scheme = PortUrl::Scheme::Socket;
    else if (scheme == QLatin1String("rfc2217"))
        url.scheme = PortUrl::Scheme::Rfc2217;
    else
        return Refused(Kind::Scheme, name.left(schemeEnd));

    const QString rest = name.mid(schemeEnd + 3);
    qsizetype hostEnd = 0;
    QString host;
    if (rest.startsWith(u'[')) {
        hostEnd = rest.indexOf(u']');
        if (hostEnd < 0)
            return Refused(Kind::BadHost, rest);
        host = rest.mid(1, hostEnd - 1);
        // Latin-1 turns any other letter into '?', which no address holds; a NUL would end
        // the text inet_pton() reads early.
        const QByteArray text = host.toLatin1();
        in6_addr address {};
        // The parsed address is dropped; only the verdict counts, and the host keeps its spelling.
        // A zone such as "%eth0" is refused.
        if (text.contains('\0') || ::inet_pton(AF_INET6, text.constData(), &address) != 1
            || host.contains(u'%'))
            return Refused(Kind::BadHost, rest.left(hostEnd + 1));
        ++hostEnd;
    } else {
        hostEnd = rest.indexOf(u':');
        host = rest.left(hostEnd < 0 ? rest.size() : hostEnd);
        // The path, query or user part of a URL has no meaning for a port.
        const qsizetype other = host.indexOf(QRegularExpression(QStringLiteral("[/?#@]")));
        // Comes before the host and port checks, so "box/x" is told as the extra "/x", not as a
        // bad host or a missing port.
        if (other >= 0)
            return Refused(Kind::Extra, rest.mid(other));
        if (host.isEmpty())
            return Refused(Kind::NoHost);
        if (!IsHostName(host))
            return Refused(Kind::BadHost, host);
        if (hostEnd < 0)
            return Refused(Kind::NoPort);
    }
    // For "[::1]" hostEnd is now 5, the text's size: no port. "[::1]x" gives the extra "x".
    if (hostEnd >= rest.size() || rest.at(hostEnd) != u':')
        return rest.size() > hostEnd ? Refused(Kind::Extra, rest.mid(hostEnd))
                                     : Refused(Kind::NoPort);
    const QString portText = rest.mid(hostEnd + 1);
    const qsizetype portEnd = std::find_if(portText.begin(), portText.end(),
                                           [](QChar c) { return c < u'0' || c > u'9'; })
        - portText.begin();
    // "80/x" gives the extra "/x"; "x80" has no leading digits and falls through to BadPort.
    if (portEnd < portText.size() && portEnd > 0)
        return Refused(Kind::Extra, portText.mid(portEnd));
    if (portText.isEmpty())
        return Refused(Kind::NoPort);
    bool ok = false;
    // Longer text leaves ok false, so "000080" is refused too.
    const uint port = portText.size() <= 5 ? portText.toUInt(&ok) : 0;
    if (!ok || port < 1 || port > 65535)
        return Refused(Kind::BadPort, portText);
    url.host = host;
    url.port = quint16(port);
    ParsedPortUrl parsed;
    parsed.url = url;
    return parsed;
}
