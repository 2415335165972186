// The stream decoder over streams held in memory: clean and damaged, whole and in pieces.
#include "engine/streamdecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// What the decoder reported, with every frame copied as it ended.
class Collector : public StreamDecoder::Listener
{
public:
    void FrameStarted(const DecodedFrame &frame) override { started.push_back(frame.number); }
    void FrameEnded(const DecodedFrame &frame) override { frames.push_back(frame); }
    void Found(const Finding &finding) override { findings.push_back(finding); }

    std::vector<int> started;
    std::vector<DecodedFrame> frames;
    std::vector<Finding> findings;
};

struct FrameSeen
{
    bool complete = false;
    std::string dots;
};

} // namespace

bool operator==(const Finding &a, const Finding &b)
{
    return std::tie(a.kind, a.offset, a.frame, a.row, a.column, a.count, a.byte)
        == std::tie(b.kind, b.offset, b.frame, b.row, b.column, b.count, b.byte);
}

void PrintTo(const Finding &f, std::ostream *os)
{
    *os << "{kind " << int(f.kind) << ", offset " << f.offset << ", frame " << f.frame << ", row "
        << f.row << ", column " << f.column << ", count " << f.count << ", byte " << int(f.byte)
        << "}";
}

namespace {

// Feeds the stream in pieces of `piece` bytes (0: all at once), then ends it.
Collector Decode(const std::string &stream, std::size_t piece, int width = 4, int height = 2)
{
    Collector seen;
    StreamDecoder decoder(seen, width, height);
    if (piece == 0)
        decoder.Feed(stream);
    for (std::size_t at = 0; piece != 0 && at < stream.size(); at += piece)
        decoder.Feed(std::string_view(stream).substr(at, piece));
    decoder.Finish();
    return seen;
}

// Frames of 4 x 2 dots: a clean one is "r\r0101\r1010\r", 12 bytes.
const std::string kClean = "r\r0101\r1010\r";

struct DamageCase
{
    const char *name;
    std::string stream;
    std::vector<Finding> findings;
    std::vector<FrameSeen> frames;
};

using K = FindingKind;

const DamageCase kCases[] = {
    { "Clean", kClean, {}, { { true, "01011010" } } },
    { "TwoCleanFrames",
      kClean + "r\r1111\r0000\r",
      {},
      { { true, "01011010" }, { true, "11110000" } } },
    { "GarbageBeforeStart",
      "xy" + kClean,
      { { K::DataBeforeStart, 0, 1, -1, -1, 2 } },
      { { true, "01011010" } } },
    { "LoneRBeforeStart",
      "r" + kClean,
      { { K::DataBeforeStart, 0, 1, -1, -1, 1 } },
      { { true, "01011010" } } },
    { "CrLfBetweenFrames",
      kClean + "\r\n" + kClean,
      { { K::DataBeforeStart, 12, 2, -1, -1, 2 } },
      { { true, "01011010" }, { true, "01011010" } } },
    { "RowAfterLastRow",
      kClean + "0101\r",
      { { K::DataBeforeStart, 12, 2, -1, -1, 5 } },
      { { true, "01011010" } } },
    { "OnlyGarbage", "hello", { { K::DataBeforeStart, 0, 1, -1, -1, 5 } }, {} },
    { "Empty", "", {}, {} },
    // Reported once, at the first dot past the width; the extra dots are dropped.
    { "RowTooLong",
      "r\r010111\r1010\r",
      { { K::RowTooLong, 6, 1, 0, 4 } },
      { { true, "01011010" } } },
    { "RowTooShort",
      "r\r01\r1010\r",
      { { K::RowTooShort, 4, 1, 0, 2, 2 } },
      { { true, "01  1010" } } },
    { "EmptyRow", "r\r0101\r\r", { { K::RowTooShort, 7, 1, 1, 0, 0 } }, { { true, "0101    " } } },
    { "ForeignByte",
      "r\r01x01\r1010\r",
      { { K::ForeignByte, 4, 1, 0, 2, 0, 'x' } },
      { { true, "01011010" } } },
    { "StrayRInRow",
      "r\r01r01\r1010\r",
      { { K::ForeignByte, 4, 1, 0, 2, 0, 'r' } },
      { { true, "01011010" } } },
    { "LineFeedsAfterRows",
      "r\r0101\r\n1010\r\n",
      { { K::LineFeed, 7, 1, 1, 0 }, { K::DataBeforeStart, 13, 2, -1, -1, 1 } },
      { { true, "01011010" } } },
    { "StartInRow",
      "r\r0101\r10r\r1111\r0000\r",
      { { K::StartInFrame, 9, 1, 1, 2 } },
      { { false, "010110  " }, { true, "11110000" } } },
    { "StartRightAfterStart",
      "r\rr\r0101\r1010\r",
      { { K::StartInFrame, 2, 1, 0, 0 } },
      { { false, "        " }, { true, "01011010" } } },
    { "StreamEndsInRow",
      "r\r0101\r10",
      { { K::FrameCutShort, 9, 1, 1, 2 } },
      { { false, "010110  " } } },
    { "StreamEndsAfterStart",
      "r\r",
      { { K::FrameCutShort, 2, 1, 0, 0 } },
      { { false, "        " } } },
    { "StreamEndsOnR",
      "r\r0101\r1010r",
      { { K::ForeignByte, 11, 1, 1, 4, 0, 'r' }, { K::FrameCutShort, 12, 1, 1, 4 } },
      { { false, "01011010" } } },
    // A dot the second frame leaves unwritten keeps what the first frame wrote there.
    { "ShortRowKeepsLastFrame",
      kClean + "r\r11\r0000\r",
      { { K::RowTooShort, 16, 2, 0, 2, 2 } },
      { { true, "01011010" }, { true, "11010000" } } },
};

class DamagedStream : public ::testing::TestWithParam<std::tuple<DamageCase, std::size_t>>
{
};

TEST_P(DamagedStream, FindingsAndFramesAtExactOffsets)
{
    const auto &[c, piece] = GetParam();
    const Collector seen = Decode(c.stream, piece);

    EXPECT_EQ(seen.findings, c.findings);
    ASSERT_EQ(seen.frames.size(), c.frames.size());
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        EXPECT_EQ(seen.frames[i].number, int(i + 1));
        EXPECT_EQ(seen.frames[i].complete, c.frames[i].complete);
        EXPECT_EQ(seen.frames[i].dots, c.frames[i].dots);
    }
    EXPECT_EQ(seen.started.size(), seen.frames.size()); // every frame started also ends
}

