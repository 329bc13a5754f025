// Which files a pattern names, and under which stored names.
//
// A pattern is a DOS path; wildcards count only in its last component ("C:\DATA*\*.*"
// lists the directory named DATA*). A relative pattern resolves against the current
// directory and, with -x, its files are stored relative to it (SUB\FILE.TXT); a full
// pattern (with a drive or a leading "\") stores the pattern's directory without drive
// and root (C:\DATA\*.* gives DATA\FILE.TXT), as does a relative one that climbs out
// of the current directory. Without -x only the last name is stored and directories
// get no entries of their own.
//
// With -r every subdirectory is entered; the last component selects the files and
// directories that get entries. Names beginning with "." are skipped unless -a is
// given, except a file named exactly in a pattern. -jx names are matched against each
// name (or, when they hold a "\", against the stored path); an excluded directory is
// not entered. Sockets, pipes and devices are never selected; a symbolic link is
// selected as a link, never followed. Each directory is read in name order ignoring
// case. A name selected twice is kept once, at its first place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "unlha/library/command.h"

namespace unlha::library {

struct SelectedFile {
    enum class Kind { File,
                      Directory,
                      Link };
    Kind kind = Kind::File;
    std::string host;  // host path (a string: a std::filesystem::path per file costs its parse)
    std::string name;  // stored name, components joined by "/"
    std::int64_t mtime = 0;
    std::uint64_t size = 0;
};

// A file to leave out wherever it shows up (the archive being written).
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
};

// Throws CommandFailure (PathNotFound for an unresolvable pattern, SourceUnreadable for a
// directory that cannot be read). An empty result means nothing matched.
std::vector<SelectedFile> selectFiles(const std::vector<std::string>& patterns, const Switches& switches,
                                      const std::optional<FileIdentity>& skip);

// The same selection, in the same order, each file handed to `emit` (on the calling
// thread) as soon as everything before it is known: a directory's entries once it has
// been listed, so the caller can work on them while the walk goes on. Returns how many
// were emitted; throws as above after emitting those before the failure.
std::size_t selectFiles(const std::vector<std::string>& patterns, const Switches& switches,
                        const std::optional<FileIdentity>& skip, const std::function<void(SelectedFile&&)>& emit);

}  // namespace unlha::library
