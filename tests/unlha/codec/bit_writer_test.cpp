// The bit writer against a bit-by-bit reference: puts of every width up to the widest,
// runs through a cursor and appended bit strings, across many hand-overs of its buffer.
#include <gtest/gtest.h>

#include <random>

#include "support/codec_io.h"
#include "unlha/codec/bit_writer.h"

namespace unlha::test {
namespace {

// Bits most significant first, packed the simple way.
class ReferenceBits {
public:
    void put(unsigned count, std::uint64_t value) {
        for (unsigned i = count; i-- > 0;) bits_.push_back((value >> i) & 1);
    }
    std::size_t size() const { return bits_.size(); }
    Bytes bytes() const {
        Bytes out((bits_.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        return out;
    }

private:
    std::vector<bool> bits_;
};

std::uint64_t lowBits(std::uint64_t v, unsigned count) { return count ? v >> (64 - count) : 0; }

TEST(BitWriter, PutsCursorRunsAndAppendsMatchTheReference) {
    std::mt19937_64 rng(7);
    MemoryWriter sink;
    ReferenceBits expected;
    {
        BitWriter w(sink);
        // Several hundred KiB: the buffer is handed on many times, at every alignment.
        for (int round = 0; round < 3000; ++round) {
            switch (rng() % 3) {
            case 0: {
                const unsigned count = static_cast<unsigned>(rng() % (BitWriter::kMaxPut + 1));
                const std::uint64_t v = lowBits(rng(), count);
                w.put(count, v);
                expected.put(count, v);
                break;
            }
            case 1: {
                const std::size_t n = rng() % 200;
                BitWriter::Cursor c = w.reserve(n * 7);
                for (std::size_t i = 0; i < n; ++i) {
                    const unsigned count = static_cast<unsigned>(rng() % (BitWriter::kMaxPut + 1));
                    const std::uint64_t v = lowBits(rng(), count);
                    c.put(count, v);
                    expected.put(count, v);
                }
                w.commit(c);
                break;
            }
            default: {
                Bytes piece(rng() % 40 + 1);
                for (auto& b : piece) b = static_cast<std::uint8_t>(rng());
                const std::uint64_t count = rng() % (piece.size() * 8 + 1);
                w.append(piece.data(), count);
                for (std::uint64_t i = 0; i < count; ++i) expected.put(1, (piece[i / 8] >> (7 - i % 8)) & 1);
                break;
            }
            }
            ASSERT_EQ(w.bits(), expected.size()) << "round " << round;
        }
        EXPECT_EQ(w.bytes(), (expected.size() + 7) / 8);
        w.finish();
    }
    EXPECT_GT(sink.data.size(), 256u * 1024);
    EXPECT_EQ(sink.data, expected.bytes());  // the last byte padded with zero bits
}

}  // namespace
}  // namespace unlha::test
