// How closely a whole frame keeps the nominal pace of 65 dots a millisecond, and what the
// pacing costs, on a pseudo-terminal read as fast as it comes. Compares the clock-keeping
// pacer that the window and the command line use with a bank of 65 one-millisecond timers,
// one step a tick. Prints, for each, the median over the runs of: the frame's time from the
// start command to its last byte at the far end, nominal time / that time, and the process's
// CPU seconds for the frame. Run: build/bench/pacer_bench [runs]
#include "engine/lineprotocol.h"
#include "send/sendhost.h"
#include "serial/seriallink.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 128;
constexpr double kNominalMs = double(kWidth) * kHeight / 65.0;

class QuietHost : public SendHost
{
public:
    using SendHost::SendHost;
    Colour ReadSourceDot(int x, int y) override
    {
        return (x ^ y) & 1 ? kBlack : SourcePicture::kBackground;
    }
    void PlotPreviewDot(int, int, Colour) override { }
    std::string WidthText() override { return "240"; }
    std::string HeightText() override { return "128"; }
    void SetProgressWidth(int) override { }
    void SetLight(Colour) override { }
    void ShowProblem(const SendProblem &) override { std::fprintf(stderr, "line failed\n"); }
};

// The far end: reads everything, notes when the first and the last byte of the frame came.
struct FarEnd
{
    int master = -1;
    std::atomic<long> bytes { 0 };
    std::chrono::steady_clock::time_point first, last;
    std::thread reader;

    void Start(long expected)
    {
        reader = std::thread([this, expected] {
            char buffer[4096];
            while (bytes < expected) {
                pollfd p { master, POLLIN, 0 };
                if (::poll(&p, 1, 10000) <= 0)
                    return;
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                const auto now = std::chrono::steady_clock::now();
                if (bytes == 0)
                    first = now;
                bytes += n;
                last = now;
            }
        });
    }
};

// The sending thread's own CPU: the far end's reader thread is not the program's cost.
double CpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Result
{
    double frameMs;
    double cpuSeconds;
};

Result RunOnce(bool timerBank)
{
    int master = -1, slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        std::abort();
    termios raw {};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);

    SerialLink link(QString::fromLocal8Bit(name));
    if (!link.OpenPort())
        std::abort();
    QuietHost host(&link);
    FarEnd far;
    far.master = master;
    const long expected = LineProtocol::FrameBytes(kWidth, kHeight);
    far.Start(expected);

    std::vector<QTimer *> bank;
    if (timerBank) {
        // The old way: 65 timers of 1 ms, one step a tick, stopped when the frame ends.
        for (int i = 0; i < 65; ++i) {
            auto *timer = new QTimer;
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(1);
            QObject::connect(timer, &QTimer::timeout, [&host] { host.Engine().SendStep(); });
            bank.push_back(timer);
        }
    }

    const double cpuBefore = CpuSeconds();
    host.Engine().StartSend();
    if (timerBank) {
        host.SetPacing(false); // the clock's pacer stays out of it
        for (QTimer *timer : bank)
            timer->start();
    }
    // Waits as an application's event loop does: asleep until something is due.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (far.bytes >= expected)
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = CpuSeconds() - cpuBefore;
    for (QTimer *timer : bank)
        delete timer;
    far.reader.join();
    ::close(master);
    ::close(slave);
    const double ms = std::chrono::duration<double, std::milli>(far.last - far.first).count();
    return { ms, cpu };
}

void Report(const char *name, std::vector<Result> results)
{
    std::sort(results.begin(), results.end(),
              [](const Result &a, const Result &b) { return a.frameMs < b.frameMs; });
    const Result &median = results[results.size() / 2];
    std::vector<double> cpu;
    for (const Result &r : results)
        cpu.push_back(r.cpuSeconds);
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-22s frame %7.1f ms (min %.1f, max %.1f)  ratio to nominal %.3f  CPU %.3f s "
                "a frame (median of %zu)\n",
                name, median.frameMs, results.front().frameMs, results.back().frameMs,
                kNominalMs / median.frameMs, cpu[cpu.size() / 2], results.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("nominal: %d dots at 65 a millisecond = %.1f ms a frame\n", kWidth * kHeight,
                kNominalMs);
    std::vector<Result> clock, bank;
    for (int i = 0; i < runs; ++i) {
        clock.push_back(RunOnce(false));
        bank.push_back(RunOnce(true));
    }
    Report("clock-keeping pacer", clock);
    Report("65 timers of 1 ms", bank);
    return 0;
}
