// The encoder's view of its input: the last window's worth of history before the
// current position and a bounded lookahead after it, refilled from a ByteReader.
// The whole input is never held; the buffer is a window plus a fixed span.
#pragma once

#include <cstdint>
#include <memory>

#include "unlha/codec/byte_stream.h"

namespace unlha {

class SlidingWindow {
public:
    // Largest lookahead ensure() can provide.
    static constexpr std::uint32_t kMaxLookahead = 256 * 1024 + 1024;

    SlidingWindow(std::uint32_t window, ByteReader& in);

    // Reads until at least `need` bytes (<= kMaxLookahead) follow the current position
    // or the input ends. Returns how far the buffer contents moved towards its start.
    std::uint32_t ensure(std::uint32_t need) {
        if (end_ - pos_ >= need || eof_) return 0;
        return refill();
    }

    // The buffer; at least 16 readable bytes follow end().
    const std::uint8_t* data() const { return buffer_.get(); }
    std::uint32_t pos() const { return pos_; }
    std::uint32_t end() const { return end_; }
    std::uint32_t lookahead() const { return end_ - pos_; }
    void advance(std::uint32_t n) { pos_ += n; }

    bool atEnd() const { return eof_; }

private:
    std::uint32_t refill();

    ByteReader& in_;
    std::uint32_t window_;
    // Left uninitialised: only bytes read in (and the zeroed tail) are ever looked at,
    // and a small file then touches only a few pages of it.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::uint32_t capacity_;  // usable bytes of buffer_, 16 more follow
    std::uint32_t pos_ = 0;
    std::uint32_t end_ = 0;
    bool eof_ = false;
};

}  // namespace unlha
