// Files written under no name, or under a temporary name, until they are complete.
//
// An unnamed file (O_TMPFILE) vanishes with the process that writes it, SIGKILL included.
// Where a temporary name is needed (a file system without unnamed files, or the moment
// between linking a finished file and renaming it over the one it replaces) the name is
// ".~unlha-<random>.tmp" and the file is flock()ed for as long as its writer lives, so a
// later run can tell a name left by a killed process from one still being written and
// remove the first kind.
#pragma once

#include <string>
#include <string_view>

#include "unlha/archive/file_io.h"

namespace unlha {

enum class FileForm {
    UnnamedWherePossible,
    Named,  // what the first falls back to where unnamed files are refused
};

std::string temporaryName();
bool isTemporaryName(std::string_view name);

// Whether open(O_TMPFILE) refused with `err` because the file system cannot hold unnamed
// files (EISDIR: a kernel without O_TMPFILE, which takes it for O_DIRECTORY).
bool unnamedFilesUnsupported(int err);

// An unnamed file in directory `dir` open for `access` (O_WRONLY or O_RDWR), or an
// invalid UniqueFd with errno set.
UniqueFd openUnnamed(int dir, int access, mode_t mode);

// Locks the new file `fd` just created as `name` in `dir`: false when the name no longer
// names it (a sweeping run took it for a dead one in between) or the lock is taken.
bool holdTemporary(int dir, const std::string& name, int fd);

// A new file under a fresh temporary name in `dir`, locked; `name` receives the name.
// Returns an invalid UniqueFd with errno set on failure.
UniqueFd createTemporary(int dir, int access, mode_t mode, std::string& name);

// Gives the unnamed file `fd` the name `name` in `dir`; the errno of linkat on failure,
// else 0. Fails with EEXIST when the name exists.
int linkUnnamed(int fd, int dir, const std::string& name);

// Locks the unnamed file `fd` and gives it the temporary name `name` in `dir`: the
// errno of the failure, else 0. Locked before it has the name, so no sweep takes it for
// a dead one.
int linkUnderTemporaryName(int fd, int dir, const std::string& name);

// Removes the temporary names in `dir` that no living writer holds.
void removeStaleTemporaries(int dir);

}  // namespace unlha
