// Small POSIX file helpers the archive code streams through: fixed-size buffers only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "unlha/archive/archive_error.h"
#include "unlha/codec/byte_stream.h"

namespace unlha {

inline constexpr std::size_t kIoBufferSize = 256 << 10;

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept;
    ~UniqueFd();
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Reads bytes [offset, offset + length) of fd with pread, so several readers may share one
// descriptor. A short file is reported as `errorKind` (Damaged for archives).
class RangeReader : public ByteReader {
public:
    RangeReader(int fd, std::uint64_t offset, std::uint64_t length, std::string what);
    std::size_t read(std::uint8_t* dst, std::size_t n) override;

private:
    int fd_;
    std::uint64_t pos_, left_;
    std::string what_;
};

// Reads a source file sequentially, at most `limit` bytes; errors are SourceRead.
// Counts the bytes it handed out. `what` is kept by reference (a copy per file costs an
// allocation): it must outlive the reader.
class SourceReader : public ByteReader {
public:
    SourceReader(int fd, std::uint64_t limit, const std::string& what);
    std::size_t read(std::uint8_t* dst, std::size_t n) override;
    std::uint64_t consumed() const { return consumed_; }

private:
    int fd_;
    std::uint64_t left_, consumed_ = 0;
    const std::string& what_;
};

// Reads n bytes held in memory by the caller.
class MemoryReader : public ByteReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t n) : data_(data), left_(n) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override;

private:
    const std::uint8_t* data_;
    std::size_t left_;
};

// Buffered sequential writer to a new file, or appending to a descriptor the caller owns
// from its current position; write errors map to NoSpace/ReadOnly/Io.
class OutputFile : public ByteWriter {
public:
    explicit OutputFile(const std::filesystem::path& path);
    OutputFile(int fd, std::string what);
    void write(const std::uint8_t* src, std::size_t n) override;
    // Bytes written by this writer (offsets are relative to where it started).
    std::uint64_t offset() const { return offset_; }
    // Overwrites already written bytes (a header whose CRC is known only after its data).
    void patch(std::uint64_t at, const std::vector<std::uint8_t>& bytes);
    // Flushes; a file of its own it also fsyncs and closes, while a borrowed descriptor
    // stays open and unsynced. The file is complete only after this returned.
    void finish();

private:
    void flush();
    std::string path_;
    UniqueFd owned_;
    int fd_ = -1;
    std::vector<std::uint8_t> buf_;
    std::uint64_t base_ = 0, offset_ = 0, flushed_ = 0;
};

// Passes bytes on while computing their CRC-16 and count.
class CrcWriter : public ByteWriter {
public:
    explicit CrcWriter(ByteWriter* next) : next_(next) {}
    void write(const std::uint8_t* src, std::size_t n) override;
    std::uint16_t crc() const { return crc_; }
    std::uint64_t count() const { return count_; }

private:
    ByteWriter* next_;  // may be null: count and CRC only
    std::uint16_t crc_ = 0;
    std::uint64_t count_ = 0;
};

// Copies everything `in` yields to `out`; returns the byte count.
std::uint64_t copyStream(ByteReader& in, ByteWriter& out);

}  // namespace unlha
