// The d (delete) command: the entries the patterns name are left out of a new archive;
// every other entry is copied byte for byte. The headers are read one at a time, so
// only the runs of kept bytes are held, whatever the number of entries.
#include <unistd.h>
#include <cerrno>

#include "unlha/library/archive_lock.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/fresh_files.h"

namespace unlha::library {

CommandResult runDelete(const CommandContext& ctx) {
    const ArchiveLock lock(ctx.archiveHost, ArchiveLock::kWait);
    const auto reader = openArchiveStreamed(ctx);
    KeptEntries kept;
    std::size_t deleted = 0;
    for (Entry e; nextEntry(ctx, *reader, e);) {
        if (entryMatches(e, ctx.command.patterns))
            ++deleted;
        else
            kept.add(e.headerOffset, e.dataOffset + e.packedSize, e.originalSize, e.name);
    }
    if (deleted == 0)
        throw CommandFailure(ResultCode::NoFileMatched, "no entry matches " + ctx.command.patterns.front());
    // Also when nothing is left: removing the file would take the program with it.
    refuseProgram(ctx, reader.get());
    if (kept.count == 0) {
        // Nothing left: an archive without entries is removed, as the DOS tools did.
        if (::unlink(ctx.archiveHost.c_str()) != 0)
            throw CommandFailure(errno == EROFS || errno == EACCES || errno == EPERM ? ResultCode::ReadOnly
                                                                                     : ResultCode::IoError,
                                 "cannot remove " + ctx.archiveDos);
        return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(deleted) + " deleted, archive removed"};
    }
    FreshFiles nothing;
    replaceArchive(ctx, reader.get(), kept, nothing, 0);
    return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(deleted) + " deleted, " +
                                std::to_string(kept.count) + " kept"};
}

}  // namespace unlha::library
