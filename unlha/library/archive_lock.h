// Keeps two writers (a, u, d) of one archive from working on it at once.
//
// The writer holds an exclusive flock() on the archive file for its whole
// read-modify-write; the kernel releases it when the process ends, however it ends.
// Since the archive is replaced by a rename, the lock is taken again whenever the name
// has moved to a new file meanwhile (the previous writer finished). An archive that does
// not exist yet has nothing to lock: two writers creating it at once both write, and the
// one that comes second finds the name taken when it links its file in and fails as
// busy (PendingArchive::commit). Readers take no lock and are never held up.
#pragma once

#include <chrono>
#include <filesystem>

#include "unlha/archive/file_io.h"

namespace unlha::library {

class ArchiveLock {
public:
    // Waits at most `wait` for another writer to finish; then throws
    // CommandFailure(ResultCode::Busy). Anything that keeps the archive from being opened
    // (it is missing, a directory, unreadable) leaves it unlocked, for the command to report.
    ArchiveLock(const std::filesystem::path& archive, std::chrono::milliseconds wait);

    static constexpr std::chrono::milliseconds kWait{10000};

private:
    UniqueFd fd_;
};

}  // namespace unlha::library
