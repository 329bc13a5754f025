// Shared helpers of the archive tests: temporary trees, running the independent LZH
// readers, and comparing what they extract with what went in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "unlha/archive/archive_writer.h"

namespace archive_test {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

void writeFile(const fs::path& p, const std::string& bytes);
std::string readFile(const fs::path& p);
void setMtime(const fs::path& p, std::int64_t t);  // does not follow links
std::string quote(const fs::path& p);

// Deterministic data: text-like (compressible) and random (incompressible).
std::string makeText(std::size_t bytes, std::uint32_t seed = 1);
std::string makeRandom(std::size_t bytes, std::uint32_t seed = 1);

struct RunResult {
    int status;          // exit status, -1 when it did not exit normally
    std::string output;  // stdout and stderr
};
RunResult run(const std::string& shellCommand);

// What a tree holds, by relative path: "f:<bytes>@mtime", "d", "l:<target>".
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const fs::path& root, bool withMtimes = true);
// Empty when equal, else one line per differing path (contents abbreviated).
std::string differences(const Snapshot& expected, const Snapshot& actual);

// The sample tree of the interoperability tests: empty file and directory, nested
// directories, 1-byte file, files of exactly one window of each method, random data,
// a few MiB of text, Japanese names, names with spaces, a symbolic link; fixed mtimes.
void makeSampleTree(const fs::path& root);

// Every file, directory and link below root, as the command layer lists them: each
// directory before its contents, names sorted, stored names relative to root.
std::vector<unlha::WriteItem> itemsFor(const fs::path& root);

unlha::WriteOptions writeOptions(unlha::Method method = unlha::Method::Lh5, int level = unlha::kDefaultLevel,
                                 unsigned threads = 0);

// Writes an archive of root's tree to `archive`.
void writeTree(const fs::path& root, const fs::path& archive, const unlha::WriteOptions& options);

// Bytes of a file as a vector, and patching helpers for damaged-archive cases.
std::vector<std::uint8_t> readBytes(const fs::path& p);
void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& b);

}  // namespace archive_test
