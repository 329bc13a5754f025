#include "unlha/archive/archive_error.h"

#include <cerrno>
#include <cstring>

namespace unlha {

ArchiveError::ArchiveError(ErrorKind kind, std::string message, int sysErrno)
    : std::runtime_error(std::move(message)), kind_(kind), errno_(sysErrno) {}

ErrorKind kindForWriteErrno(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorKind::NoSpace;
    case EROFS:
    case EACCES:
    case EPERM: return ErrorKind::ReadOnly;
    default: return ErrorKind::Io;
    }
}

void throwWriteError(const std::string& what, int e) {
    throw ArchiveError(kindForWriteErrno(e), what + ": " + std::strerror(e), e);
}

}  // namespace unlha
