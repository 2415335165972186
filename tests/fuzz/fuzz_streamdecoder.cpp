// libFuzzer target: the stream decoder, and the count of the size its rows suggest, on any
// bytes, at a frame size the input picks. Besides crashes and the sanitizers' findings, it
// stops when the stream fed whole and the same stream fed in pieces are told apart in any
// frame, finding or suggested size (a reader gets bytes in pieces of any size), or when a
// frame's dots are not its width times its height.
//
// Input: a byte for the width, one for the height, one that picks the pieces, then the stream.

#include "engine/streamdecoder.h"
#include "engine/streamshape.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Everything the decoder told, written out so that two runs compare as strings.
class Transcript : public StreamDecoder::Listener
{
public:
    void FrameStarted(const DecodedFrame &frame) override
    {
        Line("start " + std::to_string(frame.number) + " @" + std::to_string(frame.startOffset));
    }
    void FrameEnded(const DecodedFrame &frame) override
    {
        if (frame.dots.size() != std::size_t(frame.width) * std::size_t(frame.height)) {
            std::fprintf(stderr, "frame %lld has %zu dots for %d x %d\n", (long long)frame.number,
                         frame.dots.size(), frame.width, frame.height);
            std::abort();
        }
        Line("end " + std::to_string(frame.number) + " " + std::to_string(frame.startOffset) + ".."
             + std::to_string(frame.endOffset) + " rows " + std::to_string(frame.rowsEnded)
             + (frame.complete ? " complete" : " cut") + " findings "
             + std::to_string(frame.findings) + " " + frame.dots);
    }
    void Found(const Finding &f) override
    {
        Line("finding " + std::to_string(int(f.kind)) + " @" + std::to_string(f.offset) + " frame "
             + std::to_string(f.frame) + " row " + std::to_string(f.row) + " column "
             + std::to_string(f.column) + " count " + std::to_string(f.count) + " byte "
             + std::to_string(int(f.byte)));
    }

    std::string text;

private:
    void Line(const std::string &line) { text += line + '\n'; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    // Small frames, so that short inputs reach every state; the decoder brings any size into
    // the device's limits anyway.
    const int width = 1 + data[0] % 16;
    const int height = 1 + data[1] % 8;
    unsigned pieces = data[2];
    const std::string_view stream(reinterpret_cast<const char *>(data) + 3, size - 3);

    Transcript whole;
    StreamDecoder once(whole, width, height);
    once.Feed(stream);
    once.Finish();
    StreamShape shapeOnce;
    shapeOnce.Feed(stream);
    shapeOnce.Finish();

    Transcript split;
    StreamDecoder inPieces(split, width, height);
    StreamShape shapeInPieces;
    for (std::size_t at = 0; at < stream.size();) {
        // Piece sizes in an order the input picks; an empty piece is a read of nothing, a
        // long one lets the decoder take runs of dots eight bytes at a time.
        static constexpr std::size_t kSizes[] = { 0, 1, 2, 3, 5, 8, 13, 64 };
        const std::size_t piece = kSizes[pieces % 8];
        pieces = pieces * 5 + 3;
        inPieces.Feed(stream.substr(at, piece));
        shapeInPieces.Feed(stream.substr(at, piece));
        at += piece;
    }
    inPieces.Finish();
    shapeInPieces.Finish();
    if (shapeOnce.Suggested() != shapeInPieces.Suggested()) {
        std::fprintf(stderr, "the suggested size differs fed whole and in pieces\n");
        std::abort();
    }

    if (whole.text != split.text || once.Offset() != inPieces.Offset()) {
        std::fprintf(stderr, "fed whole:\n%s\nfed in pieces:\n%s\n", whole.text.c_str(),
                     split.text.c_str());
        std::abort();
    }
    return 0;
}
