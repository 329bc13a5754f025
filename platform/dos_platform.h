// The DOS-style platform layer: drives, DOS paths, current directories, directory
// services, the system directory and the per-application settings store.
//
// This is the only code that knows host (Linux) paths; everything above it works on
// DOS paths such as "C:\DATA\SUB". Standard C++ only, so that the archiver library
// (which must not depend on Qt) links it too. Texts are UTF-8. Nothing here shows a
// message: every failure comes back as a result the caller tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

// ---- The platform directory (emulated Windows directory) ----------------------------

// $XDG_CONFIG_HOME/velmora, or ~/.config/velmora when the variable is unset, empty or
// not an absolute path (the XDG rule for relative values).
// Not created here; writers create it on first write.
std::filesystem::path platformDir();

// ---- Drives ----------------------------------------------------------------------------

struct Drive {
    char letter;                 // 'A'..'Z'
    std::filesystem::path host;  // host directory the drive maps to
};

// Every mapped drive, sorted by letter: C: = "/", letters from DRIVES.INI [Drives]
// (LETTER=/host/dir, replacing or adding; other lines ignored; the first line for a
// letter counts), and Z: = "/" when no letter maps "/" (the highest free letter when
// DRIVES.INI took Z:). Read once on first use; reloadDrives() reads DRIVES.INI again
// (tests, settings change) and re-derives the current directories from getcwd.
std::vector<Drive> drives();
void reloadDrives();

// Host directory of a drive letter (either case), or nullopt when the letter is unmapped.
std::optional<std::filesystem::path> driveHost(char letter);

// True when the letter is mapped and its host directory exists.
bool driveReady(char letter);

// ---- DOS paths -------------------------------------------------------------------------

// Makes a DOS path absolute and tidy: the drive letter upper-cased (the current drive
// when none is given), a relative path joined to that drive's current directory, "."
// dropped, ".." applied but never above the root, repeated "\" folded, no trailing "\"
// except on a root ("C:\"). nullopt when the drive is unmapped or a component holds
// "/" or NUL. Does not touch the disk.
std::optional<std::string> fullPath(std::string_view dosPath);

// DOS path to host path. Each existing component is found ignoring ASCII letter case:
// the exact name if present, else the single entry matching ignoring case. Several
// case-insensitive matches and no exact one: nullopt (never guess). Components that do
// not exist keep their spelling (a file about to be created). nullopt as for fullPath,
// and when the drive is not ready.
std::optional<std::filesystem::path> toHost(std::string_view dosPath);

// Host path to DOS path: the longest mapped host prefix gives the letter (a drive also
// matches through the real location of a linked host directory); names keep their
// case. Relative host paths are taken against the process working directory. nullopt
// when a name holds "\", which no DOS path can express.
std::optional<std::string> toDos(const std::filesystem::path& hostPath);

// ---- "\" in DOS path text --------------------------------------------------------------
// Text is read one character at a time: a valid UTF-8 sequence, else a CP932 (Shift-JIS)
// lead byte (0x81-0x9F, 0xE0-0xFC) with its trail byte (0x40-0x7E, 0x80-0xFC), else one
// byte. A "\" (0x5C) that is the trail byte of such a pair is part of its character, so
// a name such as 表 in CP932 bytes (0x95 0x5C) stays one component. Every split or search
// for "\" in DOS paths goes through these.

// Bytes of the character at pos (0 at or past the end); pos must start a character.
std::size_t charLength(std::string_view text, std::size_t pos);
// Position of the first separator at or after from (a character start), or npos.
std::size_t findSeparator(std::string_view path, std::size_t from = 0);
std::size_t findLastSeparator(std::string_view path);  // npos when there is none
bool hasSeparator(std::string_view path);
// True when a separator (not a trail byte) stands at pos.
bool separatorAt(std::string_view path, std::size_t pos);
bool endsWithSeparator(std::string_view path);
std::size_t countSeparators(std::string_view path);

// ---- Current drive and directories -----------------------------------------------------
// One current drive, and a current directory per drive, as DOS had them. The current
// directory of the current drive is always the process working directory. Another copy
// of this layer in the same process (UNLHA.DLL links its own) may have changed the
// working directory: the current drive and directory are re-derived from it then.

