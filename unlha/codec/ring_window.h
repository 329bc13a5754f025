// The output side of the small-window methods (-lh1-, -lzs-, -lz5-): a ring buffer of
// exactly the dictionary size with a defined initial content, since their streams may
// copy from before the first byte and -lzs- / -lz5- address the ring by position.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "unlha/codec/byte_stream.h"

namespace unlha {

class RingWindow {
public:
    // size: a power of two; start: where the first byte goes. Fill the initial content
    // through data() before the first put().
    RingWindow(std::uint32_t size, std::uint32_t start, ByteWriter& out)
        : buffer_(new std::uint8_t[size]), mask_(size - 1), pos_(start), flushed_(start), out_(out) {}

    std::uint8_t* data() { return buffer_.get(); }
    std::uint32_t position() const { return pos_; }

    void put(std::uint8_t c) {
        buffer_[pos_] = c;
        pos_ = (pos_ + 1) & mask_;
        if (pos_ == 0) wrap();
    }

    // Copies length bytes starting at ring position `from`, byte by byte, so that a copy
    // overlapping its own output repeats it.
    void copy(std::uint32_t from, std::uint32_t length) {
        for (std::uint32_t i = 0; i < length; ++i) put(buffer_[(from + i) & mask_]);
    }

    void finish() {
        if (pos_ > flushed_) out_.write(buffer_.get() + flushed_, pos_ - flushed_);
        flushed_ = pos_;
    }

private:
    void wrap() {
        out_.write(buffer_.get() + flushed_, mask_ + 1 - flushed_);
        flushed_ = 0;
    }

    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t mask_;
    std::uint32_t pos_;
    std::uint32_t flushed_;
    ByteWriter& out_;
};

}  // namespace unlha
