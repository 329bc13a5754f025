// Errors of the archive layer. The kind tells the command layer which result code to
// report; the message says what went wrong and where, for the log.
#pragma once

#include <stdexcept>
#include <string>

namespace unlha {

enum class ErrorKind {
    NoSpace,            // ENOSPC, EDQUOT, EFBIG while writing
    ReadOnly,           // EROFS, EACCES, EPERM on the destination
    SourceRead,         // a source file vanished or could not be read
    Damaged,            // archive headers unreadable / inconsistent / hostile
    Crc,                // data or header CRC mismatch
    TooLarge,           // a file the format (as the readers accept it) cannot hold
    UnsafeName,         // an entry name that would leave the target directory
    UnsupportedMethod,  // an entry compressed with a method no decoder here knows
    Io,                 // any other I/O failure
};

class ArchiveError : public std::runtime_error {
public:
    ArchiveError(ErrorKind kind, std::string message, int sysErrno = 0);
    ErrorKind kind() const { return kind_; }
    int sysErrno() const { return errno_; }

private:
    ErrorKind kind_;
    int errno_;
};

// Maps an errno from a write to NoSpace / ReadOnly / Io.
ErrorKind kindForWriteErrno(int e);

// Throws ArchiveError(kindForWriteErrno(e)) with "what: strerror(e)".
[[noreturn]] void throwWriteError(const std::string& what, int e);

}  // namespace unlha
