// Shared helpers of the archiver-library tests: a private temporary tree with its own
// configuration directory, UNLHA.DLL loaded as the tool loads it, the `unlha` program,
// the independent LZH readers, and tmpfs mounts for the fault cases.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "unlha/library/unlha_api.h"

namespace unlha_test {

namespace fs = std::filesystem;

// A temporary directory, removed at the end; XDG_CONFIG_HOME points into it.
class TempTree {
public:
    TempTree();
    ~TempTree();
    const fs::path& root() const { return root_; }
    fs::path operator/(const std::string& rel) const { return root_ / rel; }
    // Writes $XDG_CONFIG_HOME/velmora/DRIVES.INI with LETTER=host lines.
    void setDrives(const std::map<char, fs::path>& drives) const;

private:
    fs::path root_;
};

void writeFile(const fs::path& p, const std::string& content);
std::string readFile(const fs::path& p);
// Deterministic data that compresses somewhat (text-like), of the given size.
std::string sampleText(std::size_t size, unsigned seed);
// Data that does not compress.
std::string randomBytes(std::size_t size, unsigned seed);
void setMtime(const fs::path& p, std::int64_t seconds);

// Files, directories and links below dir: relative path -> digest(content), "<dir>" or
// "-> target" (pipes and other special files are left out).
// Short contents as they are, longer ones as size and hash, so failures stay readable.
std::string digest(const std::string& content);
std::map<std::string, std::string> treeOf(const fs::path& dir);

// The C functions of build/system/UNLHA.DLL, loaded once with dlopen.
struct Dll {
    UnlhaFunction unlha;
    UnLhaGetRunningFunction getRunning;
    UnLhaGetVersionFunction getVersion;
    UnLhaSetBackGroundModeFunction setBackGroundMode;
    UnLhaSetProgressCallbackFunction setProgressCallback;
};
const Dll& dll();
// Unlha(command) with the current directory set to cwd for the call.
int callUnlha(const std::string& command, const fs::path& cwd, std::string* output = nullptr);

struct RunResult {
    int exitCode = -1;
    std::string out, err;
};
// Runs a program with arguments (no shell) in cwd.
RunResult run(const std::vector<std::string>& argv, const fs::path& cwd);
// build/bin/unlha with the arguments.
RunResult runUnlha(const std::vector<std::string>& args, const fs::path& cwd);
// Starts build/bin/unlha with the arguments in cwd, its output to /dev/null, and returns
// at once: its pid, or -1 when it could not start.
pid_t startUnlha(const std::vector<std::string>& args, const fs::path& cwd);

// Extracts the archive with lhasa, bsdtar and 7zz into fresh directories below work;
// returns each reader's tree ("lhasa", "bsdtar", "7zz"), with its exit status checked.
std::map<std::string, std::map<std::string, std::string>> extractWithReaders(const fs::path& archive,
                                                                             const fs::path& work);
// Stored names as bsdtar lists them.
std::vector<std::string> bsdtarNames(const fs::path& archive);
// The stored names of an archive as our reader lists them.
std::vector<std::string> entryNames(const fs::path& archive);

bool isRoot();
// A tmpfs of `size` (e.g. "1m") mounted at dir, unmounted at the end; mounted() false
// when the machine does not allow it.
class TmpfsMount {
public:
    TmpfsMount(const fs::path& dir, const std::string& size);
    ~TmpfsMount();
    bool mounted() const { return mounted_; }
    bool remountReadOnly();

private:
    fs::path dir_;
    bool mounted_ = false;
};

// dir bound onto `at` (mount --bind), unmounted at the end; optionally read-only.
class BindMount {
public:
    BindMount(const fs::path& dir, const fs::path& at, bool readOnly);
    ~BindMount();
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// Every name in dir (not recursive), sorted.
std::vector<std::string> namesIn(const fs::path& dir);

}  // namespace unlha_test
