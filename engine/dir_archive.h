// Archives one job-list entry: validates it, logs its lines, builds the command and runs
// the archiver with the source directory current. Returns kJobArchived, kJobStop or
// kJobNext (result_check.h).
//
// Side effects on the current drive and directory: validation makes the source current
// and it stays so after a job that passed validation.
#pragma once

#include "engine/batch_run.h"

#include <QString>
#include <QtGlobal>

// dirIndex and dirCount only label the progress reports.
qint16 Dir_Archive(BatchWindow& window, const QString& source, const QString& output,
                   int dirIndex = 0, int dirCount = 1);
