// The a (add) and u (update) commands. Both keep the entries of the existing archive in
// their order, copied as they are (compressed), and append the files they write at the
// end; `a` replaces every entry a selected file names, `u` only those the file is newer
// than (or of another kind). When `u` finds nothing to do the archive is not rewritten at
// all, so it stays byte-identical.
#include <sys/stat.h>

#include <exception>
#include <future>
#include <unordered_map>

#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/file_selection.h"

namespace unlha::library {
namespace {

using Kind = SelectedFile::Kind;

bool sameKind(const SelectedFile& f, const Entry& e)
{
    switch (f.kind) {
    case Kind::File: return !e.isDirectory && !e.isSymlink;
    case Kind::Directory: return e.isDirectory;
    case Kind::Link: return e.isSymlink;
    }
    return false;
}

// Level 0 and 1 headers keep DOS times, which have two-second steps.
bool newerThan(const SelectedFile& f, const Entry& e)
{
    const std::int64_t slack = e.headerLevel < 2 ? 1 : 0;
    return f.mtime > e.mtime + slack;
}

WriteItem itemFor(const SelectedFile& f)
{
    switch (f.kind) {
    case Kind::File: return FileItem{f.host, f.name};
    case Kind::Directory: return DirItem{f.host, f.name};
    case Kind::Link: return LinkItem{f.host, f.name};
    }
    return FileItem{f.host, f.name};
}

}  // namespace

CommandResult runAddOrUpdate(const CommandContext& ctx)
{
    const Command& cmd = ctx.command;
    const bool update = cmd.letter == 'u';
    std::optional<FileIdentity> self;
    struct stat st;
    if (::stat(ctx.archiveHost.c_str(), &st) == 0)
        self = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    const std::vector<std::string> patterns = cmd.patterns.empty() ? std::vector<std::string>{"*.*"} : cmd.patterns;

    // Reading the old archive's headers and walking the source tree both wait on the
    // disk: do them side by side. A damaged archive is reported before any selection error.
    // Without an archive there is nothing to read: no thread is started for it.
    auto reading = std::async(self ? std::launch::async : std::launch::deferred,
                              [&ctx] { return openArchive(ctx, false); });
    std::vector<SelectedFile> files;
    std::exception_ptr selectionError;
    try {
        files = selectFiles(patterns, cmd.switches, self);
    } catch (...) {
        selectionError = std::current_exception();
    }
    const std::unique_ptr<ArchiveReader> old = reading.get();
    if (selectionError)
        std::rethrow_exception(selectionError);
    if (files.empty())
        throw CommandFailure(ResultCode::NoFileMatched, "no file matches " + patterns.front());

    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < files.size(); ++i)
        byName.emplace(files[i].name, i);
    // Which files are written anew: for `a` all of them, for `u` those new to the archive
    // or newer than (or of another kind than) their entry. Replaced entries move to the
    // end with the new ones, in the order of the tree.
    std::vector<bool> write(files.size(), true);
    std::vector<bool> seen(files.size(), false);
    std::vector<const Entry*> kept;
    std::size_t replaced = 0;
    if (old) {
        for (const Entry& e : old->entries()) {
            const auto it = byName.find(e.name);
            if (it != byName.end() && !seen[it->second]) {
                const SelectedFile& f = files[it->second];
                seen[it->second] = true;
                write[it->second] = !update || newerThan(f, e) || !sameKind(f, e);
                if (write[it->second]) {
                    ++replaced;
                    continue;
                }
            }
            kept.push_back(&e);
        }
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

    replaceArchive(ctx, old.get(), kept, fresh, freshBytes);
    return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(added) + " added, " + std::to_string(replaced) +
                                " replaced, " + std::to_string(kept.size()) + " kept"};
}

}  // namespace unlha::library
