#include "unlha/library/command_runner.h"

#include <filesystem>
#include <new>

#include "platform/dos_platform.h"
#include "unlha/archive/extract.h"
#include "unlha/archive/name_codec.h"
#include "unlha/library/command_failure.h"

namespace unlha::library {
namespace {

// Messages may quote names from archives and disks: their control characters are shown
// escaped, so a name cannot split a line or reach a terminal as an escape sequence.
CommandResult failed(ResultCode code, const std::string& message) {
    return {code, escapeControls(message) + " (" + codeText(code) + ": " + std::string(resultMeaning(code)) + ")"};
}

// The same for a result of several lines: the commands escape what they put into a
// line, so its line breaks are the only ones left.
std::string escapeEachLine(const std::string& text) {
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += escapeControls(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}

CommandResult dispatch(const Command& command, const CommandContext& ctx) {
    switch (command.letter) {
    case 'a':
    case 'u': return runAddOrUpdate(ctx);
    case 'l': return runList(ctx);
    case 't': return runTest(ctx);
    case 'x':
    case 'e': return runExtract(ctx);
    case 'd': return runDelete(ctx);
    default: throw CommandFailure(ResultCode::BadCommand, std::string("unknown command: ") + command.letter);
    }
}

}  // namespace

CommandResult runCommand(const Command& command, const CallProgress& progress, const TextOutput& output) {
    try {
        const auto full = dos::fullPath(command.archive);
        const auto host = full ? dos::toHost(*full) : std::nullopt;
        if (!host)
            throw CommandFailure(ResultCode::PathNotFound, "path not found: " + command.archive);
        const CommandContext ctx{command, *full, *host, progress, output};
        CommandResult result = dispatch(command, ctx);
        result.text = escapeEachLine(result.text);
        return result;
    } catch (const CommandFailure& f) {
        return failed(f.code(), f.what());
    } catch (const ArchiveError& e) {
        return failed(codeForErrorKind(e.kind()), e.what());
    } catch (const std::bad_alloc&) {
        return failed(ResultCode::OutOfMemory, "out of memory");
    } catch (const std::filesystem::filesystem_error& e) {
        return failed(codeForErrorKind(kindForWriteErrno(e.code().value())), e.what());
    } catch (const std::exception& e) {
        return failed(ResultCode::InternalError, e.what());
    }
}

CommandResult runCommandPieces(const std::vector<Piece>& pieces, const CallProgress& progress, const TextOutput& output) {
    auto parsed = parseCommand(pieces);
    if (const auto* err = std::get_if<ParseError>(&parsed))
        return failed(err->code, err->message);
    return runCommand(std::get<Command>(parsed), progress, output);
}

CommandResult runCommandLine(std::string_view line, const CallProgress& progress, const TextOutput& output) {
    auto pieces = splitCommandLine(line);
    if (!pieces)
        return failed(ResultCode::BadCommandLine, "unclosed double quote");
    return runCommandPieces(*pieces, progress, output);
}

void interruptCommand(int signal) { interruptExtraction(signal); }

int commandInterruptedBy() { return extractionInterruptedBy(); }

}  // namespace unlha::library
