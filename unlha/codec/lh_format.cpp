#include "unlha/codec/lh_format.h"

#include <stdexcept>

namespace unlha::lh {

StreamParams streamParams(Method m) {
    switch (m) {
    case Method::Lh5: return {windowSize(m), 14, 4};
    case Method::Lh6: return {windowSize(m), 16, 5};
    case Method::Lh7: return {windowSize(m), 17, 5};
    default: break;
    }
    throw std::invalid_argument("not an -lh5-, -lh6- or -lh7- method");
}

}  // namespace unlha::lh
