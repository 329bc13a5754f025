// Holds one entry's compressed bytes until the writer copies them into the archive: in
// memory up to a limit, then in an unnamed temporary file in the archive's directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "unlha/archive/file_io.h"
#include "unlha/codec/byte_stream.h"

namespace unlha {

class Spool : public ByteWriter {
public:
    // tempDir is kept by reference (a path copy per entry costs allocations): it must
    // outlive the spool.
    Spool(const std::filesystem::path& tempDir, std::size_t memoryLimit);
    void write(const std::uint8_t* src, std::size_t n) override;
    std::uint64_t size() const { return size_; }
    std::size_t memoryUsed() const { return mem_.capacity(); }
    // Copies everything written so far to out.
    void copyTo(ByteWriter& out);

private:
    void spill();
    const std::filesystem::path& tempDir_;
    std::size_t memoryLimit_;
    std::vector<std::uint8_t> mem_;  // all bytes until spilled, then the unflushed tail
    UniqueFd file_;
    std::uint64_t size_ = 0;
};

}  // namespace unlha
