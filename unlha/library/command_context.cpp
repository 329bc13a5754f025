#include "unlha/library/command_context.h"

#include <algorithm>
#include <sys/stat.h>

#include "platform/dos_platform.h"
#include "unlha/library/command_failure.h"
#include "unlha/library/pending_archive.h"
#include "unlha/library/wildcard.h"

namespace unlha::library {

namespace fs = std::filesystem;

std::unique_ptr<ArchiveReader> openArchive(const CommandContext& ctx, bool mustExist)
{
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
        return std::make_unique<ArchiveReader>(ctx.archiveHost);
    } catch (const ArchiveError& e) {
        throw CommandFailure(e.kind() == ErrorKind::Io ? ResultCode::IoError : ResultCode::ArchiveDamaged,
                             ctx.archiveDos + ": " + e.what());
    }
}

void replaceArchive(const CommandContext& ctx, const std::vector<WriteItem>& items, std::uint64_t totalBytes)
{
    const Switches& sw = ctx.command.switches;
    fs::path workHost;
    if (!sw.workDir.empty()) {
        const auto full = dos::fullPath(sw.workDir);
        const auto host = full ? dos::toHost(*full) : std::nullopt;
        if (!host)
            throw CommandFailure(ResultCode::WorkDirUnusable, "work directory not found: " + sw.workDir);
        workHost = *host;
    }
    PendingArchive pending(ctx.archiveHost, workHost);

    WriteOptions options;
    options.method = sw.method;
    options.level = sw.level;
    options.threads = sw.threads;
    if (ctx.progress) {
        // The writer reports per entry; the caller wants the whole call.
        struct Overall { std::string name; std::uint64_t base = 0, entryTotal = 0; };
        auto state = std::make_shared<Overall>();
        options.progress = [state, totalBytes, report = ctx.progress](const std::string& name, std::uint64_t done,
                                                                       std::uint64_t total) {
            if (name != state->name) {
                state->base += state->entryTotal;
                state->name = name;
            }
            state->entryTotal = total;
            report(name, std::min(state->base + done, totalBytes), totalBytes);
        };
    }
    writeArchive(pending.writePath(), items, options);
    pending.commit();
}

bool entryMatches(const Entry& e, const std::vector<std::string>& patterns)
{
    if (patterns.empty())
        return true;
    std::string dosName = e.name;
    std::replace(dosName.begin(), dosName.end(), '/', '\\');
    while (dosName.ends_with('\\'))
        dosName.pop_back();
    const std::size_t slash = dosName.rfind('\\');
    const std::string last = slash == std::string::npos ? dosName : dosName.substr(slash + 1);
    for (const std::string& p : patterns) {
        const bool byPath = p.find('\\') != std::string::npos;
        if (matchesWildcard(p, byPath ? dosName : last))
            return true;
    }
    return false;
}

}  // namespace unlha::library
