// Result codes of the archiver library. 0 is success; 0x8005 and 0x8006 are the two
// failures that stop a whole batch (no space, read-only destination); every other failure
// has a code of its own in 0x8007..0x802B. 0x801F, "the archiver is busy" to its callers,
// is what a writer gets when another process is writing the same archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "unlha/archive/archive_error.h"

namespace unlha::library {

enum class ResultCode : std::uint16_t {
    Ok = 0,
    NoSpace = 0x8005,              // destination or work space full (ENOSPC, EDQUOT, EFBIG)
    ReadOnly = 0x8006,             // destination read-only (EROFS, EACCES, EPERM)
    NoFileMatched = 0x8007,        // the patterns match no file or entry
    BadCommand = 0x8008,           // unknown command letter
    BadSwitch = 0x8009,            // unknown switch or a switch value out of range
    BadCommandLine = 0x800A,       // unclosed quote, missing archive name, missing patterns
    SourceUnreadable = 0x800B,     // a source file vanished or could not be read
    ArchiveDamaged = 0x800C,       // the archive's headers are damaged or it is not an archive
    CrcError = 0x800D,             // an entry's data does not match its CRC
    ArchiveNotFound = 0x800E,      // the archive to read does not exist
    CannotCreateArchive = 0x800F,  // the archive's directory is missing or the name is a directory
    WorkDirUnusable = 0x8010,      // the work directory is missing or cannot take a file
    FileTooLarge = 0x8011,         // a file of 4 GiB or more
    UnsafeEntryName = 0x8012,      // an entry name that would leave the extraction directory
    IoError = 0x8013,              // any other read or write failure
    PathNotFound = 0x8014,         // a path names an unmapped drive or holds an invalid name
    OutOfMemory = 0x8015,
    InternalError = 0x8016,      // an unexpected failure inside the library
    UnsupportedMethod = 0x8017,  // an entry's method is not supported (the entry is skipped)
    Busy = 0x801F,               // another process is writing the archive
};

// One line saying what the code means, in English.
std::string_view resultMeaning(ResultCode code);

// The code for an error of the archive layer.
ResultCode codeForErrorKind(ErrorKind kind);

// "0x800C" style.
std::string codeText(ResultCode code);

// The outcome of one command: its code and a short text of what was done (or what failed).
struct CommandResult {
    ResultCode code = ResultCode::Ok;
    std::string text;
};

}  // namespace unlha::library
