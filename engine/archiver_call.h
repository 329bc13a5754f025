// Runs one Unlha call on a thread of the program's pool (the same kept thread for call
// after call) while the calling thread keeps its window alive: until the call returns, the
// caller's processEvents() runs about every 15 ms, and the newest progress the library
// reported is handed to progress() at the same moments.
// Both run on the calling thread only. A click on btnCancel meanwhile only sets
// Cancel_Flag, which the batch run reads after the call, so the outcome is the same as
// with a call that blocks.
#pragma once

#include "engine/batch_run.h"

#include <string>

// The archiver's result code; dirIndex and dirCount go into every progress report.
int Archiver_Call(BatchWindow& window, const std::string& command, int dirIndex, int dirCount);
