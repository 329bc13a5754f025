#include "unlha/codec/bit_reader.h"

#include <algorithm>

#include "unlha/codec/lh_codec.h"

namespace unlha {
namespace {
// Zero bytes past the end a peeking decoder may see; beyond this it has consumed them.
constexpr unsigned kMaxPadding = 16;
}  // namespace

BitReader::BitReader(ByteReader& in, std::uint64_t limit)
    : in_(in), buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(limit, 64 * 1024)) + 8), remaining_(limit) {}

std::uint8_t BitReader::nextByte() {
    if (pos_ < fill_) return buffer_[pos_++];
    if (remaining_ == 0) {
        if (++padding_ > kMaxPadding) throw FormatError("compressed data ends before the file does");
        return 0;
    }
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size()));
    std::size_t got = 0;
    while (got < want) {
        const std::size_t n = in_.read(buffer_.data() + got, want - got);
        if (n == 0) throw FormatError("compressed data is truncated");
        got += n;
    }
    remaining_ -= got;
    pos_ = 0;
    fill_ = got;
    return buffer_[pos_++];
}

void BitReader::refillSlow() {
    while (count_ <= 56) {
        acc_ |= static_cast<std::uint64_t>(nextByte()) << (56 - count_);
        count_ += 8;
    }
}

void BitReader::checkWithinStream() const {
    if (padding_ * 8 > count_) throw FormatError("compressed data ends before the file does");
}

}  // namespace unlha
