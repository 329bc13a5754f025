// A ByteReader over the fuzzer's input bytes, shared by the codec fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "unlha/codec/byte_stream.h"

class SpanReader : public unlha::ByteReader {
public:
    SpanReader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        const std::size_t k = n < n_ ? n : n_;
        if (k) std::memcpy(dst, p_, k);  // p_ may be null for an empty input
        p_ += k;
        n_ -= k;
        return k;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};
