// Turns an archiver result code into a job result, logging the codes that have a text.
// Only a full disk and a read-only destination stop the whole batch.
#pragma once

#include "engine/job_log.h"

#include <QtGlobal>

inline constexpr qint16 kJobArchived = 0;  // the directory was archived
inline constexpr qint16 kJobStop = -1;     // not archived, the batch stops
inline constexpr qint16 kJobNext = 1;      // not archived, the batch goes on

inline constexpr qint16 kCodeNotCalled = -1;  // the job never called the archiver
inline constexpr qint16 kCodeNoSpace = static_cast<qint16>(0x8005);
inline constexpr qint16 kCodeReadOnly = static_cast<qint16>(0x8006);
inline constexpr qint16 kCodeBusy = static_cast<qint16>(0x801F);  // archiver was in use

// 0 gives kJobArchived; 0x8005 and 0x8006 log their text and give kJobStop; any other
// code gives kJobNext without a line.
qint16 Result_Check(LogList& log, qint16 code);
