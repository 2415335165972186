// The send engine over pictures held in memory, with a string as the wire.
#include "engine/sendengine.h"
#include "memoryhost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr Colour kWhite = Rgb(255, 255, 255);
// The host's source panel is 240 x 128 unless a test says otherwise; a dot the picture does
// not cover reads as the panel's background (MemoryHost's kBackground).
std::vector<std::vector<Colour>> Filled(int w, int h, Colour c)
{
    // The outer vector holds the rows, so a dot is found as picture[y][x].
    return std::vector<std::vector<Colour>>(h, std::vector<Colour>(w, c));
}

std::string Rows(int count, const std::string &row)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += row + '\r';
    return out;
}

// Ticks until the send ends by itself; a bound keeps a hanging send from hanging the test.
void RunToEnd(MemoryHost &host, SendEngine &engine, long maxTicks = 10'000'000)
{
    // One tick scans one dot, so the default bound is far above the 255 * 241 = 61455 ticks of the
    // largest frame.
    for (long i = 0; i < maxTicks && engine.State().SendActive; ++i)
        host.Tick(engine);
    // A fatal assertion leaves only this helper; the calling test still runs its own checks
    // afterwards.
    ASSERT_FALSE(engine.State().SendActive) << "the send never ended";
}

// One frame to send and the exact bytes it must give. The area is the part of the source that can
// be read, while width and height are the text of the size boxes and set the size of the frame.
struct FrameCase
{
    const char *name;
    std::vector<std::vector<Colour>> picture;
    int areaWidth, areaHeight;
    const char *width, *height;
    ColorMode mode;
    std::string expected;
};

class Frame : public testing::TestWithParam<FrameCase>
{
};

// Sends tick by tick and checks the bytes, the host's side effects and the engine's state after
// the last row.
TEST_P(Frame, WholeFrameGoesOutByteExactAndEndsIdle)
{
    const FrameCase &c = GetParam();
    MemoryHost host;
    host.picture = c.picture;
    host.areaWidth = c.areaWidth;
    host.areaHeight = c.areaHeight;
    host.width = c.width;
    host.height = c.height;
    SendEngine engine(host);
    engine.SetColorMode(c.mode);

    engine.StartSend();
    EXPECT_TRUE(host.pacing);
    RunToEnd(host, engine);

    EXPECT_EQ(host.wire, c.expected);
    // stoi skips leading spaces and stops at the point, so the box texts " 4 " and "2.0" give 4
    // and 2 here.
    const int w = std::stoi(c.width), h = std::stoi(c.height);
    // The start command is two bytes and each row adds its dots and a '\r': 3 x 2 dots make 2 + 2
    // * 4 = 10 bytes.
    EXPECT_EQ(long(host.wire.size()), LineProtocol::FrameBytes(w, h));
    // The bar moves by three for each row and the light gets one entry for each row, so both count
    // rows handed over, not dots.
    EXPECT_EQ(host.progress, h * 3);
    EXPECT_EQ(long(host.lights.size()), h);
    EXPECT_FALSE(host.pacing);
    EXPECT_TRUE(host.problems.empty());
    const SendState &s = engine.State();
    // The scan position and row buffer must be back at their start, or the next send would begin
    // in the middle of a frame.
    EXPECT_EQ(s.ScanX, 0);
    EXPECT_EQ(s.ScanY, 0);
    EXPECT_TRUE(s.RowBits.empty());

    // The preview's colour follows the source dot alone, whatever the mode.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // In inverted mode a black dot goes out as '1', yet its preview is still
            // kPreviewBlack.
            const Colour expected
                = host.ReadSourceDot(x, y) == kBlack ? kPreviewBlack : kPreviewOther;
            ASSERT_EQ(host.preview.at({ x, y }), expected) << "dot " << x << "," << y;
        }

    // Ticks still queued after the end find the send idle.
    for (int i = 0; i < 100; ++i)
        host.Tick(engine);
    EXPECT_EQ(host.wire, c.expected);
}

