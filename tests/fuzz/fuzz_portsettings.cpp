// libFuzzer target: the serial settings parser on any text. Besides crashes and the
// sanitizers' findings, it stops when accepted settings, written out again, do not parse back
// to the same settings, or when a refusal names no reason.

#include "serial/portsettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ParsedPortSettings parsed = ParsePortSettings(text);
    if (parsed.settings) {
        const QString written = FormatPortSettings(*parsed.settings);
        const ParsedPortSettings again = ParsePortSettings(written);
        if (!again.settings || !(*again.settings == *parsed.settings)) {
            std::fprintf(stderr, "\"%s\" was accepted, but \"%s\" does not parse back to it\n",
                         text.toUtf8().constData(), written.toUtf8().constData());
            std::abort();
        }
    } else if (parsed.problem.kind == SettingsProblem::Kind::None) {
        std::fprintf(stderr, "\"%s\" was refused without a reason\n", text.toUtf8().constData());
        std::abort();
    }
    return 0;
}