// Whole, and in pieces that split the start command and rows everywhere.
INSTANTIATE_TEST_SUITE_P(Streams, DamagedStream,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(0, 1, 2, 3, 5)),
                         [](const auto &info) {
                             const std::size_t piece = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name)
                                 + (piece == 0 ? "_Whole" : "_Pieces" + std::to_string(piece));
                         });

// A row that never ends: more dots than a 32-bit count holds, fed in pieces as a reader
// would. The dots past the width are dropped and reported once, and the byte that ends the
// run is reported at its true column.
struct EndlessRowCase
{
    const char *name;
    std::string after; // what follows the run of dots
    std::vector<Finding> findings; // after the one for the long row
    bool complete;
};

constexpr std::int64_t kEndlessDots = (std::int64_t(1) << 31) + 300;
constexpr std::int64_t kRunEnd = 6 + kEndlessDots; // "r\r0110", then the run
constexpr std::int64_t kRunColumn = 4 + kEndlessDots;

// Built field by field: a column past 2^31 does not fit every type of the fields.
Finding At(FindingKind kind, std::int64_t offset, std::int64_t frame, int row, std::int64_t column,
           char byte = 0)
{
    Finding f;
    f.kind = kind;
    f.offset = offset;
    f.frame = frame;
    f.row = row;
    f.column = column;
    f.byte = byte;
    return f;
}

const EndlessRowCase kEndlessRows[] = {
    { "EndedByCr", "\r1001\r", {}, true },
    { "EndedByForeignByte",
      "x\r1001\r",
      { At(K::ForeignByte, kRunEnd, 1, 0, kRunColumn, 'x') },
      true },
    { "EndedByStreamEnd", "", { At(K::FrameCutShort, kRunEnd, 1, 0, kRunColumn) }, false },
};

class EndlessRow : public ::testing::TestWithParam<EndlessRowCase>
{
};

