// What every command of the archiver works with: the parsed command, its archive
// resolved to a host path, and the progress report of the call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "unlha/archive/archive_reader.h"
#include "unlha/archive/archive_writer.h"
#include "unlha/library/archive_splice.h"
#include "unlha/library/command.h"
#include "unlha/library/pending_archive.h"
#include "unlha/library/result_code.h"

namespace unlha::library {

// The file being worked on and the bytes done out of the whole call's total.
using CallProgress = std::function<void(const std::string& name, std::uint64_t done, std::uint64_t total)>;
// Takes a long result text (a listing) piece by piece as it is made, so that it is never
// held whole; the command's result text is then what follows the pieces.
using TextOutput = std::function<void(std::string_view)>;

struct CommandContext {
    const Command& command;
    std::string archiveDos;  // full DOS path
    std::filesystem::path archiveHost;
    CallProgress progress;        // may be empty
    TextOutput output = nullptr;  // may be empty: the text is returned whole
};

// The archive as it is now: nullptr when it does not exist (or, with mustExist, throws
// ArchiveNotFound). A file that is not a readable archive throws ArchiveDamaged.
std::unique_ptr<ArchiveReader> openArchive(const CommandContext& ctx, bool mustExist);

// The archive opened for reading its entries one at a time with nextEntry(), which
// throws as openArchive does and is false after the last; nullptr as openArchive gives.
std::unique_ptr<ArchiveReader> openArchiveStreamed(const CommandContext& ctx, bool mustExist = true);
bool nextEntry(const CommandContext& ctx, ArchiveReader& reader, Entry& e);

// The new archive's file, in the -w work directory when one is given. Throws CommandFailure.
// unnamedOnly: nullptr where the file system refuses unnamed files.
std::unique_ptr<PendingArchive> pendingArchive(const CommandContext& ctx, bool unnamedOnly = false);

// The writer's options from the command's switches, spooling where `pending` is written;
// no progress.
WriteOptions writeOptions(const CommandContext& ctx, const PendingArchive& pending);

// Writes a new archive and puts it in place of the old one atomically: the `kept`
// entries of `old` (when there is one) copied as they are, then `fresh` written anew.
// freshBytes is the size of the files in `fresh`, for the progress report. A self-extracting
// program is refused (ArchiveDamaged): its stub would not survive.
void replaceArchive(const CommandContext& ctx, const ArchiveReader* old, const KeptEntries& kept, ItemSource& fresh,
                    std::uint64_t freshBytes);

// The same where the fresh entries, end marker and all, have been written to `written`
// already (with no progress report): it is put in place itself when nothing is kept,
// else copied behind the kept entries.
void replaceArchive(const CommandContext& ctx, const ArchiveReader* old, const KeptEntries& kept,
                    PendingArchive& written);

// Throws the refusal of replaceArchive when `old` is a self-extracting program.
void refuseProgram(const CommandContext& ctx, const ArchiveReader* old);

// Whether an entry is named by the command's patterns (all entries when there are none):
// a pattern with "\" is matched against the whole stored path, any other against the
// entry's last name.
bool entryMatches(const Entry& e, const std::vector<std::string>& patterns);

CommandResult runAddOrUpdate(const CommandContext& ctx);
CommandResult runList(const CommandContext& ctx);
CommandResult runTest(const CommandContext& ctx);
CommandResult runExtract(const CommandContext& ctx);
CommandResult runDelete(const CommandContext& ctx);

}  // namespace unlha::library
