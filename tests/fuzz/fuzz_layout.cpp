// libFuzzer target: a layout file and a values file on any bytes, and the drawing of what the
// layout reader accepts (its elements that need no font or file: rect, line, bar, qr). Besides
// crashes and the sanitizers' findings, it stops when a read or a drawing fails without
// saying why, or a drawing gives anything but a frame of black and white dots.

#include "content/layout.h"

#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Stop(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void CheckProblems(const QList<Content::LayoutProblem> &problems)
{
    for (const Content::LayoutProblem &problem : problems)
        if (problem.IsNone())
            Stop("a problem of no kind");
}

// Drawn only when every element is of a kind that draws without fonts or files.
void Draw(const Content::Layout &layout)
{
    static const QSet<QString> drawable { QStringLiteral("rect"), QStringLiteral("line"),
                                          QStringLiteral("bar"), QStringLiteral("qr") };
    for (const Content::LayoutElement &element : layout.elements)
        if (!drawable.contains(element.type))
            return;
    const Content::LayoutValues values { { QStringLiteral("a"), QStringLiteral("7") },
                                         { QStringLiteral("b"), QStringLiteral("x") },
                                         { QStringLiteral("c"), 2.5 } };
    const QSize frame(64, 48);
    const Content::LayoutFrame drawn = Content::DrawLayout(layout, frame, { values, {} });
    CheckProblems(drawn.problems);
    if (!drawn.Ok()) {
        if (!drawn.image.isNull())
            Stop("a drawing with problems gave a frame");
        return;
    }
    if (drawn.image.size() != frame)
        Stop("a frame of another size");
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb dot = drawn.image.pixel(x, y) & 0xffffff;
            if (dot != 0 && dot != 0xffffff)
                Stop("a dot neither black nor white");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const Content::LayoutRead read = Content::ParseLayout(bytes, QStringLiteral("/nonexistent"));
    CheckProblems(read.problems);
    if (read.Ok())
        Draw(read.layout);

    const Content::ValuesRead values = Content::ParseValues(bytes);
    if (!values.Ok() && !values.values.isEmpty())
        Stop("values kept from a refused values file");

    const QString text = QString::fromUtf8(bytes);
    Content::ValuesProblem problem;
    if (!Content::ParseSetting(text, &problem) && problem.IsNone())
        Stop("a setting refused without a reason");
    const Content::Filled filled = Content::FillPlaceholders(text, values.values);
    if (filled.text.size() > Content::kMaxFilledChars)
        Stop("a filled text past the limit");
    return 0;
}