char currentDrive();                // 'C' etc.
bool setCurrentDrive(char letter);  // false: unmapped or not ready
// Current directory of a drive as a full DOS path ("C:\DATA"); letter 0 = current drive.
std::string currentDir(char letter = 0);
// Makes an existing directory the current directory of its drive (the drive named in
// the path, else the current one) without changing the current drive. false when it
// does not exist, is not a directory, cannot be entered, or the path is empty.
bool setCurrentDir(std::string_view dosPath);

// ---- Files and directories -------------------------------------------------------------

struct DirEntry {
    std::string name;     // as on disk
    bool isDir = false;   // a directory (a symbolic link to one counts as a directory)
    bool hidden = false;  // name starts with "."
};

// Entries of a directory (without "." and ".."), sorted by name ignoring ASCII case.
// Names holding "\" are left out: as a DOS path they would name another entry.
// nullopt when the path does not resolve to a readable directory.
std::optional<std::vector<DirEntry>> listDir(std::string_view dosDir);

// True when the path names an existing directory / an existing regular file that can be
// opened for reading.
bool isDirectory(std::string_view dosPath);
bool isReadableFile(std::string_view dosPath);

// What a path names on disk, links followed: nothing (or an unresolvable path), a
// regular file, a directory, or anything else (a FIFO, socket or device: opening one
// can block or has effects, so the tool never reads or writes one as a file).
enum class FileKind { Missing,
                      Regular,
                      Directory,
                      Other };
FileKind fileKind(std::string_view dosPath);

// True when the directory inner, as the disk has it, is the directory outer or (with
// withBelow) lies anywhere below it: device and inode of inner and of each of its real
// ancestors (links resolved) against those of outer, so that any drive letter or
// spelling for either counts. A part of inner that does not exist yet is skipped.
// False when outer is not an existing directory or inner does not resolve.
bool holdsOnDisk(std::string_view outerDos, std::string_view innerDos, bool withBelow);

// Creates one directory level; false when it exists already, the parent is missing, or
// the name is invalid.
bool makeDir(std::string_view dosPath);

// Whole text file, at most maxBytes (larger files: nullopt). nullopt on any error.
std::optional<std::string> readFile(std::string_view dosPath, std::size_t maxBytes = 64u << 20);

// Replaces the file atomically (temporary file in the same directory, fsync, rename),
// keeping the old file's permissions; a symbolic link stays and its target is replaced.
// On failure the old file is untouched and no temporary file remains.
bool writeFileAtomic(std::string_view dosPath, std::string_view bytes);

// ---- System directory ------------------------------------------------------------------

// DOS form of the directory that holds UNLHA.DLL: "<exe dir>/../system" in the build
// tree, "<exe dir>/../lib/velmora" when installed (whichever exists, in that order;
// the build-tree form when neither does).
// setSystemDirectory overrides it (tests).
std::string systemDirectory();
void setSystemDirectory(const std::filesystem::path& host);

// ---- Per-application settings store ----------------------------------------------------
// <platformDir>/<application>.INI with Windows private-profile semantics: "[Section]" and
// "Key=Value" lines, names compared ignoring case, the first of repeated sections or keys
// wins, the value trimmed of outer spaces and tabs and then of one matching outer pair of
// double or single quotes. A value with outer white space or a quote at either end is
// written inside double quotes, so it reads back unchanged. UTF-8, read as CP932 when not
// valid UTF-8.

std::string profileRead(std::string_view application, std::string_view section,
                        std::string_view key, std::string_view defaultValue);
// Writes one key, keeping every other line in place; the file is replaced atomically
// (a store read as CP932 is written back as UTF-8, line ends kept). false when the
// store cannot be written (the existing file is left intact), and for names or values
// that would change the file's structure: a CR, LF or NUL anywhere, "]" in the section,
// "=" or a leading "[" or outer spaces in the key.
bool profileWrite(std::string_view application, std::string_view section,
                  std::string_view key, std::string_view value);
// Several keys of one section in one replacement of the file, in the order given: all
// of them or (on failure, or when one is refused as above) none.
bool profileWrite(std::string_view application, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& keyValues);
// Removes the application's whole store. false when there was nothing to remove or it
// could not be removed.
bool profileDelete(std::string_view application);

// ---- Text encodings --------------------------------------------------------------------

bool isValidUtf8(std::string_view bytes);
// CP932 (Shift-JIS with the Windows extensions) to UTF-8; undecodable bytes become U+FFFD.
std::string cp932ToUtf8(std::string_view bytes);
// UTF-8 when valid, else decoded as CP932; a leading byte-order mark is dropped.
std::string decodeText(std::string_view bytes);

}  // namespace dos
