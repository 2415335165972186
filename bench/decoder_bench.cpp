// The stream decoder over a 1,000-frame stream of 240 x 128 frames held in memory, fed
// whole and in pieces the size of a pseudo-terminal read. Run: make bench
#include "engine/streamdecoder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 128;
constexpr int kFrames = 1000;

// Frames that differ from each other, so no frame is a copy of the last.
std::string MakeStream()
{
    std::string stream;
    stream.reserve(std::size_t(LineProtocol::FrameBytes(kWidth, kHeight)) * kFrames);
    for (int f = 0; f < kFrames; ++f) {
        stream += LineProtocol::kStartCommand;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                stream += ((x + f) ^ y) & 4 ? '1' : '0';
            stream += LineProtocol::kRowEnd;
        }
    }
    return stream;
}

class CountingListener : public StreamDecoder::Listener
{
public:
    void FrameEnded(const DecodedFrame &frame) override { m_sink += frame.dots[frame.number % 7]; }
    void Found(const Finding &) override { ++m_findings; }

    long m_sink = 0;
    long m_findings = 0;
};

void BM_DecodeStream(benchmark::State &state)
{
    static const std::string stream = MakeStream();
    const std::size_t piece = state.range(0) == 0 ? stream.size() : std::size_t(state.range(0));
    CountingListener listener;
    for (auto _ : state) {
        StreamDecoder decoder(listener, kWidth, kHeight);
        for (std::size_t at = 0; at < stream.size(); at += piece)
            decoder.Feed(std::string_view(stream).substr(at, piece));
        decoder.Finish();
        benchmark::DoNotOptimize(listener.m_sink);
    }
    if (listener.m_findings != 0)
        state.SkipWithError("the benchmark's stream has findings");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
// 0: the whole stream in one piece; 4096: a pseudo-terminal's read.
BENCHMARK(BM_DecodeStream)->Arg(0)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
