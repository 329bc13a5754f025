// One archive member as the reader found it (or as a copy item carries it over).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "unlha/codec/method.h"

namespace unlha {

struct Entry {
    std::string name;          // stored path, components joined by '/': UTF-8 (decoded from any header form), or the stored bytes of a part that decodes as nothing
    Method method = Method::Lh0;
    bool isDirectory = false;  // -lhd- without link
    bool isSymlink = false;
    std::string linkTarget;    // for symlinks
    std::uint64_t packedSize = 0, originalSize = 0;
    std::uint16_t crc = 0;
    std::int64_t mtime = 0;    // UNIX seconds, UTC
    std::optional<std::uint16_t> unixMode;  // st_mode bits including the file type, when stored
    std::uint16_t uid = 0, gid = 0;
    char osId = 'U';
    int headerLevel = 2;
    std::uint64_t headerOffset = 0, headerSize = 0, dataOffset = 0;  // in the archive file
};

}  // namespace unlha
