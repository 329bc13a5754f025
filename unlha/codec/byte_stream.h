// Byte sources and sinks the codec and the archive code stream through, so that no
// file is ever held whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unlha {

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Reads up to n bytes; fewer only at the end of the data (0 = end). Throws on I/O errors.
    virtual std::size_t read(std::uint8_t* dst, std::size_t n) = 0;
};

class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // Writes all n bytes or throws.
    virtual void write(const std::uint8_t* src, std::size_t n) = 0;
};

}  // namespace unlha
