#include "unlha/codec/stored_decoder.h"

#include <algorithm>
#include <vector>

#include "unlha/codec/lh_codec.h"

namespace unlha {

void storedDecode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out) {
    if (packedSize != originalSize) throw FormatError("stored data whose size differs from the file's");
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(packedSize, 256 * 1024)));
    for (std::uint64_t left = packedSize; left > 0;) {
        const std::size_t n = in.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size())));
        if (n == 0) throw FormatError("stored data is truncated");
        out.write(buffer.data(), n);
        left -= n;
    }
}

}  // namespace unlha