// Without a line to pace it (an output file) the frame goes out at once, row by row: the same
// bytes, preview, progress and light as step by step.
TEST_P(Frame, RestOfTheFrameAtOnceIsTheSameFrame)
{
    const FrameCase &c = GetParam();
    MemoryHost host;
    host.picture = c.picture;
    host.areaWidth = c.areaWidth;
    host.areaHeight = c.areaHeight;
    host.width = c.width;
    host.height = c.height;
    host.unpaced = true;
    SendEngine engine(host);
    engine.SetColorMode(c.mode);

    engine.StartSend();
    // SendRest returns with the whole frame written, so no ticks are needed and the checks can
    // follow directly.
    engine.SendRest();
    EXPECT_EQ(host.wire, c.expected);
    const int w = std::stoi(c.width), h = std::stoi(c.height);
    EXPECT_EQ(host.progress, h * 3);
    EXPECT_EQ(long(host.lights.size()), h);
    // Each dot is read from the source once; a second pass for the preview would double this
    // count.
    EXPECT_EQ(host.dotsScanned, long(w) * h);
    EXPECT_FALSE(host.pacing);
    EXPECT_TRUE(host.problems.empty());
    EXPECT_FALSE(engine.State().SendActive);
    EXPECT_TRUE(engine.State().RowBits.empty());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Colour expected
                = host.ReadSourceDot(x, y) == kBlack ? kPreviewBlack : kPreviewOther;
            ASSERT_EQ(host.preview.at({ x, y }), expected) << "dot " << x << "," << y;
        }

    // A second frame from the same engine, its buffers kept: the same bytes again.
    host.wire.clear();
    // Starting again without a new engine shows that nothing of the first frame is left in the
    // reused buffers.
    engine.StartSend();
    engine.SendRest();
    EXPECT_EQ(host.wire, c.expected);
}

// A file that fills up in the middle of a row stops the frame there, as step by step: the rows
// before it written, the problem told once with the rows handed over.
TEST(EngineAtOnce, FailedWriteStopsTheFrameAsStepByStep)
{
    for (const bool atOnce : { false, true }) {
        MemoryHost host;
        host.picture = Filled(240, 128, kBlack);
        host.unpaced = true;
        // The limit is 825 bytes: 2 for the start command, 3 * 241 for three full rows, and 100
        // into the fourth.
        host.failAfterBytes = 2 + 3 * 241 + 100;
        SendEngine engine(host);
        engine.StartSend();
        // SendStep returns false once the send is over, which ends the loop; the failing write
        // must therefore also end it.
        if (atOnce)
            engine.SendRest();
        else
            while (engine.SendStep()) { }
        // A row is handed over whole or not at all: the wire stops at 725 bytes, without the 100
        // bytes of the fourth row that were still under the limit.
        EXPECT_EQ(host.wire, "r\r" + Rows(3, std::string(240, '0'))) << atOnce;
        ASSERT_EQ(host.problems.size(), 1u) << atOnce;
        EXPECT_EQ(host.problems[0].reason, SendProblem::Reason::LineFailed);
        EXPECT_TRUE(host.problems[0].wasSending);
        EXPECT_EQ(host.problems[0].rowsHandedOver, 3);
        EXPECT_FALSE(engine.State().SendActive);
    }
}

const std::vector<Colour> kBlackWhiteBlack = { kBlack, kWhite, kBlack };

