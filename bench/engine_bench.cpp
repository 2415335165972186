// One whole 240 x 128 frame through SendStep() with a host that keeps only the wire,
// to show what the engine itself costs per dot. Run: make bench
#include "engine/sendengine.h"
#include "memoryhost.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FullFrame(benchmark::State &state)
{
    MemoryHost host;
    host.source = [](int x, int y) { return (x ^ y) & 1 ? kBlack : Rgb(255, 255, 255); };
    host.keepPreview = false;
    SendEngine engine(host);
    constexpr long kDots = 240 * 128;
    for (auto _ : state) {
        host.wire.clear();
        engine.StartSend();
        while (engine.State().SendActive)
            engine.SendStep();
        benchmark::DoNotOptimize(host.wire.data());
    }
    state.SetItemsProcessed(state.iterations() * kDots);
    // Seconds per dot; shown with an SI prefix ("n" for nanoseconds).
    state.counters["per_dot"] = benchmark::Counter(
        double(kDots), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond);

} // namespace
