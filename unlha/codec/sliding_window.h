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

    // Makes `need` bytes (<= kMaxLookahead) after the current position and 16 more
    // readable, those past the end of input reading as zeros. Returns how far the
    // contents moved towards the start of data().
    std::uint32_t ensure(std::uint32_t need) {
        if (end_ - pos_ >= need + kSlack || atEnd_) return 0;
        return copyTail();
    }

    // The bytes; end() is the end of input.
    const std::uint8_t* data() const { return data_; }
    std::uint32_t pos() const { return pos_; }
    std::uint32_t end() const { return end_; }
    std::uint32_t lookahead() const { return end_ - pos_; }
    void advance(std::uint32_t n) { pos_ += n; }

    // Whether the rest of the input is in the copy: the contents move no more.
    bool atEnd() const { return atEnd_; }

private:
    // Bytes that may be read past the lookahead: comparisons read eight at a time.
    static constexpr std::uint32_t kSlack = 16;

    std::uint32_t copyTail();

    std::uint32_t window_;
    const std::uint8_t* data_;
    std::uint32_t pos_ = 0;
    std::uint32_t end_;
    bool atEnd_ = false;
    std::unique_ptr<std::uint8_t[]> tail_;
};

}  // namespace unlha
