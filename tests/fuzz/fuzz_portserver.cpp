// libFuzzer target: what a port server sends back (Telnet with COM-PORT answers), and a port
// named by URL. Besides crashes and the sanitizers' findings, it stops when the reader's
// events depend on how the bytes were split, when a COM-PORT value exceeds the bound, when
// escaped data does not read back as data alone, or when a URL is accepted with no host or
// port, or refused without a reason.

#include "serial/porturl.h"
#include "serial/telnetreader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool Same(const std::vector<Telnet::Event> &a, const std::vector<Telnet::Event> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].option != b[i].option || a[i].value != b[i].value)
            return false;
    }
    return true;
}

void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    Telnet::Reader whole;
    const std::vector<Telnet::Event> events = whole.Feed(bytes);
    Telnet::Reader split;
    const qsizetype cut = size > 0 ? qsizetype(data[0]) % (bytes.size() + 1) : 0;
    std::vector<Telnet::Event> pieces = split.Feed(bytes.left(cut));
    for (Telnet::Event &event : split.Feed(bytes.mid(cut)))
        pieces.push_back(std::move(event));
    if (!Same(events, pieces) || whole.DataBytes() != split.DataBytes())
        Fail("the events depend on how the bytes were split");
    for (const Telnet::Event &event : events) {
        if (event.value.size() > Telnet::Reader::kMaxSubnegotiation)
            Fail("a COM-PORT value exceeds the bound");
    }

    Telnet::Reader data_only;
    if (!data_only.Feed(Telnet::Escape(bytes)).empty() || data_only.DataBytes() != bytes.size())
        Fail("escaped data does not read back as data alone");

    const ParsedPortUrl url = ParsePortUrl(QString::fromUtf8(bytes.constData(), bytes.size()));
    if (url.url && (url.url->host.isEmpty() || url.url->port == 0))
        Fail("a URL was accepted without a host or a port");
    if (!url.url && url.problem.kind == PortUrlProblem::Kind::None)
        Fail("a URL was refused without a reason");
    return 0;
}
