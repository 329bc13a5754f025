// The a (add) and u (update) commands. Both keep the entries of the existing archive in
// their order and append new names at the end; `a` replaces every entry a selected file
// names, `u` only those the file is newer than (or of another kind). Kept entries are
// copied as they are, compressed. When `u` finds nothing to do the archive is not
// rewritten at all, so it stays byte-identical.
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
    auto reading = std::async(std::launch::async, [&ctx] { return openArchive(ctx, false); });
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
    std::vector<bool> placed(files.size(), false);

    std::vector<WriteItem> items;
    std::uint64_t total = 0;
    std::size_t added = 0, replaced = 0, kept = 0;
    if (old) {
        for (const Entry& e : old->entries()) {
            const auto it = byName.find(e.name);
            if (it != byName.end() && !placed[it->second]) {
                const SelectedFile& f = files[it->second];
                placed[it->second] = true;
                if (!update || newerThan(f, e) || !sameKind(f, e)) {
                    items.push_back(itemFor(f));
                    total += f.size;
                    ++replaced;
                    continue;
                }
            }
            items.push_back(CopyItem{old.get(), e});
            total += e.originalSize;
            ++kept;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (placed[i])
            continue;
        items.push_back(itemFor(files[i]));
        total += files[i].size;
        ++added;
    }
    if (update && added == 0 && replaced == 0)
        return {ResultCode::Ok, ctx.archiveDos + ": up to date, " + std::to_string(kept) + " entries kept"};

    replaceArchive(ctx, items, total);
    return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(added) + " added, " + std::to_string(replaced) +
                                " replaced, " + std::to_string(kept) + " kept"};
}

}  // namespace unlha::library
