// The encoder's view of its input: the bytes before the current position (as far back
// as a window) and the lookahead after it. The input is read where it lies in memory;
// only its last bytes are copied, to a buffer with zeros after them.
#pragma once

#include <cstdint>
#include <memory>

namespace unlha {

class SlidingWindow {
public:
    // Largest lookahead ensure() is asked for.
    static constexpr std::uint32_t kMaxLookahead = 256 * 1024 + 1024;

    // Over `size` bytes (below 2 GiB), which must stay in place while it is used.
    SlidingWindow(std::uint32_t window, const std::uint8_t* bytes, std::uint32_t size);

    // Makes at least `need` bytes (<= kMaxLookahead) follow the current position, or
    // all that are left. Returns how far the contents moved towards the start of data().
    std::uint32_t ensure(std::uint32_t need) {
        if (end_ - pos_ >= need || atEnd_) return 0;
        return copyTail();
    }

    // The bytes; at least 16 readable bytes follow end(), and those past the end of
    // input read as zeros.
    const std::uint8_t* data() const { return data_; }
    std::uint32_t pos() const { return pos_; }
    std::uint32_t end() const { return end_; }
    std::uint32_t lookahead() const { return end_ - pos_; }
    void advance(std::uint32_t n) { pos_ += n; }

    // Whether end() is the end of input.
    bool atEnd() const { return atEnd_; }

private:
    // Bytes of slack at the end of what is read in place.
    static constexpr std::uint32_t kSlack = 16;

    std::uint32_t copyTail();

    std::uint32_t window_;
    const std::uint8_t* data_;
    std::uint32_t size_;  // of the input, counted from data_
    std::uint32_t pos_ = 0;
    std::uint32_t end_;
    bool atEnd_ = false;
    std::unique_ptr<std::uint8_t[]> tail_;
};

}  // namespace unlha