// In normal mode exact black gives '0' and anything else '1'; inverted mode swaps the two. For
// OutsideDrawingArea, each of the first 127 rows therefore ends in one '1' after 239 zeros, and
// the last row is all ones. The case name becomes part of the test name, so it must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Engine, Frame,
    testing::Values(
        FrameCase { "AllBlack100x50Normal", Filled(100, 50, kBlack), 240, 128, "100", "50",
                    ColorMode::Normal, "r\r" + Rows(50, std::string(100, '0')) },
        FrameCase { "AllBlack100x50Inverted", Filled(100, 50, kBlack), 240, 128, "100", "50",
                    ColorMode::Inverted, "r\r" + Rows(50, std::string(100, '1')) },
        FrameCase { "ThreeByTwoNormal",
                    { kBlackWhiteBlack, { kWhite, kWhite, kWhite } },
                    240,
                    128,
                    "3",
                    "2",
                    ColorMode::Normal,
                    "r\r010\r111\r" },
        FrameCase { "ThreeByTwoInverted",
                    { kBlackWhiteBlack, { kWhite, kWhite, kWhite } },
                    240,
                    128,
                    "3",
                    "2",
                    ColorMode::Inverted,
                    "r\r101\r000\r" },
        FrameCase { "NearBlackIsNotBlack",
                    { { Rgb(1, 1, 1), Rgb(0, 0, 1), kBlack } },
                    240,
                    128,
                    "3",
                    "1",
                    ColorMode::Normal,
                    "r\r110\r" },
        FrameCase { "NoPictureReadsBackground",
                    {},
                    240,
                    128,
                    "240",
                    "128",
                    ColorMode::Normal,
                    "r\r" + Rows(128, std::string(240, '1')) },
        FrameCase { "NoPictureInverted",
                    {},
                    240,
                    128,
                    "240",
                    "128",
                    ColorMode::Inverted,
                    "r\r" + Rows(128, std::string(240, '0')) },
        // Beyond the drawing area a dot reads -1: not black.
        FrameCase { "OutsideDrawingArea", Filled(240, 128, kBlack), 239, 127, "240", "128",
                    ColorMode::Normal,
                    "r\r" + Rows(127, std::string(239, '0') + "1") + std::string(240, '1') + "\r" },
        // Largest frame: the counters must not wrap.
        FrameCase { "LargestFrame", Filled(255, 241, kBlack), 255, 241, "255", "241",
                    ColorMode::Normal, "r\r" + Rows(241, std::string(255, '0')) },
        FrameCase { "BoxTextWithSpacesAndPoint",
                    {},
                    240,
                    128,
                    " 4 ",
                    "2.0",
                    ColorMode::Normal,
                    "r\r1111\r1111\r" }),
    [](const testing::TestParamInfo<FrameCase> &info) { return std::string(info.param.name); });

// The mode is applied to each dot as it is scanned, not fixed at the start or when the row is
// written. Two black dots go out as '0', and the four scanned after the switch as '1'.
TEST(Engine, ModeSwitchInTheMiddleOfARow)
{
    MemoryHost host;
    host.picture = Filled(6, 1, kBlack);
    host.width = "6";
    host.height = "1";
    SendEngine engine(host);
    engine.StartSend();
    for (int i = 0; i < 2; ++i)
        host.Tick(engine);
    engine.SetColorMode(ColorMode::Inverted);
    RunToEnd(host, engine);
    EXPECT_EQ(host.wire, "r\r001111\r");
}

// A start during a send writes its command at once but does not reset the scan. The dot of row 1
// already scanned is still in the row buffer, so the command lands before that row and cannot
// split it.
TEST(Engine, SecondStartGoesOutBetweenRowsAndTheScanGoesOn)
{
    MemoryHost host;
    host.picture = { { kBlack, kWhite, kBlack }, { kWhite, kBlack, kWhite } };
    host.width = "3";
    host.height = "2";
    SendEngine engine(host);
    engine.StartSend();
    engine.StartSend(); // twice before the first row: both start commands come first
    for (int i = 0; i < 4; ++i)
        host.Tick(engine); // row 0 out, one dot of row 1 scanned
    engine.StartSend();
    RunToEnd(host, engine);
    EXPECT_EQ(host.wire, "r\rr\r010\rr\r101\r");
    EXPECT_TRUE(host.problems.empty());
}

// Progress is set only when a row is handed over. With two dots a row, the first tick leaves the
// old 9 in place and the second ends the row and sets 3.
TEST(Engine, ANewSendDoesNotClearTheProgressBar)
{
    MemoryHost host;
    host.width = "2";
    host.height = "3";
    SendEngine engine(host);
    engine.StartSend();
    RunToEnd(host, engine);
    EXPECT_EQ(host.progress, 9);
    engine.StartSend();
    host.Tick(engine);
    EXPECT_EQ(host.progress, 9) << "the bar stays until the first row of the new send goes out";
    host.Tick(engine);
    EXPECT_EQ(host.progress, 3);
}