TEST_P(EndlessRow, DotsPastTheWidthAreCountedNotStored)
{
    const EndlessRowCase &c = GetParam();
    Collector seen;
    StreamDecoder decoder(seen, 4, 2);
    decoder.Feed("r\r0110");
    // Pieces that do not divide the run, so its end falls inside one.
    const std::string piece((1 << 20) + 7, '1');
    std::int64_t left = kEndlessDots;
    for (; left >= std::int64_t(piece.size()); left -= std::int64_t(piece.size()))
        decoder.Feed(piece);
    decoder.Feed(piece.substr(0, std::size_t(left)) + c.after);
    decoder.Finish();

    std::vector<Finding> findings { { K::RowTooLong, 6, 1, 0, 4 } };
    findings.insert(findings.end(), c.findings.begin(), c.findings.end());
    EXPECT_EQ(seen.findings, findings);
    ASSERT_EQ(seen.frames.size(), 1u);
    EXPECT_EQ(seen.frames[0].complete, c.complete);
    EXPECT_EQ(seen.frames[0].dots, c.complete ? "01101001" : "0110    ");
    EXPECT_EQ(decoder.Offset(), kRunEnd + std::int64_t(c.after.size()));
}

INSTANTIATE_TEST_SUITE_P(Streams, EndlessRow, ::testing::ValuesIn(kEndlessRows),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StreamDecoder, FrameCountsItsFindingsAndOffsets)
{
    const Collector seen = Decode("ab" + kClean + "r\r0x101\r1010\r\n", 0);
    ASSERT_EQ(seen.frames.size(), 2u);
    EXPECT_EQ(seen.frames[0].findings, 0); // the stray bytes come before it
    EXPECT_EQ(seen.frames[0].startOffset, 2);
    EXPECT_EQ(seen.frames[0].endOffset, 14);
    EXPECT_EQ(seen.frames[1].findings, 1);
    EXPECT_EQ(seen.frames[1].startOffset, 14);
    EXPECT_EQ(seen.frames[1].endOffset, 27);
    EXPECT_EQ(seen.frames[1].rowsEnded, 2);
}

// A full-size frame as the sender writes it, read back dot for dot at the largest size.
TEST(StreamDecoder, LargestFrameRoundTrips)
{
    const int width = 255;
    const int height = 241;
    std::string stream(LineProtocol::kStartCommand);
    std::string expected;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char dot = (x * 7 + y * 3) % 5 == 0 ? '1' : '0';
            stream += dot;
            expected += dot;
        }
        stream += LineProtocol::kRowEnd;
    }
    ASSERT_EQ(long(stream.size()), LineProtocol::FrameBytes(width, height));

    const Collector seen = Decode(stream, 4096, width, height);
    EXPECT_TRUE(seen.findings.empty());
    ASSERT_EQ(seen.frames.size(), 1u);
    EXPECT_TRUE(seen.frames[0].complete);
    EXPECT_EQ(seen.frames[0].dots, expected);
    EXPECT_EQ(seen.frames[0].Dot(254, 240), expected.back());
}

TEST(StreamDecoder, SizeIsBroughtIntoTheDevicesLimits)
{
    Collector seen;
    const StreamDecoder tooBig(seen, 1000, 0);
    EXPECT_EQ(tooBig.Current().width, 255);
    EXPECT_EQ(tooBig.Current().height, 1);
}

// A live reader reports bytes after a frame when the line goes quiet; what follows is a new run.
TEST(StreamDecoder, StrayBytesReportedWhenTheLineGoesQuiet)
{
    Collector seen;
    StreamDecoder decoder(seen, 4, 2);
    decoder.Feed(kClean + "\n");
    decoder.ReportStrayBytes();
    const std::vector<Finding> quiet { { FindingKind::DataBeforeStart, 12, 2, -1, -1, 1 } };
    EXPECT_EQ(seen.findings, quiet);

    decoder.ReportStrayBytes(); // nothing held back: nothing more
    decoder.Feed("xyr");
    decoder.ReportStrayBytes(); // the 'r' may begin a start command: held back
    decoder.Feed("\r");
    const std::vector<Finding> all { quiet[0], { FindingKind::DataBeforeStart, 13, 2, -1, -1, 2 } };
    EXPECT_EQ(seen.findings, all);
    EXPECT_TRUE(decoder.InFrame());
}

// The window follows the row being written between reads.
TEST(StreamDecoder, CurrentRowFollowsTheStream)
{
    Collector seen;
    StreamDecoder decoder(seen, 4, 3);
    EXPECT_FALSE(decoder.InFrame());
    decoder.Feed("r\r0101\r10");
    EXPECT_TRUE(decoder.InFrame());
    EXPECT_EQ(decoder.CurrentRow(), 1);
    EXPECT_EQ(decoder.Current().dots.substr(0, 6), "010110");
    EXPECT_EQ(decoder.Offset(), 9);
    decoder.Feed("10\r1111\r");
    EXPECT_FALSE(decoder.InFrame());
    EXPECT_EQ(seen.frames.size(), 1u);
}

} // namespace
