// The d (delete) command: the entries the patterns name are left out of a new archive;
// every other entry is copied byte for byte.
#include <unistd.h>
#include <cerrno>

#include "unlha/library/archive_lock.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"

namespace unlha::library {

CommandResult runDelete(const CommandContext& ctx) {
    const ArchiveLock lock(ctx.archiveHost, ArchiveLock::kWait);
    const auto reader = openArchive(ctx, true);
    std::vector<const Entry*> kept;
    std::size_t deleted = 0;
    for (const Entry& e : reader->entries()) {
        if (entryMatches(e, ctx.command.patterns))
            ++deleted;
        else
            kept.push_back(&e);
    }
    if (deleted == 0)
        throw CommandFailure(ResultCode::NoFileMatched, "no entry matches " + ctx.command.patterns.front());
    if (kept.empty()) {
        // Nothing left: an archive without entries is removed, as the DOS tools did.
        if (::unlink(ctx.archiveHost.c_str()) != 0)
            throw CommandFailure(errno == EROFS || errno == EACCES || errno == EPERM ? ResultCode::ReadOnly
                                                                                     : ResultCode::IoError,
                                 "cannot remove " + ctx.archiveDos);
        return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(deleted) + " deleted, archive removed"};
    }
    replaceArchive(ctx, reader.get(), kept, {}, 0);
    return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(deleted) + " deleted, " +
                                std::to_string(kept.size()) + " kept"};
}

}  // namespace unlha::library
