// libFuzzer target: the HTTP door's head reader on any bytes. Besides crashes and the
// sanitizers' findings, it stops when a head read is larger than its bytes or its limit, when
// the bytes before its end alone read as a head, or when a length is read below zero.

#include "service/httphead.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const HttpHead::Parsed parsed = HttpHead::Parse(bytes);
    if (parsed.problem != HttpHead::Problem::None)
        return 0;
    const HttpHead::Head &head = parsed.head;
    if (head.size <= 0 || head.size > bytes.size())
        Fail("the head is larger than the bytes it was read from");
    if (head.method.isEmpty() || head.target.isEmpty() || head.contentLength < 0)
        Fail("a head without a method, a target or with a length below zero");
    if (!head.target.startsWith(head.Path()))
        Fail("the path is no start of the target");
    const HttpHead::Problem shorter = HttpHead::Parse(bytes.first(head.size - 1)).problem;
    if (shorter != HttpHead::Problem::Incomplete && shorter != HttpHead::Problem::TooLarge)
        Fail("the head's bytes without its last one read as something");
    return 0;
}
