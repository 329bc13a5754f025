#include "unlha/library/command_context.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dos_platform.h"
#include "unlha/library/archive_splice.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/pending_archive.h"
#include "unlha/library/wildcard.h"

namespace unlha::library {

namespace fs = std::filesystem;

namespace {

CommandFailure unreadableArchive(const CommandContext& ctx, const ArchiveError& e) {
    return CommandFailure(e.kind() == ErrorKind::Io ? ResultCode::IoError : ResultCode::ArchiveDamaged,
                          ctx.archiveDos + ": " + e.what());
}

template <class... Mode>
std::unique_ptr<ArchiveReader> open(const CommandContext& ctx, bool mustExist, Mode... mode) {
    struct stat st;
    if (::stat(ctx.archiveHost.c_str(), &st) != 0) {
        if (mustExist)
            throw CommandFailure(ResultCode::ArchiveNotFound, "archive not found: " + ctx.archiveDos);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode))
        throw CommandFailure(mustExist ? ResultCode::ArchiveNotFound : ResultCode::CannotCreateArchive,
                             ctx.archiveDos + " is a directory");
    if (!S_ISREG(st.st_mode))  // a pipe or device would block or never end
        throw CommandFailure(ResultCode::ArchiveDamaged, ctx.archiveDos + " is not an LZH archive");
    try {
        return std::make_unique<ArchiveReader>(ctx.archiveHost, mode...);
    } catch (const ArchiveError& e) {
        throw unreadableArchive(ctx, e);
    }
}

}  // namespace

std::unique_ptr<ArchiveReader> openArchive(const CommandContext& ctx, bool mustExist) {
    return open(ctx, mustExist);
}

std::unique_ptr<ArchiveReader> openArchiveStreamed(const CommandContext& ctx) {
    return open(ctx, true, ArchiveReader::Streamed{});
}

bool nextEntry(const CommandContext& ctx, ArchiveReader& reader, Entry& e) {
    e = Entry();
    try {
        return reader.readNext(e);
    } catch (const ArchiveError& err) {
        throw unreadableArchive(ctx, err);
    }
}

std::unique_ptr<PendingArchive> pendingArchive(const CommandContext& ctx) {
    const Switches& sw = ctx.command.switches;
    fs::path workHost;
    if (!sw.workDir.empty()) {
        const auto full = dos::fullPath(sw.workDir);
        const auto host = full ? dos::toHost(*full) : std::nullopt;
        if (!host)
            throw CommandFailure(ResultCode::WorkDirUnusable, "work directory not found: " + sw.workDir);
        workHost = *host;
    }
    return std::make_unique<PendingArchive>(ctx.archiveHost, workHost);
}

WriteOptions writeOptions(const CommandContext& ctx, const PendingArchive& pending) {
    const Switches& sw = ctx.command.switches;
    WriteOptions options;
    options.method = sw.method;
    options.level = sw.level;
    options.threads = sw.threads;
    options.spoolDir = pending.writeDir();
    return options;
}

void replaceArchive(const CommandContext& ctx, const ArchiveReader* old, const std::vector<const Entry*>& kept,
                    const std::vector<WriteItem>& fresh, std::uint64_t freshBytes) {
    // The stub of a self-extracting program would be lost, and with it the program.
    if (old && old->archiveStart() != 0)
        throw CommandFailure(ResultCode::ArchiveDamaged,
                             ctx.archiveDos + " is a self-extracting program: it is read, never changed");
    const std::unique_ptr<PendingArchive> made = pendingArchive(ctx);
    PendingArchive& pending = *made;

    // Progress counts the original bytes of the whole archive; the copied entries take
    // no time worth showing and are counted done at the end.
    std::uint64_t total = freshBytes;
    for (const Entry* e : kept)
        total += e->originalSize;
    WriteOptions options = writeOptions(ctx, pending);
    std::string lastName;
    if (ctx.progress) {
        // The writer reports per entry; the caller wants the whole call.
        struct Overall {
            std::string name;
            std::uint64_t base = 0, entryTotal = 0;
        };
        auto state = std::make_shared<Overall>();
        options.progress = [state, total, &lastName, report = ctx.progress](const std::string& name, std::uint64_t done,
                                                                            std::uint64_t entryTotal) {
            if (name != state->name) {
                state->base += state->entryTotal;
                state->name = name;
            }
            state->entryTotal = entryTotal;
            lastName = name;
            report(name, std::min(state->base + done, total), total);
        };
    }
    // The kept entries are copied to the front of the new file while the fresh ones are
    // compressed and written behind them.
    std::vector<ByteRange> ranges = old ? rangesOf(kept) : std::vector<ByteRange>{};
    const std::uint64_t keptBytes = totalLength(ranges);
    parallel::TaskResult<void> copied;
    if (!ranges.empty())
        copied = copyRanges(pending.fd(), old->path(), std::move(ranges));
    if (::lseek(pending.fd(), static_cast<off_t>(keptBytes), SEEK_SET) < 0)
        throw CommandFailure(ResultCode::IoError, "cannot write the new archive: " + std::string(std::strerror(errno)));
    writeArchive(pending.fd(), fresh, options);
    if (copied.valid())
        copied.get();
    const parallel::TaskResult<void> oldPagesDropped = old ? dropCachedPages(old->path()) : parallel::TaskResult<void>{};
    if (ctx.progress)
        ctx.progress(lastName.empty() && !kept.empty() ? kept.back()->name : lastName, total, total);
    pending.commit(old != nullptr);
}

bool entryMatches(const Entry& e, const std::vector<std::string>& patterns) {
    if (patterns.empty())
        return true;
    std::string dosName = e.name;
    std::replace(dosName.begin(), dosName.end(), '/', '\\');
    while (dos::endsWithSeparator(dosName))
        dosName.pop_back();
    const std::size_t slash = dos::findLastSeparator(dosName);
    const std::string last = slash == std::string::npos ? dosName : dosName.substr(slash + 1);
    for (const std::string& p : patterns) {
        const bool byPath = dos::hasSeparator(p);
        if (matchesWildcard(p, byPath ? dosName : last))
            return true;
    }
    return false;
}

}  // namespace unlha::library
