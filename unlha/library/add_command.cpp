// The a (add) and u (update) commands. Both keep the entries of the existing archive in
// their order, copied as they are (compressed), and append the files they write at the
// end; `a` replaces every entry a selected file names, `u` only those the file is newer
// than (or of another kind). When `u` finds nothing to do the archive is not rewritten at
// all, so it stays byte-identical.
//
// Into a new archive the files are compressed while the tree is still walked: the walk
// hands them over in their final order. Only where the whole selection decides what is
// written first (the kept entries of an existing archive) or the call's total is needed
// up front (a progress report) does the walk end before writing starts.
#include <sys/stat.h>

#include <exception>
#include <future>
#include <string_view>
#include <unordered_map>

#include "unlha/archive/item_queue.h"
#include "unlha/archive/name_codec.h"
#include "unlha/parallel/thread_pool.h"

#include "unlha/library/archive_lock.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/file_selection.h"

namespace unlha::library {
namespace {

using Kind = SelectedFile::Kind;

// The archive being added to, its entries found by name: the first of each name, since
// the update leaves a later entry of the same name (a duplicate) as it is.
struct OldArchive {
    std::unique_ptr<ArchiveReader> reader;
    std::unordered_map<std::string_view, std::size_t> firstByName;
};

bool sameKind(const SelectedFile& f, const Entry& e) {
    switch (f.kind) {
    case Kind::File: return !e.isDirectory && !e.isSymlink;
    case Kind::Directory: return e.isDirectory;
    case Kind::Link: return e.isSymlink;
    }
    return false;
}

// Level 0 and 1 headers keep DOS times, which have two-second steps.
bool newerThan(const SelectedFile& f, const Entry& e) {
    const std::int64_t slack = e.headerLevel < 2 ? 1 : 0;
    return f.mtime > e.mtime + slack;
}

// The walk ends early once the writer has failed: what it would still find is of no use.
struct WriterGone {};

WriteItem itemFor(const SelectedFile& f) {
    switch (f.kind) {
    case Kind::File: return FileItem{f.host, f.name, f.size};
    case Kind::Directory: return DirItem{f.host, f.name};
    case Kind::Link: return LinkItem{f.host, f.name};
    }
    return FileItem{f.host, f.name, f.size};
}

std::string addedText(const CommandContext& ctx, std::size_t added, std::size_t replaced, std::size_t kept) {
    return ctx.archiveDos + ": " + std::to_string(added) + " added, " + std::to_string(replaced) + " replaced, " +
           std::to_string(kept) + " kept";
}

// Failures are reported as when the walk ends before writing starts: a walk error first,
// then an empty selection, then what creating or writing the archive met.
CommandResult addToNewArchive(const CommandContext& ctx, const std::vector<std::string>& patterns) {
    const Switches& sw = ctx.command.switches;
    std::unique_ptr<PendingArchive> pending;
    std::exception_ptr pendingError;
    try {
        pending = pendingArchive(ctx);
    } catch (...) {
        pendingError = std::current_exception();
    }
    if (!pending) {
        if (selectFiles(patterns, sw, std::nullopt).empty())
            throw CommandFailure(ResultCode::NoFileMatched, "no file matches " + patterns.front());
        std::rethrow_exception(pendingError);
    }
    // The file being written is never selected (a named temporary file may lie in the tree).
    std::optional<FileIdentity> self;
    struct stat st;
    if (::fstat(pending->fd(), &st) == 0)
        self = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};

    // The walk runs on a task of the pool while this thread writes. When no task can be
    // started, the walk ends before writing begins.
    ItemQueue queue;
    std::size_t count = 0;
    std::exception_ptr walkError, writeError;
    const auto walk = [&] {
        try {
            count = selectFiles(patterns, sw, self, [&queue](SelectedFile&& f) {
                if (!queue.push(itemFor(f)))
                    throw WriterGone{};
            });
            queue.close();
        } catch (const WriterGone&) {
        } catch (...) {
            walkError = std::current_exception();
            queue.fail(walkError);
        }
    };
    if (auto walked = parallel::runOnPool(walk)) {
        try {
            writeArchive(pending->fd(), queue, writeOptions(ctx, *pending));
        } catch (...) {
            writeError = std::current_exception();
            queue.stop();
        }
        walked->get();
    } else {
        std::vector<WriteItem> items;
        try {
            count = selectFiles(patterns, sw, self, [&items](SelectedFile&& f) { items.push_back(itemFor(f)); });
        } catch (...) {
            walkError = std::current_exception();
        }
        if (!walkError && count > 0) {
            try {
                writeArchive(pending->fd(), items, writeOptions(ctx, *pending));
            } catch (...) {
                writeError = std::current_exception();
            }
        }
    }
    if (walkError)
        std::rethrow_exception(walkError);
    if (count == 0)
        throw CommandFailure(ResultCode::NoFileMatched, "no file matches " + patterns.front());
    if (writeError)
        std::rethrow_exception(writeError);
    pending->commit(false);
    return {ResultCode::Ok, addedText(ctx, count, 0, 0)};
}

}  // namespace

