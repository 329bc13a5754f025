#include "unlha/library/result_code.h"

#include <cstdio>

namespace unlha::library {

std::string_view resultMeaning(ResultCode code) {
    switch (code) {
    case ResultCode::Ok: return "success";
    case ResultCode::NoSpace: return "not enough free space on the destination or work drive";
    case ResultCode::ReadOnly: return "the destination is read-only";
    case ResultCode::NoFileMatched: return "no file matches the patterns";
    case ResultCode::BadCommand: return "unknown command";
    case ResultCode::BadSwitch: return "unknown switch or bad switch value";
    case ResultCode::BadCommandLine: return "malformed command line";
    case ResultCode::SourceUnreadable: return "a source file vanished or cannot be read";
    case ResultCode::ArchiveDamaged: return "the archive is damaged or not an LZH archive";
    case ResultCode::CrcError: return "CRC error in the archive";
    case ResultCode::ArchiveNotFound: return "the archive does not exist";
    case ResultCode::CannotCreateArchive: return "cannot create the archive";
    case ResultCode::WorkDirUnusable: return "the work directory cannot be used";
    case ResultCode::FileTooLarge: return "a file is too large for the archive format";
    case ResultCode::UnsafeEntryName: return "an entry name would leave the target directory";
    case ResultCode::IoError: return "read or write error";
    case ResultCode::PathNotFound: return "path not found or drive not ready";
    case ResultCode::OutOfMemory: return "out of memory";
    case ResultCode::InternalError: return "internal error";
    case ResultCode::UnsupportedMethod: return "an entry's compression method is not supported";
    case ResultCode::Busy: return "the archive is being written by another process";
    }
    return "unknown result code";
}

ResultCode codeForErrorKind(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::NoSpace: return ResultCode::NoSpace;
    case ErrorKind::ReadOnly: return ResultCode::ReadOnly;
    case ErrorKind::SourceRead: return ResultCode::SourceUnreadable;
    case ErrorKind::Damaged: return ResultCode::ArchiveDamaged;
    case ErrorKind::Crc: return ResultCode::CrcError;
    case ErrorKind::TooLarge: return ResultCode::FileTooLarge;
    case ErrorKind::UnsafeName: return ResultCode::UnsafeEntryName;
    case ErrorKind::Io: return ResultCode::IoError;
    case ErrorKind::UnsupportedMethod: return ResultCode::UnsupportedMethod;
    }
    return ResultCode::InternalError;
}

std::string codeText(ResultCode code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(code));
    return buf;
}

}  // namespace unlha::library
