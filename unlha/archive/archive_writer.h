// Writes LZH archives: level-2 headers, UTF-8 names (with code page 65001 and UTF-16
// copies when not ASCII), UNIX mode, owner and mtime. Files are compressed on threads of
// the process's pool, several small ones to a task, each into a bounded spool, and
// written in item order, so the archive is byte-identical for any thread count. Symbolic links are stored as "name|target" -lhd-
// entries, never followed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "unlha/archive/entry.h"
#include "unlha/codec/lh_codec.h"
#include "unlha/codec/method.h"

namespace unlha {

// `name` is the stored path: UTF-8, components joined by '/', no "." / ".." / empty
// components, not absolute (else ArchiveError(UnsafeName)).
// A regular file: compressed (or stored as -lh0- when not smaller). `size` is its size as
// the caller saw it, only to share out the work: files known to be small are compressed
// several to a task; a file of unknown size gets a task of its own.
// `host` is the host path as a string: a std::filesystem::path per item would cost its
// parse into components, thousands of times for a tree of small files.
struct FileItem {
    std::string host;
    std::string name;
    std::optional<std::uint64_t> size = std::nullopt;
};
struct DirItem {
    std::string host;
    std::string name;
};  // -lhd- directory entry (mtime/mode from host)
struct LinkItem {
    std::string host;
    std::string name;
};  // symbolic link, target from readlink, never followed
using WriteItem = std::variant<FileItem, DirItem, LinkItem>;

// Called for the entry being written: `done` of `total` bytes of its original data.
using ProgressFn = std::function<void(const std::string& name, std::uint64_t done, std::uint64_t total)>;

struct WriteOptions {
    Method method = Method::Lh5;  // Lh5, Lh6 or Lh7
    int level = kDefaultLevel;    // kMinLevel..kMaxLevel (unlha/codec/lh_codec.h)
    unsigned threads = 0;         // 0: one per core
    ProgressFn progress;          // may be empty; called on the calling thread
    // Where entries too large to hold in memory while compressed are spooled (unnamed
    // temporary files where the file system allows). Empty: beside `out`, which the
    // descriptor form of writeArchive has not, so that form requires one.
    std::filesystem::path spoolDir;
};

// Writes a complete archive with the items in this order to `out` (a new file the caller
// chose, normally a temporary name), compressing on worker threads, byte-identical for any
// thread count; flushes and fsyncs. On any failure throws ArchiveError; the caller removes `out`.
// A file of 4 GiB or more is refused with ArchiveError(TooLarge).
void writeArchive(const std::filesystem::path& out, const std::vector<WriteItem>& items,
                  const WriteOptions& options);

// The same, appended to the open file `fd` from its current offset (entries already
// written there stay in front); writes everything out but leaves fd open and unsynced:
// the caller owns it and syncs it when it is complete.
// options.spoolDir must be given (std::invalid_argument otherwise).
void writeArchive(int fd, const std::vector<WriteItem>& items, const WriteOptions& options);

// Items handed over one by one, in archive order, while later ones are still being found
// (a tree being walked): compression starts with the first.
class ItemSource {
public:
    virtual ~ItemSource() = default;
    // The next item, std::nullopt after the last. May wait for the producer; what it
    // throws (the producer's failure) writeArchive throws once the items before are written.
    virtual std::optional<WriteItem> next() = 0;
};

// The descriptor form fed by a source, read by a task of the pool. The output is the
// same as for a vector of the same items.
void writeArchive(int fd, ItemSource& items, const WriteOptions& options);

}  // namespace unlha
