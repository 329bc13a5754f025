#include "unlha/codec/bit_writer.h"

namespace unlha {

BitWriter::BitWriter(ByteWriter& out) : out_(out), buffer_(new std::uint8_t[kBufferSize + 8]) {}

void BitWriter::drain() {
    if (fill_ == 0) return;
    out_.write(buffer_.get(), fill_);
    written_ += fill_;
    fill_ = 0;
}

void BitWriter::limit(std::uint64_t bytes) {
    // b bits are ceil(b / 8) bytes: the limit's bytes from 8 * bytes - 7 bits on.
    if (bytes > kNoLimit / 8)
        limitBits_ = kNoLimit;
    else
        limitBits_ = bytes == 0 ? 0 : bytes * 8 - 7;
}

void BitWriter::finish() {
    if (pending_ > 0) {
        buffer_[fill_++] = static_cast<std::uint8_t>(acc_ << (8 - pending_));
        pending_ = 0;
    }
    drain();
}

}  // namespace unlha
