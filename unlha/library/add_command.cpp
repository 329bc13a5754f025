// The a (add) and u (update) commands. Both keep the entries of the existing archive in
// their order, copied as they are (compressed), and append the files they write at the
// end; `a` replaces every entry a selected file names, `u` only those the file is newer
// than (or of another kind). When `u` finds nothing to do the archive is not rewritten at
// all, so it stays byte-identical.
//
// Into a new archive the files are compressed while the tree is still walked: the walk
// hands them over in their final order. Into an existing one the kept entries come first,
// and which they are is known only once the whole tree is walked: the old entries are
// held compactly (EntryIndex), and the fresh files, when there are many, are written
// while the walk goes on to a file of their own that goes behind the kept entries at the
// end. Only where the call's total is needed up front (a progress report) are the fresh
// files all held until the walk ends.
#include <sys/stat.h>

#include <exception>
#include <future>

#include "unlha/archive/item_queue.h"
#include "unlha/archive/name_codec.h"
#include "unlha/parallel/thread_pool.h"

#include "unlha/library/archive_lock.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/entry_index.h"
#include "unlha/library/file_selection.h"
#include "unlha/library/fresh_files.h"

namespace unlha::library {
namespace {

using Kind = SelectedFile::Kind;

// The archive being added to, its entries found by name.
struct OldArchive {
    std::unique_ptr<ArchiveReader> reader;
    EntryIndex index;
};

bool sameKind(const SelectedFile& f, const EntryIndex& old, std::size_t i) {
    switch (f.kind) {
    case Kind::File: return !old.isDirectory(i) && !old.isSymlink(i);
    case Kind::Directory: return old.isDirectory(i);
    case Kind::Link: return old.isSymlink(i);
    }
    return false;
}

// Level 0 and 1 headers keep DOS times, which have two-second steps.
bool newerThan(const SelectedFile& f, const EntryIndex& old, std::size_t i) {
    const std::int64_t slack = old.hasDosTime(i) ? 1 : 0;
    return f.mtime > old.mtime(i) + slack;
}

// The walk ends early once the writer has failed: what it would still find is of no use.
struct WriterGone {};

// A failure of the walk, an empty selection, or one of writing, in that order.
void throwFailure(const std::exception_ptr& walkError, std::size_t count, const std::vector<std::string>& patterns,
                  const std::exception_ptr& writeError) {
    if (walkError)
        std::rethrow_exception(walkError);
    if (count == 0)
        throw CommandFailure(ResultCode::NoFileMatched, "no file matches " + patterns.front());
    if (writeError)
        std::rethrow_exception(writeError);
}

// Walks the tree into `queue`: `choose(file, give)` calls give(item) for each item to
// write. Every file found is counted, also when the walk ends early. The queue is closed
// at the end, or failed with the walk's error, which is kept in walkError.
template <class Choose>
void walkInto(ItemQueue& queue, const std::vector<std::string>& patterns, const Switches& sw,
              const std::optional<FileIdentity>& self, std::size_t& count, std::exception_ptr& walkError,
              Choose&& choose) {
    try {
        selectFiles(patterns, sw, self, [&](SelectedFile&& f) {
            ++count;
            choose(std::move(f), [&queue](WriteItem&& item) {
                if (!queue.push(std::move(item)))
                    throw WriterGone{};
            });
        });
        queue.close();
    } catch (const WriterGone&) {
    } catch (...) {
        walkError = std::current_exception();
        queue.fail(walkError);
    }
}

// Takes the file's strings: the walk hands over thousands of them.
WriteItem itemFor(SelectedFile&& f) {
    switch (f.kind) {
    case Kind::File: return FileItem{std::move(f.host), std::move(f.name), f.size};
    case Kind::Directory: return DirItem{std::move(f.host), std::move(f.name)};
    case Kind::Link: return LinkItem{std::move(f.host), std::move(f.name)};
    }
    return FileItem{std::move(f.host), std::move(f.name), f.size};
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
        if (selectFiles(patterns, sw, std::nullopt, [](SelectedFile&&) {}) == 0)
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
        walkInto(queue, patterns, sw, self, count, walkError,
                 [](SelectedFile&& f, auto&& give) { give(itemFor(std::move(f))); });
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
            count = selectFiles(patterns, sw, self, [&items](SelectedFile&& f) { items.push_back(itemFor(std::move(f))); });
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
    throwFailure(walkError, count, patterns, writeError);
    pending->commit(false);
    return {ResultCode::Ok, addedText(ctx, count, 0, 0)};
}

// Fresh entries up to this many wait in memory for the walk to end, when the kept entries
// are known, and are then written behind them. Beyond, they are written as they come to a
// file of their own, copied behind the kept entries at the end: a copy of the fresh bytes
// in place of holding the whole selection.
constexpr std::size_t kHeldItems = 16384;

// The old archive, read on a task of the pool while the walk begins. The walk takes it
// at its first file; the caller after the walk, which may have found none.
class OldArchiveLoad {
public:
    explicit OldArchiveLoad(parallel::TaskResult<OldArchive> reading) : reading_(std::move(reading)) {}