// A pair of box texts of which exactly one is bad, so the expected reason is never ambiguous.
struct BadBox
{
    const char *name;
    const char *width, *height;
    SendProblem::Reason reason;
};

class BadFrameSize : public testing::TestWithParam<BadBox>
{
};

TEST_P(BadFrameSize, StartWritesNothingAndChangesNothing)
{
    const BadBox &c = GetParam();
    MemoryHost host;
    host.width = c.width;
    host.height = c.height;
    SendEngine engine(host);
    engine.StartSend();
    EXPECT_TRUE(host.wire.empty());
    EXPECT_FALSE(engine.State().SendActive);
    EXPECT_FALSE(host.pacing);
    ASSERT_EQ(host.problems.size(), 1u);
    EXPECT_EQ(host.problems[0].reason, c.reason);
    // The problem carries the text of the box at fault just as typed, spaces included.
    EXPECT_EQ(host.problems[0].boxText,
              c.reason == SendProblem::Reason::BadWidth ? c.width : c.height);
    // This flag tells a start that was turned down from a send that was broken off.
    EXPECT_FALSE(host.problems[0].wasSending);
}

TEST_P(BadFrameSize, BoxTurningBadMidSendStopsAtOnce)
{
    const BadBox &c = GetParam();
    MemoryHost host;
    SendEngine engine(host);
    engine.StartSend();
    // Three full rows are out and 17 dots of the fourth are scanned, so the stop has a partial row
    // to drop.
    for (int i = 0; i < 240 * 3 + 17; ++i)
        host.Tick(engine);
    const std::string sent = host.wire;
    // The engine reads the boxes again while sending, so a changed text takes effect on the next
    // tick and not only at the next start.
    host.width = c.width;
    host.height = c.height;
    for (int i = 0; i < 1000; ++i)
        host.Tick(engine);
    EXPECT_EQ(host.wire, sent) << "nothing more is written";
    const SendState &s = engine.State();
    EXPECT_FALSE(s.SendActive);
    EXPECT_EQ(s.ScanX, 0);
    EXPECT_EQ(s.ScanY, 0);
    EXPECT_TRUE(s.RowBits.empty());
    EXPECT_FALSE(host.pacing);
    // The thousand ticks after the stop must not report the same bad box again.
    ASSERT_EQ(host.problems.size(), 1u);
    EXPECT_EQ(host.problems[0].reason, c.reason);
    EXPECT_TRUE(host.problems[0].wasSending);
    EXPECT_EQ(host.problems[0].rowsHandedOver, 3);
}

// The sizes 256 and 242 lie one past the largest accepted, 255 x 241. "12.5" is refused although
// "2.0" is accepted: a decimal point is allowed, a fraction is not. Hex, "inf" and "nan" are forms
// that strtod would take as numbers, so they need their own refusal.
INSTANTIATE_TEST_SUITE_P(
    Engine, BadFrameSize,
    testing::Values(BadBox { "EmptyWidth", "", "128", SendProblem::Reason::BadWidth },
                    BadBox { "SpacesOnly", "   ", "128", SendProblem::Reason::BadWidth },
                    BadBox { "Letters", "abc", "128", SendProblem::Reason::BadWidth },
                    BadBox { "TrailingJunk", "240px", "128", SendProblem::Reason::BadWidth },
                    BadBox { "ZeroWidth", "0", "128", SendProblem::Reason::BadWidth },
                    BadBox { "WidthTooLarge", "256", "128", SendProblem::Reason::BadWidth },
                    BadBox { "NegativeWidth", "-3", "128", SendProblem::Reason::BadWidth },
                    BadBox { "Fraction", "12.5", "128", SendProblem::Reason::BadWidth },
                    BadBox { "Hex", "0x10", "128", SendProblem::Reason::BadWidth },
                    BadBox { "Infinity", "inf", "128", SendProblem::Reason::BadWidth },
                    BadBox { "NotANumber", "nan", "128", SendProblem::Reason::BadWidth },
                    BadBox { "ZeroHeight", "240", "0", SendProblem::Reason::BadHeight },
                    BadBox { "HeightTooLarge", "240", "242", SendProblem::Reason::BadHeight },
                    BadBox { "EmptyHeight", "240", "", SendProblem::Reason::BadHeight }),
    [](const testing::TestParamInfo<BadBox> &info) { return std::string(info.param.name); });

