// The l (list), t (test), x (extract with paths) and e (extract without paths) commands.
// For x and e a first pattern ending in "\" names the directory to extract into (the
// current directory otherwise), as the DOS tools had it; it is created when missing.
// t, x and e go on past an entry that cannot be tested or extracted (an unknown method,
// a name that would leave the target, damaged data, a file in the way) and end with the
// first such entry's code; only a full or read-only destination stops them at once.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/dos_platform.h"
#include "unlha/archive/extract.h"
#include "unlha/archive/name_codec.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

void noneMatched(std::size_t count, const std::vector<std::string>& patterns) {
    if (count == 0 && !patterns.empty())
        throw CommandFailure(ResultCode::NoFileMatched, "no entry matches " + patterns.front());
}

std::vector<const Entry*> matching(const ArchiveReader& reader, const std::vector<std::string>& patterns) {
    std::vector<const Entry*> out;
    for (const Entry& e : reader.entries())
        if (entryMatches(e, patterns))
            out.push_back(&e);
    noneMatched(out.size(), patterns);
    return out;
}

// A listing handed to the caller's output goes in pieces of about this size.
constexpr std::size_t kOutputPiece = 64 << 10;

std::string localTime(std::int64_t t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    ::localtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// A comment as a listing shows it: only when it is text, its control characters as "?".
std::string shownComment(const std::string& comment) {
    if (!isValidUtf8(comment))
        return {};
    std::string s = comment;
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return s;
}

// The messages of the entries a command passed over, and the code it ends with.
class EntryFailures {
public:
    // One line each, whatever the names in it hold.
    void note(const std::string& message) { text_ += escapeControls(message) + '\n'; }
    void fail(ResultCode code, const std::string& message) {
        if (code_ == ResultCode::Ok)
            code_ = code;
        ++count_;
        note(message);
    }
    void fail(const Entry& e, const ArchiveError& err) {
        const std::string what = err.what();
        fail(codeForErrorKind(err.kind()), what.starts_with(e.name + ":") ? what : e.name + ": " + what);
    }
    std::size_t count() const { return count_; }
    CommandResult result(const std::string& summary) const {
        if (code_ == ResultCode::Ok)
            return {code_, text_ + summary};
        return {code_, text_ + summary + " (" + codeText(code_) + ": " + std::string(resultMeaning(code_)) + ")"};
    }
    // The end of a command that stops at once with code: the messages so far, then its own.
    CommandResult stop(ResultCode code, const std::string& message) const {
        return {code, text_ + escapeControls(message) + " (" + codeText(code) + ": " + std::string(resultMeaning(code)) + ")"};
    }

private:
    ResultCode code_ = ResultCode::Ok;
    std::size_t count_ = 0;
    std::string text_;
};

std::string unsupportedMessage(const Entry& e, const char* what) {
    return e.name + ": " + what + ": method " + std::string(e.methodName()) + " is not supported";
}

// How much of an absolute stored name ("/abs/name", a Macintosh volume "/Untitled/x",
// "C:/x") goes to make it relative to the target: its drive and leading slashes.
std::size_t absolutePrefix(const std::string& name) {
    std::size_t from = 0;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.size() >= 3 && letter(name[0]) && name[1] == ':' && name[2] == '/')
        from = 2;
    while (from < name.size() && name[from] == '/')
        ++from;
    return from;
}

// Whether a part of the '/'-separated name satisfies pred.
template <class Pred>
bool anyPart(const std::string& name, Pred pred) {
    const std::string_view all = name;
    for (std::size_t start = 0;;) {
        const std::size_t end = all.find('/', start);
        if (pred(all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)))
            return true;
        if (end == std::string_view::npos)
            return false;
        start = end + 1;
    }
}

bool hasParentStep(const std::string& name) {
    return anyPart(name, [](std::string_view part) { return part == ".."; });
}

// "", ".", "./.": a name for the directory it is extracted into.
bool namesTheTarget(const std::string& name) {
    return !anyPart(name, [](std::string_view part) { return !part.empty() && part != "."; });
}

}  // namespace

