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

std::unique_ptr<ArchiveReader> openArchiveStreamed(const CommandContext& ctx, bool mustExist) {
    return open(ctx, mustExist, ArchiveReader::Streamed{});
}

bool nextEntry(const CommandContext& ctx, ArchiveReader& reader, Entry& e) {
    e = Entry();
    try {
        return reader.readNext(e);
    } catch (const ArchiveError& err) {
        throw unreadableArchive(ctx, err);
    }
}

std::unique_ptr<PendingArchive> pendingArchive(const CommandContext& ctx, bool unnamedOnly) {
    const Switches& sw = ctx.command.switches;
    fs::path workHost;
    if (!sw.workDir.empty()) {
        const auto full = dos::fullPath(sw.workDir);
        const auto host = full ? dos::toHost(*full) : std::nullopt;
        if (!host)
            throw CommandFailure(ResultCode::WorkDirUnusable, "work directory not found: " + sw.workDir);
        workHost = *host;
    }
    if (unnamedOnly && !PendingArchive::unnamedPossible(ctx.archiveHost, workHost))
        return nullptr;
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

void refuseProgram(const CommandContext& ctx, const ArchiveReader* old) {
    // The stub of a self-extracting program would be lost, and with it the program.
    if (old && old->archiveStart() != 0)
        throw CommandFailure(ResultCode::ArchiveDamaged,
                             ctx.archiveDos + " is a self-extracting program: it is read, never changed");
}

namespace {

// Copies the kept entries to the front of `pending` while `writeFresh(fd, at)` puts the
// fresh ones behind them, from offset `at`. The returned task drops the old archive's
// cached pages; keep it until the archive is committed.
template <class WriteFresh>
parallel::TaskResult<void> splice(const ArchiveReader* old, const KeptEntries& kept, PendingArchive& pending,
                                  WriteFresh&& writeFresh) {
    const std::uint64_t keptBytes = kept.length();
    parallel::TaskResult<void> copied;
    if (old && !kept.ranges.empty())
        copied = copyRanges(pending.fd(), old->path(), kept.ranges);
    if (::lseek(pending.fd(), static_cast<off_t>(keptBytes), SEEK_SET) < 0)
        throw CommandFailure(ResultCode::IoError, "cannot write the new archive: " + std::string(std::strerror(errno)));
    writeFresh(pending.fd(), keptBytes);
    if (copied.valid())
        copied.get();
    return old ? dropCachedPages(old->path()) : parallel::TaskResult<void>{};
}

}  // namespace

void replaceArchive(const CommandContext& ctx, const ArchiveReader* old, const KeptEntries& kept, ItemSource& fresh,
                    std::uint64_t freshBytes) {
    refuseProgram(ctx, old);
    const std::unique_ptr<PendingArchive> made = pendingArchive(ctx);
    PendingArchive& pending = *made;

    // Progress counts the original bytes of the whole archive; the copied entries take
    // no time worth showing and are counted done at the end.
    const std::uint64_t total = freshBytes + kept.originalBytes;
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
    const parallel::TaskResult<void> oldPagesDropped =
        splice(old, kept, pending, [&](int fd, std::uint64_t) { writeArchive(fd, fresh, options); });
    if (ctx.progress)
        ctx.progress(lastName.empty() && kept.count > 0 ? kept.lastName : lastName, total, total);
    pending.commit(old != nullptr);
}

void replaceArchive(const CommandContext& ctx, const ArchiveReader* old, const KeptEntries& kept,
                    PendingArchive& written) {
    refuseProgram(ctx, old);
    if (kept.ranges.empty()) {
        written.commit(old != nullptr);
        return;
    }
    struct stat st;
    if (::fstat(written.fd(), &st) != 0)
        throw CommandFailure(ResultCode::IoError, "cannot read the new archive: " + std::string(std::strerror(errno)));
    const std::unique_ptr<PendingArchive> made = pendingArchive(ctx);
    const parallel::TaskResult<void> oldPagesDropped = splice(old, kept, *made, [&](int fd, std::uint64_t at) {
        copyFileInto(fd, at, written.fd(), static_cast<std::uint64_t>(st.st_size), "the fresh entries");
    });
    made->commit(old != nullptr);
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
