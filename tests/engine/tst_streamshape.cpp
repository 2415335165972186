// The size a stream's own rows and frames agree on, fed whole and in pieces.
#include "engine/streamshape.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

namespace {

struct Case
{
    const char *name;
    std::string stream;
    // Empty when the stream gives no one size, because its rows or frames disagree or it has no
    // start command.
    std::optional<StreamShape::Size> size;
};

const Case kCases[] = {
    { "two frames of 4x2", "r\r0101\r1010\rr\r0000\r1111\r", StreamShape::Size { 4, 2 } },
    { "CR LF line ends", "r\r0101\r\n1010\r\n", StreamShape::Size { 4, 2 } },
    { "noise before the first frame", "AT\r\nr\r01\r10\r01\r", StreamShape::Size { 2, 3 } },
    { "rows of two lengths", "r\r0101\r101\r", std::nullopt },
    { "frames of two heights", "r\r01\r10\rr\r01\r", std::nullopt },
    { "no start command", "0101\r1010\r", std::nullopt },
    { "rows wider than any frame", "r\r" + std::string(256, '0') + "\r", std::nullopt },
};

class StreamShapeTest : public testing::TestWithParam<Case>
{
};

TEST_P(StreamShapeTest, AgreedSize)
{
    const Case &c = GetParam();
    // Piece 0 stands for a single Feed of the whole stream. Pieces of 1 part a CR from its LF and
    // an "r" from its line end, and pieces of 3 cut rows at shifting places.
    for (const std::size_t piece : { std::size_t(0), std::size_t(1), std::size_t(3) }) {
        StreamShape shape;
        if (piece == 0)
            shape.Feed(c.stream);
        // The test on piece keeps size 0 out of this loop, where at would never advance. The last
        // piece may be shorter, since substr stops at the end.
        for (std::size_t at = 0; piece != 0 && at < c.stream.size(); at += piece)
            shape.Feed(std::string_view(c.stream).substr(at, piece));
        shape.Finish();
        EXPECT_EQ(shape.Suggested(), c.size) << "in pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamShapeTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) {
                             std::string name = info.param.name;
                             // Parameterised test names may hold only letters, digits and
                             // underscores, and must differ: "two frames of 4x2" becomes
                             // "two_frames_of_4x2".
                             for (char &c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

} // namespace
