#include "unlha/codec/segment_encoder.h"

#include "unlha/codec/bit_writer.h"
#include "unlha/codec/block_builder.h"
#include "unlha/codec/crc16.h"
#include "unlha/codec/encoder_levels.h"
#include "unlha/codec/lazy_parser.h"
#include "unlha/codec/match_finder.h"
#include "unlha/codec/optimal_parser.h"

namespace unlha {
namespace {

class VectorWriter : public ByteWriter {
public:
    explicit VectorWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void write(const std::uint8_t* src, std::size_t n) override { bytes_.insert(bytes_.end(), src, src + n); }

private:
    std::vector<std::uint8_t>& bytes_;
};

// Files the history's positions in the hash chains, so that matches reach into it.
void fileHistory(MatchFinder& finder, std::size_t history) {
    const auto n = static_cast<std::uint32_t>(history);
    finder.ensure(n + lh::kMinMatch);
    finder.skip(n, n);
}

// Parses the segment into blocks on `bits`; `end` is given the block encoder, which
// still holds the segment's last block.
template <typename End>
void parseSegment(Method method, int level, const SegmentInput& input, BitWriter& bits, End end) {
    const lh::StreamParams params = lh::streamParams(method);
    const LevelParams lp = levelParams(level, params.window);
    MatchFinder finder(params.window, lp.hashBits, input.bytes.data(), static_cast<std::uint32_t>(input.bytes.size()));
    fileHistory(finder, input.history);
    if (lp.parse == Parse::Optimal) {
        BlockEncoder blocks(params, bits);
        parseOptimal(finder, lp, blocks);
        end(blocks);
    } else {
        BlockBuilder blocks(params, bits, lp.blockSymbols);
        parseLazy(finder, lp, blocks);
        blocks.finish();
        end(blocks.encoder());
    }
}

}  // namespace

SegmentOutput encodeSegment(Method method, int level, const SegmentInput& input) {
    SegmentOutput out;
    out.size = input.bytes.size() - input.history;
    out.crc = crc16(0, input.bytes.data() + input.history, out.size);
    VectorWriter sink(out.bits);
    BitWriter bits(sink);
    parseSegment(method, level, input, bits, [&](BlockEncoder& blocks) {
        if (input.last)
            out.lastBlock = blocks.takeHeld(out.lastStats);
        else
            blocks.flush();
    });
    out.bitCount = bits.bits();
    bits.finish();
    return out;
}

void encodeSegment(Method method, int level, const SegmentInput& input, BitWriter& out) {
    parseSegment(method, level, input, out, [&](BlockEncoder& blocks) {
        if (input.last)
            blocks.finish();
        else
            blocks.flush();
    });
}

}  // namespace unlha
