// The texts `velmora-batch --help` and `--version` print.
#pragma once

#include <string>

extern const char kBatchHelp[];

// The program's version and the archiver library's: its version and place when
// Unlha_Check found it, else where it was looked for.
std::string Batch_VersionText();