// The end of a row must be tested as reached or passed, since a column already beyond the new
// width would never equal it. The next tick still scans the dot at column 6, so the row goes out
// with seven dots, and the following row has the new four.
TEST(Engine, WidthLoweredBelowTheColumnEndsTheRow)
{
    MemoryHost host;
    host.width = "10";
    host.height = "2";
    SendEngine engine(host);
    engine.StartSend();
    for (int i = 0; i < 6; ++i)
        host.Tick(engine);
    host.width = "4"; // the column is already at 6
    RunToEnd(host, engine, 1000);
    EXPECT_EQ(host.wire, "r\r1111111\r1111\r");
    EXPECT_TRUE(host.problems.empty());
}

// Ten ticks give three rows and one dot of the fourth. When the height drops to 2 the frame ends
// without sending that partial row, and the rows already out stay as they are.
TEST(Engine, HeightLoweredBelowTheRowEndsTheFrame)
{
    MemoryHost host;
    host.width = "3";
    host.height = "5";
    SendEngine engine(host);
    engine.StartSend();
    for (int i = 0; i < 3 * 3 + 1; ++i)
        host.Tick(engine);
    host.height = "2"; // three rows are out already
    RunToEnd(host, engine, 1000);
    EXPECT_EQ(host.wire, "r\r" + Rows(3, "111"));
    EXPECT_TRUE(engine.State().RowBits.empty());
    EXPECT_TRUE(host.problems.empty());

    // The next send starts clean at the top left.
    host.height = "1";
    // A dot left over from the dropped row would make this row four dots long instead of three.
    engine.StartSend();
    RunToEnd(host, engine, 1000);
    EXPECT_EQ(host.wire, "r\r" + Rows(3, "111") + "r\r111\r");
}

// A line slower than the scan: no more than two row lines ever wait on the line, and the
// whole frame still arrives.
TEST(Engine, ScanWaitsForASlowLine)
{
    MemoryHost host;
    host.picture = Filled(240, 128, kBlack);
    host.drainPerTick = 20; // about a twelfth of a row per tick
    SendEngine engine(host);
    engine.StartSend();
    RunToEnd(host, engine);
    EXPECT_EQ(host.wire, "r\r" + Rows(128, std::string(240, '0')));
    // While dots are scanned, at most one row of 240 dots and its '\r' may be waiting. The row
    // then finished can join it, which gives the limit of 2 * 241 = 482 bytes below.
    EXPECT_LE(host.maxQueuedWhileScanning, 241u);
    EXPECT_LE(host.maxQueued, 2u * 241u);
    // Waiting must not read a dot again or skip one: the count stays at 30720 however long the
    // line takes.
    EXPECT_EQ(host.dotsScanned, 240 * 128);
}

// Ticks are counted here, so the loop is written out. The total must be exactly one tick a dot:
// the start command, the row ends and the end of the frame may not cost a tick of their own.
TEST(Engine, FastLineNeverHoldsTheScanBack)
{
    MemoryHost host;
    SendEngine engine(host);
    engine.StartSend();
    long ticks = 0;
    while (engine.State().SendActive && ticks < 1'000'000) {
        host.Tick(engine);
        ++ticks;
    }
    EXPECT_EQ(ticks, 240 * 128);
}

// The start command is written before the send becomes active. When the host refuses it there is
// nothing to stop, so wasSending is false and later ticks read no dots.
TEST(Engine, RefusedStartCommandStartsNothing)
{
    MemoryHost host;
    host.refuse = true;
    SendEngine engine(host);
    engine.StartSend();
    for (int i = 0; i < 10; ++i)
        host.Tick(engine);
    EXPECT_FALSE(engine.State().SendActive);
    EXPECT_FALSE(host.pacing);
    EXPECT_EQ(host.dotsScanned, 0);
    ASSERT_EQ(host.problems.size(), 1u);
    EXPECT_EQ(host.problems[0].reason, SendProblem::Reason::LineFailed);
    EXPECT_FALSE(host.problems[0].wasSending);
}

