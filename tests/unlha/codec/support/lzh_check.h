// Wraps one codec stream into a minimal level-2 LZH archive and runs the independent
// readers (lhasa, bsdtar, 7zz) over it.
#pragma once

#include <filesystem>
#include <string>

#include "support/codec_io.h"

namespace unlha::test {

// A one-entry archive named `name` holding `stream`, which decodes to `original`.
Bytes singleEntryArchive(Method method, const std::string& name, const Bytes& original, const Bytes& stream);

struct ToolResult {
    int exitCode;
    std::string output;  // stdout and stderr
};

// Runs a shell command line.
ToolResult run(const std::string& command);

bool toolAvailable(const std::string& tool);

// A fresh directory under the system temporary directory, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& p, const Bytes& data);
Bytes readFile(const std::filesystem::path& p);

}  // namespace unlha::test
