// The tool's text files (.VLM lists and .LOG files): UTF-8 lines ending in CR LF, read
// back in UTF-8 or, for files from the original platform, CP932.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Lines of a text file: split at CR LF, LF or CR; a line end at the very end starts no
// further line. nullopt when the file cannot be read or is larger than maxBytes.
std::optional<QStringList> TextFile_ReadLines(const QString& dosPath, qint64 maxBytes);

// Every line followed by CR LF.
QString TextFile_Join(const QStringList& lines);

// Replaces the file through a temporary file and a rename, so a failed write leaves
// the old file intact. An existing file without any write permission (the read-only
// attribute) is refused, even for root. false on any failure.
bool TextFile_Write(const QString& dosPath, const QStringList& lines);
