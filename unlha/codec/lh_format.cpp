#include "unlha/codec/lh_format.h"

#include <stdexcept>

namespace unlha::lh {

StreamParams streamParams(Method m) {
    switch (m) {
    // -lh4- has -lh5-'s codes, so its distances can reach 8 KiB although its encoders
    // keep to 4 KiB: the decoder's window must hold what the codes address.
    case Method::Lh4:
    case Method::Lh5: return {8u << 10, 14, 4};
    case Method::Lh6: return {windowSize(m), 16, 5};
    case Method::Lh7: return {windowSize(m), 17, 5};
    default: break;
    }
    throw std::invalid_argument("not an -lh4- to -lh7- method");
}

}  // namespace unlha::lh