// The entries are read one at a time, so that listing or testing a huge archive holds
// one entry, not all of them.
CommandResult runList(const CommandContext& ctx) {
    const auto reader = openArchiveStreamed(ctx);
    const std::vector<std::string>& patterns = ctx.command.patterns;
    std::string text = "  original    packed  ratio method  time stamp          name\n";
    std::uint64_t original = 0, packed = 0;
    std::size_t count = 0;
    std::vector<std::pair<std::string, std::size_t>> unsupported;  // method id, entries
    for (Entry e; nextEntry(ctx, *reader, e);) {
        if (!entryMatches(e, patterns))
            continue;
        char line[96];
        const double ratio = e.originalSize ? 100.0 * static_cast<double>(e.packedSize) / static_cast<double>(e.originalSize) : 0.0;
        std::snprintf(line, sizeof line, "%10llu %9llu %5.1f%% %.5s %s  ",
                      static_cast<unsigned long long>(e.originalSize), static_cast<unsigned long long>(e.packedSize),
                      ratio, e.methodName().data(), localTime(e.mtime).c_str());
        text += line;
        if (e.name.empty())
            text += '.';
        else
            text += escapeControls(e.name);
        if (e.isDirectory && !e.name.ends_with('/'))
            text += '/';
        if (e.isSymlink)
            text += " -> " + escapeControls(e.linkTarget);
        if (!e.comment.empty())
            if (const std::string comment = shownComment(e.comment); !comment.empty())
                text += "  [" + comment + "]";
        text += '\n';
        original += e.originalSize;
        packed += e.packedSize;
        ++count;
        if (!e.methodSupported()) {
            auto it = std::find_if(unsupported.begin(), unsupported.end(),
                                   [&](const auto& u) { return u.first == e.methodName(); });
            if (it == unsupported.end())
                unsupported.emplace_back(std::string(e.methodName()), 1);
            else
                ++it->second;
        }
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
    for (const auto& [id, n] : unsupported)
        text += "method " + id + " is not supported: " + std::to_string(n) +
                (n == 1 ? " entry" : " entries") + " cannot be tested or extracted\n";
    return {ResultCode::Ok, text};
}

CommandResult runTest(const CommandContext& ctx) {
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
    EntryFailures failures;
    for (Entry e; nextEntry(ctx, *reader, e);) {
        if (!entryMatches(e, patterns))
            continue;
        if (ctx.progress)
            ctx.progress(e.name, done, total);
        done += e.originalSize;
        if (!e.methodSupported()) {
            failures.fail(ResultCode::UnsupportedMethod, unsupportedMessage(e, "not tested"));
            continue;
        }
        try {
            reader->test(e);
        } catch (const ArchiveError& err) {
            failures.fail(e, err);
        }
    }
    const std::size_t good = count - failures.count();
    if (failures.count() == 0)
        return failures.result(ctx.archiveDos + ": " + std::to_string(count) + " entries tested, no error");
    return failures.result(ctx.archiveDos + ": " + std::to_string(good) + " of " + std::to_string(count) +
                           " entries tested without error");
}

CommandResult runExtract(const CommandContext& ctx) {
    const bool withPaths = ctx.command.letter == 'x';
    std::vector<std::string> patterns = ctx.command.patterns;
    std::string targetDos = dos::currentDir();
    if (!patterns.empty() && dos::endsWithSeparator(patterns.front())) {
        targetDos = patterns.front();
        patterns.erase(patterns.begin());
    }
    const auto full = dos::fullPath(targetDos);
    const auto target = full ? dos::toHost(*full) : std::nullopt;
    if (!target)
        throw CommandFailure(ResultCode::PathNotFound, "path not found: " + targetDos);

    const auto reader = openArchive(ctx, true);
    const auto entries = matching(*reader, patterns);
    Extractor extractor(*target, withPaths);
    std::uint64_t total = 0, done = 0;
    for (const Entry* e : entries)
        total += e->originalSize;
    std::size_t count = 0;
    EntryFailures failures;
    for (const Entry* e : entries) {
        if (!withPaths && e->isDirectory)
            continue;
        if (ctx.progress)
            ctx.progress(e->name, done, total);
        done += e->originalSize;
        if (!e->methodSupported()) {
            failures.fail(ResultCode::UnsupportedMethod, unsupportedMessage(*e, "skipped"));
            continue;
        }
        if (hasParentStep(e->name)) {
            failures.fail(ResultCode::UnsafeEntryName, e->name + ": skipped: \"..\" would leave the target directory");
            continue;
        }
        Entry relative;
        const Entry* placed = e;
        if (const std::size_t prefix = absolutePrefix(e->name); prefix != 0) {
            relative = *e;
            relative.name.erase(0, prefix);
            placed = &relative;
            if (withPaths)
                failures.note(e->name + ": absolute name, extracted as " + (placed->name.empty() ? "." : placed->name));
        }
        if (placed->isDirectory && namesTheTarget(placed->name))
            continue;  // the target directory itself
        try {
            extractor.extract(*reader, *placed);
            ++count;
        } catch (const ArchiveError& err) {
            if (err.kind() == ErrorKind::NoSpace || err.kind() == ErrorKind::ReadOnly)
                return failures.stop(codeForErrorKind(err.kind()), e->name + ": " + err.what());
            if (err.sysErrno() == ENOTDIR)
                failures.fail(ResultCode::IoError, e->name +
                                                       ": not extracted: a file extracted before (or already there) "
                                                       "has the name of a directory on its path (" +
                                                       err.what() + ")");
            else
                failures.fail(*e, err);
        }
    }
    extractor.finish();
    std::string summary = std::to_string(count) + " entries extracted to " + *full;
    if (failures.count() != 0)
        summary += ", " + std::to_string(failures.count()) + " not extracted";
    return failures.result(summary);
}

}  // namespace unlha::library
