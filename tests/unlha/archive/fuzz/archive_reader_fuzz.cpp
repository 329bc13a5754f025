// libFuzzer entry: any byte string as an archive. Opening, listing and testing every
// entry must end in success or ArchiveError, never a crash, hang or huge allocation.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"

namespace {

// Entries whose declared size would only make the run slow (a few bytes may legally
// decode to gigabytes) are listed but not tested.
constexpr std::uint64_t kMaxTestedSize = 8 << 20;

std::string tempPath() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/archive_reader_fuzz." + std::to_string(::getpid()) + ".lzh";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = tempPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        unlha::ArchiveReader reader(path);
        for (const unlha::Entry& e : reader.entries()) {
            if (e.originalSize > kMaxTestedSize) continue;
            try {
                reader.test(e);
            } catch (const unlha::ArchiveError&) {
            }
        }
    } catch (const unlha::ArchiveError&) {
    }
    return 0;
}
