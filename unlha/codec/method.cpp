#include "unlha/codec/method.h"

#include <array>

#include "unlha/codec/larc_decoder.h"
#include "unlha/codec/lh1_decoder.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/stored_decoder.h"

namespace unlha {
namespace {

template <Method M>
void blockDecode(std::uint64_t packedSize, std::uint64_t originalSize, ByteReader& in, ByteWriter& out) {
    lhDecode(M, packedSize, originalSize, in, out);
}

struct MethodInfo {
    std::string_view id;
    std::uint32_t window;
    Decoder decode;  // nullptr: not readable
};

// In the order of the enum. -lh2- and -lh3- (experimental LHarc 2 methods) and PMarc's
// -pm1- / -pm2- are known by name only.
constexpr std::array<MethodInfo, 15> kMethods{{
    {"-lh0-", 0, storedDecode},
    {"-lh1-", 4u << 10, lh1Decode},
    {"-lh2-", 0, nullptr},
    {"-lh3-", 0, nullptr},
    {"-lh4-", 4u << 10, blockDecode<Method::Lh4>},
    {"-lh5-", 8u << 10, blockDecode<Method::Lh5>},
    {"-lh6-", 32u << 10, blockDecode<Method::Lh6>},
    {"-lh7-", 64u << 10, blockDecode<Method::Lh7>},
    {"-lhd-", 0, storedDecode},
    {"-lzs-", 2u << 10, lzsDecode},
    {"-lz4-", 0, storedDecode},
    {"-lz5-", 4u << 10, lz5Decode},
    {"-pm0-", 0, storedDecode},
    {"-pm1-", 0, nullptr},
    {"-pm2-", 0, nullptr},
}};

const MethodInfo& info(Method m) { return kMethods[static_cast<std::size_t>(m)]; }

}  // namespace

std::string_view methodId(Method m) { return info(m).id; }

std::optional<Method> methodFromId(std::string_view id) {
    for (std::size_t i = 0; i < kMethods.size(); ++i)
        if (kMethods[i].id == id) return static_cast<Method>(i);
    return std::nullopt;
}

std::uint32_t windowSize(Method m) { return info(m).window; }

Decoder decoderFor(Method m) { return info(m).decode; }

Decoder decoderFor(std::string_view id) {
    const auto m = methodFromId(id);
    return m ? decoderFor(*m) : nullptr;
}

}  // namespace unlha
