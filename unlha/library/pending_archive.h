// A new archive being written, put in place only when complete.
//
// The archive is written to a temporary file in the work directory, or in the archive's
// own directory when there is no work directory. When it is complete it is renamed over
// the archive (an atomic replacement); when the work directory lies on another file
// system it is first copied to a temporary file beside the archive, synced, and that is
// renamed. Until commit() the old archive is never touched. Temporary files are removed
// on every failure, and by a CleanupGuard when the process is killed.
#pragma once

#include <filesystem>
#include <memory>

#include "unlha/library/cleanup_guard.h"

namespace unlha::library {

class PendingArchive {
public:
    // archive: host path of the archive; workDir: host directory or empty. Throws
    // CommandFailure (CannotCreateArchive, WorkDirUnusable, ReadOnly, NoSpace).
    PendingArchive(const std::filesystem::path& archive, const std::filesystem::path& workDir);
    ~PendingArchive();
    PendingArchive(const PendingArchive&) = delete;
    PendingArchive& operator=(const PendingArchive&) = delete;

    // Where the archive's bytes are to be written (an empty file that exists).
    const std::filesystem::path& writePath() const { return writePath_; }

    // A second temporary file beside writePath(), created empty on first use, removed
    // at the end like the first.
    const std::filesystem::path& scratchPath();

    // Puts the written file in place of the archive. Throws CommandFailure; the old
    // archive is then unchanged.
    void commit();

private:
    // Renames `ready` over the archive; false when it lies on another mount (EXDEV).
    bool tryRename(const std::filesystem::path& ready);

    std::filesystem::path archive_, destDir_, writePath_, destTemp_, scratch_;
    bool sameFileSystem_ = true, scratchMade_ = false, destTempMade_ = false;
    std::unique_ptr<CleanupGuard> guard_;
};

}  // namespace unlha::library
