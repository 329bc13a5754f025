// Compression methods of LZH entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace unlha {

enum class Method : std::uint8_t { Lh0, Lh5, Lh6, Lh7, Lhd };

// The five-character method id as stored in a header, e.g. "-lh5-".
std::string_view methodId(Method m);
std::optional<Method> methodFromId(std::string_view id);

// Dictionary (window) size in bytes: 8 KiB, 32 KiB, 64 KiB; 0 for -lh0- and -lhd-.
std::uint32_t windowSize(Method m);

}  // namespace unlha
