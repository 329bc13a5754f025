// One archive member as the reader found it (or as a copy item carries it over).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "unlha/codec/method.h"

namespace unlha {

struct Entry {
    std::string name;  // stored path, components joined by '/', UTF-8 (decoded from any header form)
                       // or the stored bytes of a part that decodes as nothing;
                       // empty only for a directory entry that stands for the archive's top
    Method method = Method::Lh0;
    // The stored method id when no decoder knows it (method is then meaningless); all
    // zero for a supported method.
    std::array<char, 5> unsupportedMethod{};
    std::string comment;       // what Amiga archivers store after a NUL in the name
    bool isDirectory = false;  // -lhd- without link
    bool isSymlink = false;
    std::string linkTarget;  // for symlinks
    std::uint64_t packedSize = 0, originalSize = 0;
    std::uint16_t crc = 0;
    std::int64_t mtime = 0;                 // UNIX seconds, UTC
    std::optional<std::uint16_t> unixMode;  // st_mode bits including the file type, when stored
    std::uint16_t uid = 0, gid = 0;
    char osId = 'U';
    int headerLevel = 2;
    std::uint64_t headerOffset = 0, headerSize = 0, dataOffset = 0;  // in the archive file

    bool methodSupported() const { return unsupportedMethod[0] == 0; }
    // The method id as stored, e.g. "-lh5-".
    std::string_view methodName() const {
        return methodSupported() ? methodId(method) : std::string_view(unsupportedMethod.data(), unsupportedMethod.size());
    }
};

}  // namespace unlha