CommandResult runAddOrUpdate(const CommandContext& ctx) {
    const Command& cmd = ctx.command;
    const bool update = cmd.letter == 'u';
    const ArchiveLock lock(ctx.archiveHost, ArchiveLock::kWait);
    std::optional<FileIdentity> self;
    struct stat st;
    if (::stat(ctx.archiveHost.c_str(), &st) == 0)
        self = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    const std::vector<std::string> patterns = cmd.patterns.empty() ? std::vector<std::string>{"*.*"} : cmd.patterns;
    if (!self && !ctx.progress)
        return addToNewArchive(ctx, patterns);

    // Reading the old archive's headers and walking the source tree both wait on the
    // disk: do them side by side. The reading side also indexes the entries by name,
    // which it has time for while the walk goes on. A damaged archive is reported before
    // any selection error. Without an archive there is nothing to read, and nothing is
    // handed to another thread for it.
    const auto read = [&ctx] {
        OldArchive old{openArchive(ctx, false), {}};
        if (old.reader) {
            const std::vector<Entry>& entries = old.reader->entries();
            old.firstByName.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i)
                old.firstByName.try_emplace(entries[i].name, i);
        }
        return old;
    };
    parallel::TaskResult<OldArchive> reading =
        self ? parallel::runOnPoolOrDeferred(read) : parallel::TaskResult<OldArchive>(std::async(std::launch::deferred, read));
    std::vector<SelectedFile> files;
    std::exception_ptr selectionError;
    try {
        files = selectFiles(patterns, cmd.switches, self);
    } catch (...) {
        selectionError = std::current_exception();
    }
    const OldArchive old = reading.get();
    if (selectionError)
        std::rethrow_exception(selectionError);
    if (files.empty())
        throw CommandFailure(ResultCode::NoFileMatched, "no file matches " + patterns.front());

    // Which files are written anew: for `a` all of them, for `u` those new to the archive
    // or newer than (or of another kind than) their entry, the first of that name.
    // Replaced entries move to the end with the new ones, in the order of the tree.
    std::vector<bool> write(files.size(), true);
    std::vector<const Entry*> kept;
    std::size_t replaced = 0;
    if (old.reader) {
        const std::vector<Entry>& entries = old.reader->entries();
        std::vector<bool> dropped(entries.size(), false);
        for (std::size_t i = 0; i < files.size(); ++i) {
            // A name that is not UTF-8 is stored as its bytes and read back decoded.
            const auto it = isValidUtf8(files[i].name) ? old.firstByName.find(files[i].name)
                                                       : old.firstByName.find(decodeUnmarkedPath(files[i].name));
            if (it == old.firstByName.end())
                continue;
            const Entry& e = entries[it->second];
            write[i] = !update || newerThan(files[i], e) || !sameKind(files[i], e);
            if (write[i]) {
                dropped[it->second] = true;
                ++replaced;
            }
        }
        kept.reserve(entries.size() - replaced);
        for (std::size_t j = 0; j < entries.size(); ++j)
            if (!dropped[j])
                kept.push_back(&entries[j]);
    }
    std::vector<WriteItem> fresh;
    std::uint64_t freshBytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (write[i]) {
            fresh.push_back(itemFor(files[i]));
            freshBytes += files[i].size;
        }
    }
    const std::size_t added = fresh.size() - replaced;
    if (update && fresh.empty())
        return {ResultCode::Ok, ctx.archiveDos + ": up to date, " + std::to_string(kept.size()) + " entries kept"};

    replaceArchive(ctx, old.reader.get(), kept, fresh, freshBytes);
    return {ResultCode::Ok, addedText(ctx, added, replaced, kept.size())};
}

}  // namespace unlha::library
