#include "unlha/codec/sliding_window.h"

#include <cstring>

namespace unlha {

SlidingWindow::SlidingWindow(std::uint32_t window, const std::uint8_t* bytes, std::uint32_t size)
    : window_(window), data_(bytes), end_(size) {}

// The window before the current position and the rest of the input, then zeros.
std::uint32_t SlidingWindow::copyTail() {
    const std::uint32_t from = pos_ > window_ ? pos_ - window_ : 0;
    const std::uint32_t n = end_ - from;
    tail_.reset(new std::uint8_t[n + kSlack]);
    if (n) std::memcpy(tail_.get(), data_ + from, n);
    std::memset(tail_.get() + n, 0, kSlack);
    data_ = tail_.get();
    pos_ -= from;
    end_ = n;
    atEnd_ = true;
    return from;
}

}  // namespace unlha
