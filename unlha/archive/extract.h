// Recreates archive entries as files, directories and symbolic links on disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "unlha/archive/archive_reader.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/temporary_file.h"

namespace unlha {

// Writes entries below a target directory (withPaths: their stored paths, else their last
// names only), creating directories, setting mtime and mode; symlinks recreated as links.
// A name with "..", an absolute name or NUL can never leave the target: throws
// ArchiveError(UnsafeName). Path components are opened without following symbolic links,
// so a link extracted earlier cannot redirect a later entry outside the target.
//
// A file is written as an unnamed file and linked in under its name only after its CRC
// matched, so a damaged entry never replaces an existing file and an interrupted run,
// killed or not, leaves nothing behind. Where the file system refuses unnamed files a
// locked temporary name is used (see temporary_file.h), removed on any failure or
// interruption, and renamed into place.
//
// The directories of the last entry stay open for the next, and each missing directory
// is made once. Directory modes and times are applied at the end, deepest first, as tar
// does: a directory stored read-only still takes its files, and their creation does not
// change its time.
class Extractor {
public:
    Extractor(const std::filesystem::path& targetDir, bool withPaths, FileForm form = FileForm::UnnamedWherePossible);
    // Applies what finish() would, ignoring failures, when finish() was not reached.
    ~Extractor();
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    void extract(const ArchiveReader& reader, const Entry& e);
    // Gives the extracted directories their stored modes and times. Throws.
    void finish();

private:
    struct OpenDir {
        std::string name;
        UniqueFd fd;
        bool swept = false;  // stale temporary names removed here
    };
    struct DirAttributes {
        std::vector<std::string> path;
        std::optional<std::uint16_t> mode;
        std::int64_t mtime;
    };
    // The directory parts[0..depth) below the target, made where missing; the last one
    // of those (the target itself for depth 0) is returned.
    OpenDir& directory(const std::vector<std::string>& parts, std::size_t depth, const Entry& e);
    void extractFile(const ArchiveReader& reader, const Entry& e, OpenDir& dir, const std::string& name);
    void applyDirectoryAttributes();

    bool withPaths_;
    FileForm form_;
    OpenDir top_;
    std::vector<OpenDir> chain_;  // below top_: the directories of the last entry's path
    std::vector<DirAttributes> directories_;
    bool finished_ = false;
};

// One entry on its own: an Extractor for one extract() and finish().
void extractEntry(const ArchiveReader& reader, const Entry& e, const std::filesystem::path& targetDir,
                  bool withPaths);

// Set from a signal handler (async-signal-safe): extraction stops at its next write with
// ArchiveError(Io), removing its temporary file. 0 means not interrupted.
void interruptExtraction(int signal);
int extractionInterruptedBy();

}  // namespace unlha
