// libFuzzer entry: any byte string as an archive. Opening, listing and testing every
// entry must end in success or ArchiveError, never a crash, hang or huge allocation.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"

namespace {

// Entries whose declared size would only make the run slow (a few bytes may legally
// decode to gigabytes) are listed but not tested.
constexpr std::uint64_t kMaxTestedSize = 8 << 20;

// The input lives in memory and is read through its /proc name: runs leave no file behind.
int inputFd() {
    const int fd = ::memfd_create("archive_reader_fuzz", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = inputFd();
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (::ftruncate(fd, 0) != 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
    }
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
