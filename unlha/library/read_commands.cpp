// The l (list), t (test), x (extract with paths) and e (extract without paths) commands.
// For x and e a first pattern ending in "\" names the directory to extract into (the
// current directory otherwise), as the DOS tools had it; it is created when missing.
#include <cstdio>
#include <ctime>

#include "platform/dos_platform.h"
#include "unlha/archive/extract.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

namespace fs = std::filesystem;

void noneMatched(std::size_t count, const std::vector<std::string>& patterns)
{
    if (count == 0 && !patterns.empty())
        throw CommandFailure(ResultCode::NoFileMatched, "no entry matches " + patterns.front());
}

std::vector<const Entry*> matching(const ArchiveReader& reader, const std::vector<std::string>& patterns)
{
    std::vector<const Entry*> out;
    for (const Entry& e : reader.entries())
        if (entryMatches(e, patterns))
            out.push_back(&e);
    noneMatched(out.size(), patterns);
    return out;
}

// A listing handed to the caller's output goes in pieces of about this size.
constexpr std::size_t kOutputPiece = 64 << 10;

std::string localTime(std::int64_t t)
{
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    ::localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// The entries are read one at a time, so that listing or testing a huge archive holds
// one entry, not all of them.
CommandResult runList(const CommandContext& ctx)
{
    const auto reader = openArchiveStreamed(ctx);
    const std::vector<std::string>& patterns = ctx.command.patterns;
    std::string text = "  original    packed  ratio method  time stamp          name\n";
    std::uint64_t original = 0, packed = 0;
    std::size_t count = 0;
    for (Entry e; nextEntry(ctx, *reader, e);) {
        if (!entryMatches(e, patterns))
            continue;
        char line[96];
        const double ratio = e.originalSize ? 100.0 * static_cast<double>(e.packedSize) / static_cast<double>(e.originalSize) : 0.0;
        std::snprintf(line, sizeof line, "%10llu %9llu %5.1f%% %.5s %s  ",
                      static_cast<unsigned long long>(e.originalSize), static_cast<unsigned long long>(e.packedSize),
                      ratio, methodId(e.method).data(), localTime(e.mtime).c_str());
        text += line;
        text += e.name;
        if (e.isDirectory && !e.name.ends_with('/'))
            text += '/';
        if (e.isSymlink)
            text += " -> " + e.linkTarget;
        text += '\n';
        original += e.originalSize;
        packed += e.packedSize;
        ++count;
        if (ctx.output && text.size() >= kOutputPiece) {
            ctx.output(text);
            text.clear();
        }
    }
    noneMatched(count, patterns);
    if (ctx.output) {
        ctx.output(text);
        text.clear();
    }
    text += std::to_string(count) + " entries, " + std::to_string(original) + " bytes, " +
            std::to_string(packed) + " packed\n";
    return {ResultCode::Ok, text};
}

CommandResult runTest(const CommandContext& ctx)
{
    const std::vector<std::string>& patterns = ctx.command.patterns;
    // A first pass reads every header, as opening the whole archive did: a damaged header
    // anywhere is reported before any entry is tested, and the progress has its total.
    std::uint64_t total = 0, done = 0;
    std::size_t count = 0;
    {
        const auto reader = openArchiveStreamed(ctx);
        for (Entry e; nextEntry(ctx, *reader, e);) {
            if (entryMatches(e, patterns)) {
                total += e.originalSize;
                ++count;
            }
        }
    }
    noneMatched(count, patterns);
    const auto reader = openArchiveStreamed(ctx);
    for (Entry e; nextEntry(ctx, *reader, e);) {
        if (!entryMatches(e, patterns))
            continue;
        if (ctx.progress)
            ctx.progress(e.name, done, total);
        try {
            reader->test(e);
        } catch (const ArchiveError& err) {
            throw CommandFailure(err.kind() == ErrorKind::Crc ? ResultCode::CrcError : codeForErrorKind(err.kind()),
                                 e.name + ": " + err.what());
        }
        done += e.originalSize;
    }
    return {ResultCode::Ok, ctx.archiveDos + ": " + std::to_string(count) + " entries tested, no error"};
}

CommandResult runExtract(const CommandContext& ctx)
{
    const bool withPaths = ctx.command.letter == 'x';
    std::vector<std::string> patterns = ctx.command.patterns;
    std::string targetDos = dos::currentDir();
    if (!patterns.empty() && patterns.front().ends_with('\\')) {
        targetDos = patterns.front();
        patterns.erase(patterns.begin());
    }
    const auto full = dos::fullPath(targetDos);
    const auto target = full ? dos::toHost(*full) : std::nullopt;
    if (!target)
        throw CommandFailure(ResultCode::PathNotFound, "path not found: " + targetDos);

    const auto reader = openArchive(ctx, true);
    const auto entries = matching(*reader, patterns);
    std::error_code ec;
    fs::create_directories(*target, ec);
    std::uint64_t total = 0, done = 0;
    for (const Entry* e : entries)
        total += e->originalSize;
    std::size_t count = 0;
    for (const Entry* e : entries) {
        if (!withPaths && e->isDirectory)
            continue;
        if (ctx.progress)
            ctx.progress(e->name, done, total);
        extractEntry(*reader, *e, *target, withPaths);
        done += e->originalSize;
        ++count;
    }
    return {ResultCode::Ok, std::to_string(count) + " entries extracted to " + *full};
}

}  // namespace unlha::library