TEST(Engine, LineFailingMidSendStopsWithOneMessage)
{
    MemoryHost host;
    // The limit of 1307 bytes lies between the end of the fifth row at 1207 and that of the sixth
    // at 1448.
    host.failAfterBytes = 2 + 5 * 241 + 100; // the sixth row fails
    SendEngine engine(host);
    engine.StartSend();
    RunToEnd(host, engine);
    EXPECT_EQ(host.wire.size(), 2u + 5 * 241);
    const SendState &s = engine.State();
    EXPECT_EQ(s.ScanY, 0);
    EXPECT_TRUE(s.RowBits.empty());
    EXPECT_FALSE(host.pacing);
    ASSERT_EQ(host.problems.size(), 1u);
    EXPECT_EQ(host.problems[0].reason, SendProblem::Reason::LineFailed);
    EXPECT_TRUE(host.problems[0].wasSending);
    EXPECT_EQ(host.problems[0].rowsHandedOver, 5);
}

// Here no write fails; the engine is told of the loss by a call. After 241 ticks one row is out
// and one dot of the next is scanned, so one row is reported and the partial one is never written.
TEST(Engine, LineLostFromOutsideStopsTheSend)
{
    MemoryHost host;
    SendEngine engine(host);
    engine.StartSend();
    for (int i = 0; i < 241; ++i)
        host.Tick(engine);
    engine.ReportLineFailure();
    const std::size_t sent = host.wire.size();
    for (int i = 0; i < 1000; ++i)
        host.Tick(engine);
    EXPECT_EQ(host.wire.size(), sent);
    ASSERT_EQ(host.problems.size(), 1u);
    EXPECT_EQ(host.problems[0].reason, SendProblem::Reason::LineFailed);
    EXPECT_EQ(host.problems[0].rowsHandedOver, 1);
}

} // namespace

#include "engine/pacer.h"

namespace {

using namespace std::chrono_literals;

TEST(Pacer, OwesSixtyFiveStepsAMillisecondAgainstTheClock)
{
    Pacer pacer;
    // Times are passed in and built from a fixed point, so the test neither sleeps nor depends on
    // the real clock.
    const auto t0 = Pacer::Clock::time_point {} + 1h;
    pacer.Start(t0);
    EXPECT_EQ(pacer.Owed(t0), 0);
    EXPECT_EQ(pacer.Owed(t0 + 1ms), 65);
    pacer.Done(65);
    // A late tick is owed what the missed ones would have run.
    EXPECT_EQ(pacer.Owed(t0 + 4ms), 3 * 65);
    pacer.Done(100);
    // What is owed is the steps due since the start less those reported as done: 195 - 100 = 95.
    EXPECT_EQ(pacer.Owed(t0 + 4ms), 3 * 65 - 100);
    // 4.5 ms make 292.5 steps, rounded down to 292; with 65 + 100 already done, 127 are left.
    EXPECT_EQ(pacer.Owed(t0 + 4500us), 4 * 65 + 32 - 165);
}

TEST(Pacer, AStallIsForgivenBeyondAFewRows)
{
    Pacer pacer;
    const auto t0 = Pacer::Clock::time_point {} + 1h;
    pacer.Start(t0);
    // Two seconds would be 130000 steps at the full rate, so the cap decides the result.
    EXPECT_EQ(pacer.Owed(t0 + 2s), Pacer::kMaxOwed);
    // The steps beyond the cap must be dropped for good. If they were only hidden, the next call
    // would again return the cap instead of 65.
    pacer.Done(Pacer::kMaxOwed);
    // After the burst the pace is the nominal one again, not a catch-up of the stall.
    EXPECT_EQ(pacer.Owed(t0 + 2s + 1ms), 65);
}

} // namespace