    // Throws what reading the archive met.
    OldArchive& get() {
        if (!taken_) {
            taken_ = true;
            try {
                old_.emplace(reading_.get());
            } catch (...) {
                error_ = std::current_exception();
            }
        }
        if (error_)
            std::rethrow_exception(error_);
        return *old_;
    }

private:
    parallel::TaskResult<OldArchive> reading_;
    bool taken_ = false;
    std::optional<OldArchive> old_;
    std::exception_ptr error_;
};

// The items held so far, then those the walk still hands over.
class HeldThenQueued : public ItemSource {
public:
    HeldThenQueued(FreshFiles& held, ItemQueue& rest) : held_(held), rest_(rest) {}
    std::optional<WriteItem> next() override {
        if (!heldGiven_) {
            if (auto item = held_.next())
                return item;
            heldGiven_ = true;
        }
        return rest_.next();
    }

private:
    FreshFiles& held_;
    ItemQueue& rest_;
    bool heldGiven_ = false;
};

// Into an existing archive (or with a progress report, whose total must be known before
// writing starts): the walk decides file by file against the old entries, which files
// are written anew: for `a` all of them, for `u` those new to the archive or newer than
// (or of another kind than) their entry, the first of that name. Replaced entries move to
// the end with the new ones, in the order of the tree. Failures are reported in this
// order: an unreadable archive, a walk error, an empty selection, then what writing met.
CommandResult addToArchive(const CommandContext& ctx, const std::vector<std::string>& patterns,
                           const std::optional<FileIdentity>& self) {
    const Switches& sw = ctx.command.switches;
    const bool update = ctx.command.letter == 'u';
    // Reading the old archive's headers and walking the source tree both wait on the
    // disk: they begin side by side. Without an archive there is nothing to read, and
    // nothing is handed to another thread for it.
    const auto read = [&ctx, update, withSizes = static_cast<bool>(ctx.progress)] {
        OldArchive old{openArchiveStreamed(ctx, false), EntryIndex(update, withSizes)};
        if (old.reader)
            for (Entry e; nextEntry(ctx, *old.reader, e);)
                old.index.add(e);
        return old;
    };
    OldArchiveLoad loaded(self ? parallel::runOnPoolOrDeferred(read)
                               : parallel::TaskResult<OldArchive>(std::async(std::launch::deferred, read)));

    // Set by the walk, read once it has ended.
    std::size_t count = 0, fresh = 0, replaced = 0;
    std::uint64_t freshBytes = 0;
    const auto decide = [&](SelectedFile&& f, auto&& give) {
        EntryIndex& index = loaded.get().index;
        // A name that is not UTF-8 is stored as its bytes and read back decoded.
        const auto i = isValidUtf8(f.name) ? index.find(f.name) : index.find(decodeUnmarkedPath(f.name));
        const bool write = !i || !update || newerThan(f, index, *i) || !sameKind(f, index, *i);
        if (!write)
            return;
        if (i) {
            index.drop(*i);
            ++replaced;
        }
        ++fresh;
        freshBytes += f.size;
        give(itemFor(std::move(f)));
    };

    // The walk runs on a task of the pool while this thread takes the fresh items. When no
    // task can be started, the walk ends before anything is written.
    ItemQueue queue;
    FreshFiles held;
    std::unique_ptr<PendingArchive> written;  // the fresh entries, once there are many
    std::exception_ptr walkError, writeError;
    const auto walk = [&] { walkInto(queue, patterns, sw, self, count, walkError, decide); };
    if (auto walked = parallel::runOnPool(walk)) {
        try {
            bool holdAll = static_cast<bool>(ctx.progress);
            while (auto item = queue.next()) {
                if (held.size() < kHeldItems || holdAll) {
                    held.add(*item);
                    continue;
                }
                // A self-extracting program is refused once the walk has ended: nothing
                // more is kept for it. The walk has read the archive before its first item.
                const ArchiveReader* reader = loaded.get().reader.get();
                if (reader && reader->archiveStart() != 0)
                    continue;
                held.add(*item);
                // The walk might yet come to a named file and take it for a source: where
                // files cannot be unnamed, the fresh ones are all held.
                written = pendingArchive(ctx, true);
                if (!written) {
                    holdAll = true;
                    continue;
                }
                HeldThenQueued source(held, queue);
                writeArchive(written->fd(), source, writeOptions(ctx, *written));
                break;
            }
        } catch (...) {
            writeError = std::current_exception();
            queue.stop();
        }
        walked->get();
    } else {
        try {
            count = selectFiles(patterns, sw, self, [&](SelectedFile&& f) {
                decide(std::move(f), [&held](WriteItem&& item) { held.add(item); });
            });
        } catch (...) {
            walkError = std::current_exception();
        }
    }
    const OldArchive& old = loaded.get();
    throwFailure(walkError, count, patterns, writeError);
    if (update && fresh == 0)
        return {ResultCode::Ok, ctx.archiveDos + ": up to date, " + std::to_string(old.index.size()) + " entries kept"};

    const KeptEntries kept = old.index.kept();
    if (written)
        replaceArchive(ctx, old.reader.get(), kept, *written);
    else
        replaceArchive(ctx, old.reader.get(), kept, held, freshBytes);
    return {ResultCode::Ok, addedText(ctx, fresh - replaced, replaced, kept.count)};
}

}  // namespace

CommandResult runAddOrUpdate(const CommandContext& ctx) {
    const Command& cmd = ctx.command;
    const ArchiveLock lock(ctx.archiveHost, ArchiveLock::kWait);
    std::optional<FileIdentity> self;
    struct stat st;
    if (::stat(ctx.archiveHost.c_str(), &st) == 0)
        self = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    const std::vector<std::string> patterns = cmd.patterns.empty() ? std::vector<std::string>{"*.*"} : cmd.patterns;
    if (!self && !ctx.progress)
        return addToNewArchive(ctx, patterns);
    return addToArchive(ctx, patterns, self);
}

}  // namespace unlha::library
