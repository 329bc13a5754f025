// A file being written in a directory that gets its name only when complete.
//
// Where the file system allows it the file is unnamed (O_TMPFILE): a process that dies
// half-way, even by SIGKILL, leaves nothing behind, with no work to clean up. When done it
// is linked in under the target's name, or, to replace a file, under a locked temporary
// name beside its target and renamed over it (an atomic replacement; a CleanupGuard
// removes that name should the process be killed between the link and the rename). File systems that
// refuse unnamed files get a locked named temporary file instead, removed on failure and,
// should the process be killed, by a CleanupGuard; one left when the guard was killed
// too goes with the next file made there (see unlha/archive/temporary_file.h).
#pragma once

#include <filesystem>
#include <memory>

#include "unlha/library/cleanup_guard.h"
#include "unlha/library/result_code.h"

namespace unlha::library {

class NewFile {
public:
    enum class Form {
        UnnamedWherePossible,
        Named,  // what the first falls back to where unnamed files are refused
    };

    // Creates an empty file in `dir`, open for reading and writing. Throws CommandFailure:
    // `denied` when the directory is read-only or not writable, `missing` when it is gone.
    NewFile(const std::filesystem::path& dir, ResultCode denied, ResultCode missing,
            Form form = Form::UnnamedWherePossible);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int fd() const { return fd_; }
    bool named() const { return !name_.empty(); }

    // Syncs the file and puts it in place of `target` (same mode as the file it
    // replaces). `existing`: whether the target exists and is to be replaced; when not,
    // the file takes the free name directly, and a name that another process took
    // meanwhile throws CommandFailure(Busy). Returns false, changing nothing, when
    // `target` lies on another mount. Throws CommandFailure; the target is then unchanged.
    bool replace(const std::filesystem::path& target, bool existing);

    // Whether open(O_TMPFILE) refused `e` means the file system cannot hold unnamed files.
    static bool unnamedUnsupported(int e);

private:
    // The temporary name under which an unnamed file is linked beside `target`; empty
    // when the link crosses a mount.
    std::filesystem::path linkBeside(const std::filesystem::path& target);

    int fd_ = -1;
    std::filesystem::path name_;  // the named fallback's path; empty for an unnamed file
    std::unique_ptr<CleanupGuard> guard_;
};

// The code for a failure `e` creating or writing a file in a directory: `denied` is what
// a read-only one means there, `missing` a directory that is gone.
ResultCode writeCode(int e, ResultCode denied, ResultCode missing);

}  // namespace unlha::library
