// One whole 240 x 128 frame through SendStep() with a host that does next to nothing,
// to show what the engine itself costs per dot. Run: make bench
#include "engine/sendengine.h"

#include <benchmark/benchmark.h>

namespace {

class TrivialHost : public EngineHost
{
public:
    Colour ReadSourceDot(int x, int y) override
    {
        return (x ^ y) & 1 ? kBlack : Rgb(255, 255, 255);
    }
    void PlotPreviewDot(int, int, Colour colour) override { m_sink += colour; }
    bool PortWrite(std::string_view text) override
    {
        m_bytes += text.size();
        return true;
    }
    std::size_t QueuedBytes() override { return 0; }
    std::string WidthText() override { return "240"; }
    std::string HeightText() override { return "128"; }
    void SetProgressWidth(int points) override { m_sink += points; }
    void SetLight(Colour colour) override { m_sink += colour; }
    void SetPacing(bool) override { }
    void ShowProblem(const SendProblem &) override { }

    std::size_t m_bytes = 0;
    long m_sink = 0;
};

void BM_FullFrame(benchmark::State &state)
{
    TrivialHost host;
    SendEngine engine(host);
    constexpr long kDots = 240 * 128;
    for (auto _ : state) {
        engine.StartSend();
        while (engine.State().SendActive)
            engine.SendStep();
        benchmark::DoNotOptimize(host.m_sink);
    }
    state.SetItemsProcessed(state.iterations() * kDots);
    // Seconds per dot; shown with an SI prefix ("n" for nanoseconds).
    state.counters["per_dot"] = benchmark::Counter(
        double(kDots), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond);

} // namespace
