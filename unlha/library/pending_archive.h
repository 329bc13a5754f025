// A new archive being written, put in place only when complete.
//
// The archive is written into an unnamed file (O_TMPFILE) in the work directory, or in
// the archive's own directory when there is no work directory, so a crash at any moment
// leaves no temporary file behind. When it is complete it is given a temporary name
// beside the archive and renamed over it (an atomic replacement); when the work
// directory lies on another file system it is first copied into an unnamed file in the
// archive's directory. A file system without O_TMPFILE gets a named temporary file,
// removed on every failure. Until commit() the old archive is never touched.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace unlha::library {

class PendingArchive {
public:
    // archive: host path of the archive; workDir: host directory or empty. Throws
    // CommandFailure (CannotCreateArchive, WorkDirUnusable, ReadOnly, NoSpace).
    PendingArchive(const std::filesystem::path& archive, const std::filesystem::path& workDir);
    ~PendingArchive();
    PendingArchive(const PendingArchive&) = delete;
    PendingArchive& operator=(const PendingArchive&) = delete;

    // Where the archive's bytes are to be written (a file that exists and is empty).
    const std::filesystem::path& writePath() const { return writePath_; }

    // Puts the written file in place of the archive. Throws CommandFailure; the old
    // archive is then unchanged.
    void commit();

private:
    struct Unnamed {
        int fd = -1;
        std::filesystem::path named;  // set when O_TMPFILE was not available
    };
    static Unnamed createIn(const std::filesystem::path& dir, bool isDestination);
    static void release(Unnamed& f);
    std::filesystem::path procPath(const Unnamed& f) const;

    std::filesystem::path archive_, destDir_;
    Unnamed work_, copy_;
    std::filesystem::path writePath_;
};

}  // namespace unlha::library
