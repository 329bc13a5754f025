// The files an add or update writes anew, held until the walk has ended: their host paths
// and stored names in one buffer and 24 bytes each besides, where the items themselves
// take some 250. Read back once, as the writer's source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "unlha/archive/archive_writer.h"

namespace unlha::library {

class FreshFiles : public ItemSource {
public:
    void add(const WriteItem& item);
    std::size_t size() const { return files_.size(); }
    // The items in the order added, each once; the buffer goes after the last.
    std::optional<WriteItem> next() override;

private:
    enum class Kind : std::uint8_t { File,
                                     Directory,
                                     Link };
    struct File {
        std::uint64_t size;
        std::uint32_t hostLength, nameLength;
        Kind kind;
        bool sized;
    };
    std::string text_;  // each file's host path, then its stored name
    std::vector<File> files_;
    std::size_t next_ = 0, nextText_ = 0;
};

}  // namespace unlha::library
