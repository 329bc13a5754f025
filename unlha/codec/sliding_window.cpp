#include "unlha/codec/sliding_window.h"

#include <cstring>

namespace unlha {

SlidingWindow::SlidingWindow(std::uint32_t window, const std::uint8_t* bytes, std::uint32_t size)
    : window_(window), data_(bytes), size_(size), end_(size > kSlack ? size - kSlack : 0) {}

// The window before the current position and the rest of the input, then zeros.
std::uint32_t SlidingWindow::copyTail() {
    const std::uint32_t from = pos_ > window_ ? pos_ - window_ : 0;
    const std::uint32_t n = size_ - from;
    tail_.reset(new std::uint8_t[n + kSlack]);
    if (n) std::memcpy(tail_.get(), data_ + from, n);
    std::memset(tail_.get() + n, 0, kSlack);
    data_ = tail_.get();
    size_ = n;
    pos_ -= from;
    end_ = n;
    atEnd_ = true;
    return from;
}

}  // namespace unlha
