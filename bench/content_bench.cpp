// Drawing a text frame or a test pattern, and the tone step, on a 240 x 128 frame.
// Run: build/bench/content_bench (no display needed: it draws off screen).
#include "content/pattern.h"
#include "content/textframe.h"
#include "convert/conversion.h"
#include "convert/tone.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QSize kFrame(240, 128);

void BM_TextFrame(benchmark::State &state)
{
    // A clock at the largest size that fits; a status screen of two lines in Chinese and
    // English, wrapped; the same at a given size.
    const struct
    {
        const char *label;
        QString text;
        int size;
    } cases[] = {
        { "12:30, largest that fits", QStringLiteral("12:30"), 0 },
        { "two lines, Chinese, largest that fits",
          QStringLiteral("温度 21.5 °C\n湿度 40 % 风 3 级"), 0 },
        { "a sentence wrapped at 16 dots",
          QStringLiteral("The quick brown fox jumps over the lazy dog, twice over."), 16 },
    };
    const auto &c = cases[state.range(0)];
    state.SetLabel(c.label);
    for (auto _ : state) {
        const Content::TextFrame frame = Content::DrawText(c.text, kFrame, { {}, c.size, {} });
        benchmark::DoNotOptimize(frame.image.constBits());
    }
}
BENCHMARK(BM_TextFrame)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Pattern(benchmark::State &state)
{
    const auto pattern = Content::Pattern(state.range(0));
    state.SetLabel(Content::PatternText(pattern).toStdString());
    for (auto _ : state) {
        const QImage frame = Content::DrawPattern(pattern, kFrame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_Pattern)
    ->DenseRange(int(Content::Pattern::Checker), int(Content::Pattern::White))
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

std::vector<float> NoisyLight()
{
    QRandomGenerator random(128);
    std::vector<float> light(std::size_t(kFrame.width()) * kFrame.height());
    for (float &value : light)
        value = float(random.generateDouble());
    return light;
}

Convert::Tone EveryTone()
{
    Convert::Tone tone;
    tone.brightness = 20;
    tone.contrast = -30;
    tone.gamma = 1.8;
    tone.autoLevels = true;
    return tone;
}

// The tone step alone, all four at once, on the light of a frame's dots (dithering) and on
// their grey values (a threshold, which decodes and encodes around it).
void BM_ToneStep(benchmark::State &state)
{
    const bool encoded = state.range(0) != 0;
    state.SetLabel(encoded ? "grey values (threshold)" : "linear light (dithering)");
    const std::vector<float> light = NoisyLight();
    const Convert::Tone tone = EveryTone();
    for (auto _ : state) {
        std::vector<float> toned = light;
        if (encoded)
            Convert::ApplyToneEncoded(toned, tone);
        else
            Convert::ApplyTone(toned, tone);
        benchmark::DoNotOptimize(toned.data());
    }
}
BENCHMARK(BM_ToneStep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// What the window does while a tone slider moves: the picture as read, toned and dithered
// again (Floyd-Steinberg) into a whole frame.
void BM_ToneRedraw(benchmark::State &state)
{
    QImage picture(960, 512, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x / 4, y / 2, int(random.bounded(256))));
    Convert::Choice choice;
    choice.mode = Convert::Mode::FloydSteinberg;
    choice.fit = Convert::Fit::Fill;
    const Convert::Prepared prepared = Convert::Prepare(picture, choice, kFrame);
    const Convert::Tone tone = EveryTone();
    for (auto _ : state) {
        const QImage frame = Convert::Finish(prepared, tone);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ToneRedraw)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
