// A new archive being written, put in place only when complete.
//
// The archive is written to a new file (unnamed where the file system allows: NewFile) in
// the work directory, or in the archive's own directory when there is no work directory.
// When it is complete it replaces the archive with an atomic rename; when the work
// directory lies on another file system it is first copied to a new file beside the
// archive, synced, and that one replaces it. Until commit() the old archive is never
// touched, and a failure or a killed process leaves no temporary file.
#pragma once

#include <filesystem>
#include <memory>

#include "unlha/library/new_file.h"

namespace unlha::library {

class PendingArchive {
public:
    // archive: host path of the archive; workDir: host directory or empty. Throws
    // CommandFailure (CannotCreateArchive, WorkDirUnusable, ReadOnly, NoSpace).
    PendingArchive(const std::filesystem::path& archive, const std::filesystem::path& workDir);

    // Whether the new archive's file could be made unnamed (nothing is made): false only
    // where the file system refuses unnamed files, whose named file a walk of its
    // directory would find.
    static bool unnamedPossible(const std::filesystem::path& archive, const std::filesystem::path& workDir);

    // The new archive's file, open for reading and writing, empty at first.
    int fd() const { return file_->fd(); }

    // The directory the new archive is written in, for the writer's spool files.
    const std::filesystem::path& writeDir() const { return writeDir_; }

    // Syncs the written file and puts it in place of the archive (`existing`: there is
    // one, to replace; else a writer that made it meanwhile gives CommandFailure(Busy)).
    // Throws CommandFailure; the old archive is then unchanged.
    void commit(bool existing);

private:
    std::filesystem::path archive_, destDir_, writeDir_;
    bool sameFileSystem_ = true;
    std::unique_ptr<NewFile> file_;
};

}  // namespace unlha::library
