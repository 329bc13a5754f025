// Runs one archiver command from start to end: parsing, resolving the archive path and
// turning every failure into its result code.
#pragma once

#include <string_view>
#include <vector>

#include "unlha/library/command.h"
#include "unlha/library/command_context.h"
#include "unlha/library/command_line.h"
#include "unlha/library/result_code.h"

namespace unlha::library {

// With `output`, a listing's lines go there as they are made (see TextOutput).
CommandResult runCommand(const Command& command, const CallProgress& progress = {}, const TextOutput& output = {});
CommandResult runCommandPieces(const std::vector<Piece>& pieces, const CallProgress& progress = {},
                               const TextOutput& output = {});
CommandResult runCommandLine(std::string_view line, const CallProgress& progress = {}, const TextOutput& output = {});

// Set from a signal handler (async-signal-safe): a command extracting files (x, e) stops
// at its next write and fails, leaving no partial file. 0 means not interrupted.
void interruptCommand(int signal);
int commandInterruptedBy();

}  // namespace unlha::library
