// Directory-list files (.VLM), the one reader and writer for the window and for
// velmora-batch. Line 1 is the output directory, then one job entry a line. Written in
// UTF-8 with CR LF line ends; read in UTF-8 or, for files from the original platform,
// CP932, with lines ending in CR LF, LF or CR (a line end at the very end starts no
// further line, an empty line in between is an empty entry).
//
// An entry with "." or ".." components is read as the directory it leads to (never
// above its drive's root), so that the job and its archive name are those of that
// directory; other entries are taken as written.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A list file is paths, one a line: anything larger is not one, and reading it would
// only fill a job list nobody can use.
inline constexpr qint64 kListFileMaxBytes = 4 << 20;

struct ListFile {
    QString outputDir;
    QStringList entries;
};

enum class ListFileProblem {
    None,
    Unreadable,  // missing, unreadable or not a list file's text
    NotRegular,  // a FIFO, socket, device or directory: never opened as a list file
    TooLarge,    // larger than kListFileMaxBytes
    Empty,       // not even the output directory's line
};

// nullopt, with the reason in problem when given, when the file gives no list.
std::optional<ListFile> ListFile_Read(const QString& dosPath, ListFileProblem* problem = nullptr);

// Replaces the file in one step (see TextFile_Write); false on any failure.
bool ListFile_Write(const QString& dosPath, const ListFile& list);
