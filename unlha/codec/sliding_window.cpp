#include "unlha/codec/sliding_window.h"

#include <cstring>

namespace unlha {

SlidingWindow::SlidingWindow(std::uint32_t window, ByteReader& in)
    : in_(in),
      window_(window),
      buffer_(new std::uint8_t[window + 2 * kMaxLookahead + 16]),
      capacity_(window + 2 * kMaxLookahead) {}

std::uint32_t SlidingWindow::refill() {
    std::uint32_t shift = 0;
    if (pos_ > window_ && capacity_ - end_ < kMaxLookahead) {
        shift = pos_ - window_;
        std::memmove(buffer_.get(), buffer_.get() + shift, end_ - shift);
        pos_ -= shift;
        end_ -= shift;
    }
    while (end_ < capacity_) {
        const std::size_t n = in_.read(buffer_.get() + end_, capacity_ - end_);
        if (n == 0) {
            eof_ = true;
            break;
        }
        end_ += static_cast<std::uint32_t>(n);
    }
    std::memset(buffer_.get() + end_, 0, 16);
    return shift;
}

}  // namespace unlha
