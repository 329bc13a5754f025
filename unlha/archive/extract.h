// Recreates archive entries as files, directories and symbolic links on disk.
#pragma once

#include <filesystem>

#include "unlha/archive/archive_reader.h"

namespace unlha {

// Writes one entry below targetDir (withPaths: its stored path, else its last name only),
// creating directories, setting mtime and mode; symlinks recreated as links. A name with
// "..", an absolute name or NUL can never leave targetDir: throws ArchiveError(UnsafeName).
// Path components are opened without following symbolic links, so a link extracted
// earlier cannot redirect a later entry outside targetDir. A file is written under a
// temporary name and renamed into place only after its CRC matched, so a damaged entry
// never replaces an existing file.
void extractEntry(const ArchiveReader& reader, const Entry& e, const std::filesystem::path& targetDir,
                  bool withPaths);

}  // namespace unlha
