// lhEncode: parses the input into LZSS symbols and writes them as Huffman blocks.
#include "unlha/codec/bit_writer.h"
#include "unlha/codec/block_builder.h"
#include "unlha/codec/encoder_levels.h"
#include "unlha/codec/lazy_parser.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/lh_format.h"
#include "unlha/codec/match_finder.h"
#include "unlha/codec/optimal_parser.h"

namespace unlha {

EncodeStats lhEncode(Method method, int level, ByteReader& in, ByteWriter& out) {
    const lh::StreamParams params = lh::streamParams(method);
    const LevelParams lp = levelParams(level);
    MatchFinder finder(params.window, lp.hashBits, in);
    BitWriter bits(out);
    if (lp.parse == Parse::Optimal) {
        BlockEncoder blocks(params, bits);
        parseOptimal(finder, lp, blocks);
        blocks.finish();
    } else {
        BlockBuilder blocks(params, bits, lp.blockSymbols);
        parseLazy(finder, lp, blocks);
        blocks.finish();
    }
    bits.finish();
    return {finder.input().bytesRead(), bits.bytes(), finder.input().crc()};
}

}  // namespace unlha
