// lhDecode: the block decoder of -lh4- to -lh7-.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "unlha/codec/bit_reader.h"
#include "unlha/codec/huffman_decoder.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/lh_format.h"

namespace unlha {
namespace {

using namespace lh;

// Decoded bytes collect here; whenever a chunk is full it goes to the writer and the
// last window's worth moves to the front, where matches can still reach it.
class OutputWindow {
public:
    // Sized for what is to come, so that many small files each touch little memory.
    // Uninitialised: a match may only reach bytes already decoded.
    OutputWindow(std::uint32_t window, std::uint64_t originalSize, ByteWriter& out)
        : window_(window),
          buffer_(new std::uint8_t[std::min<std::uint64_t>(originalSize, window + kChunk) + kMaxMatch + 8]),
          out_(out) {}

    void literal(std::uint8_t c) { buffer_[pos_++] = c; }

    void copy(std::uint32_t distance, std::uint32_t length) {
        std::uint8_t* dst = buffer_.get() + pos_;
        const std::uint8_t* src = dst - distance;
        if (distance >= 8) {
            // Whole words; the slack after the buffer's end absorbs the overshoot.
            for (std::uint32_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
        } else {
            for (std::uint32_t i = 0; i < length; ++i) dst[i] = src[i];
        }
        pos_ += length;
    }

    // Hands full chunks on; call after every symbol.
    void maybeFlush() {
        if (pos_ >= window_ + kChunk) {
            out_.write(buffer_.get() + flushed_, pos_ - flushed_);
            std::memmove(buffer_.get(), buffer_.get() + pos_ - window_, window_);
            pos_ = window_;
            flushed_ = window_;
        }
    }

    void finish() {
        if (pos_ > flushed_) out_.write(buffer_.get() + flushed_, pos_ - flushed_);
        flushed_ = pos_;
    }

private:
    static constexpr std::uint32_t kChunk = 128 * 1024;
    std::uint32_t window_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t pos_ = 0;
    std::size_t flushed_ = 0;
    ByteWriter& out_;
};

// The code tables, kept per thread from block to block and entry to entry: each build
// overwrites only what its code needs, so nothing is allocated or cleared per block.
struct CodeTables {
    HuffmanDecoder t{8};
    HuffmanDecoder c{12};
    HuffmanDecoder p{8};
};

CodeTables& keptTables() {
    thread_local CodeTables tables;
    return tables;
}

class BlockDecoder {
public:
    BlockDecoder(const StreamParams& params, BitReader& in) : params_(params), in_(in) {}

    // Reads a block header; returns its symbol count.
    std::uint32_t readHeader() {
        const std::uint32_t symbols = in_.get(16);
        readLengths(tCode_, kNT, kTBits, kTSpecial);
        readCLengths();
        readLengths(pCode_, params_.np, params_.pbits, -1);
        return symbols;
    }

    int decodeC() { return cCode_.decode(in_); }

    // Distance of a match, after its C symbol.
    std::uint32_t decodeDistance() {
        const int j = pCode_.decode(in_);
        if (j <= 1) return static_cast<std::uint32_t>(j) + 1;
        return ((1u << (j - 1)) | in_.get(static_cast<unsigned>(j - 1))) + 1;
    }

private:
    // T or P lengths: a count, then each length in 3 bits, 7 and more in unary.
    void readLengths(HuffmanDecoder& code, int alphabet, int countBits, int special) {
        const auto n = static_cast<int>(in_.get(static_cast<unsigned>(countBits)));
        if (n == 0) {
            const auto symbol = static_cast<int>(in_.get(static_cast<unsigned>(countBits)));
            if (symbol >= alphabet) throw FormatError("bad one-symbol code");
            code.buildSingle(symbol);
            return;
        }
        if (n > alphabet) throw FormatError("bad code length count");
        std::array<std::uint8_t, kNT> lengths{};  // kNT >= every P alphabet
        int i = 0;
        while (i < n) {
            in_.refill();
            unsigned len = in_.peek(3);
            in_.skip(3);
            if (len == 7) {
                while (in_.get(1)) {
                    if (++len > kMaxCodeLength) throw FormatError("code length out of range");
                }
            }
            lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(len);
            if (i == special) i += static_cast<int>(in_.get(2));
        }
        code.build(std::span(lengths.data(), static_cast<std::size_t>(alphabet)));
    }

    void readCLengths() {
        const auto n = static_cast<int>(in_.get(kCBits));
        if (n == 0) {
            const auto symbol = static_cast<int>(in_.get(kCBits));
            if (symbol >= kNC) throw FormatError("bad one-symbol code");
            cCode_.buildSingle(symbol);
            return;
        }
        if (n > kNC) throw FormatError("bad code length count");
        std::array<std::uint8_t, kNC> lengths{};
        int i = 0;
        while (i < n) {
            in_.refill();
            const int t = tCode_.decode(in_);
            if (t > 2) {
                lengths[static_cast<std::size_t>(i++)] = static_cast<std::uint8_t>(t - 2);
                continue;
            }
            const int run = t == 0 ? 1 : t == 1 ? static_cast<int>(in_.get(4)) + 3
                                                : static_cast<int>(in_.get(9)) + 20;
            if (i + run > n) throw FormatError("code length run too long");
            i += run;  // lengths are already zero
        }
        cCode_.build(lengths);
    }

    const StreamParams& params_;
    BitReader& in_;
    CodeTables& tables_ = keptTables();
    HuffmanDecoder& tCode_ = tables_.t;
    HuffmanDecoder& cCode_ = tables_.c;
    HuffmanDecoder& pCode_ = tables_.p;
};

}  // namespace

void lhDecode(Method method, std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out) {
    const StreamParams params = streamParams(method);
    BitReader bits(in, packedSize);
    BlockDecoder block(params, bits);
    OutputWindow window(params.window, originalSize, out);

    std::uint64_t produced = 0;
    std::uint32_t left = 0;  // symbols left in the current block
    while (produced < originalSize) {
        if (left == 0) {
            left = block.readHeader();
            bits.checkWithinStream();
            if (left == 0) continue;
        }
        --left;
        bits.refill();
        const int c = block.decodeC();
        if (c < 256) {
            window.literal(static_cast<std::uint8_t>(c));
            ++produced;
        } else {
            const auto length = static_cast<std::uint32_t>(c - 256 + kMinMatch);
            const std::uint32_t distance = block.decodeDistance();
            if (distance > produced) throw FormatError("match reaches before the start of the data");
            if (length > originalSize - produced) throw FormatError("data longer than its declared size");
            window.copy(distance, length);
            produced += length;
        }
        window.maybeFlush();
    }
    bits.checkWithinStream();
    window.finish();
}

}  // namespace unlha
