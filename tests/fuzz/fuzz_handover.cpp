// libFuzzer target: the local socket's message reader on any stream, fed in two pieces split
// where the first byte says. Besides crashes and the sanitizers' findings, it stops when a
// message read does not read back the same once written again, or when the reader takes bytes
// after a problem.

#include "service/handover.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void Check(const HandOver::Message &message)
{
    // Whatever the words, reading them must not fail hard.
    (void)HandOver::ReadHello(message);
    (void)HandOver::ReadFrame(message);
    (void)HandOver::ReadReply(message);
    HandOver::Reader again;
    const QByteArray written = HandOver::Encode(message);
    if (again.Feed(written) != written.size())
        Fail("a message written again is not taken whole");
    const std::optional<HandOver::Message> back = again.Next();
    if (!back || back->header != message.header || back->body != message.body)
        Fail("a message written again reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArrayView all(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype split = std::min<qsizetype>(data[0], all.size());
    HandOver::Reader reader;
    for (QByteArrayView piece : { all.first(split), all.sliced(split) }) {
        while (!piece.isEmpty()) {
            const qsizetype taken = reader.Feed(piece);
            if (taken < 0 || taken > piece.size())
                Fail("the reader took more than it was given");
            piece = piece.sliced(taken);
            if (std::optional<HandOver::Message> message = reader.Next())
                Check(*message);
            else if (reader.LastProblem() != HandOver::Reader::Problem::None) {
                if (reader.Feed(piece) != 0 && !piece.isEmpty())
                    Fail("the reader took bytes after a problem");
                return 0;
            } else if (taken == 0) {
                Fail("the reader took nothing while reading");
            }
        }
    }
    return 0;
}
