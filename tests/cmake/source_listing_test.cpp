// The build names every source and test file: a copy of the source tree with a file
// added, moved or removed does not configure, and the error names what to fix, so no
// target or test is dropped in silence. A public header is one of its target's own files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A copy of the source tree (without build trees and git data) in a temporary directory.
class SourceCopy {
public:
    SourceCopy() {
        std::string pattern = (fs::temp_directory_path() / "velmora-listing-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        fs::create_directory(tree());
        for (const auto& entry : fs::directory_iterator(VELMORA_SOURCE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("build", 0) == 0 || name == ".git") continue;
            fs::copy(entry.path(), tree() / name, fs::copy_options::recursive);
        }
    }
    ~SourceCopy() { fs::remove_all(root_); }

    fs::path tree() const { return root_ / "src"; }

    // Runs cmake's configure step; returns its exit status, its output in `log`.
    int configure(std::string& log) const {
        const fs::path out = root_ / "configure.log";
        const std::string command = std::string(VELMORA_CMAKE) + " -S " + tree().string() + " -B " +
                                    (root_ / "build").string() + " > " + out.string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(out);
        log.assign(std::istreambuf_iterator<char>(in), {});
        return status;
    }

private:
    fs::path root_;
};

void touch(const fs::path& file) { std::ofstream(file) << "// not named in any CMakeLists.txt\n"; }

struct Change {
    const char* id;
    std::function<void(const fs::path& tree)> apply;
    std::vector<std::string> named;  // what the configure error must mention
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.id; }

const Change kChanges[] = {
    {"NewSource", [](const fs::path& t) { touch(t / "engine/list_reader.cpp"); }, {"engine/list_reader.cpp"}},
    {"NewHeader", [](const fs::path& t) { touch(t / "ui/windows/control_set.h"); }, {"ui/windows/control_set.h"}},
    {"NewTestFile", [](const fs::path& t) { touch(t / "tests/platform/new_test.cpp"); }, {"tests/platform/new_test.cpp"}},
    {"NewSupportFile", [](const fs::path& t) { touch(t / "tests/ui/support/helper.cpp"); }, {"tests/ui/support/helper.cpp"}},
    {"NewFuzzSource", [](const fs::path& t) { touch(t / "tests/unlha/codec/fuzz/more_fuzz.cpp"); }, {"tests/unlha/codec/fuzz/more_fuzz.cpp"}},
    {"SourceMovedToAnotherFolder",
     [](const fs::path& t) { fs::rename(t / "unlha/archive/extract.cpp", t / "unlha/extract.cpp"); },
     {"unlha/archive/extract.cpp", "unlha/extract.cpp"}},
    {"FilesMovedToANewFolder",
     [](const fs::path& t) {
         fs::create_directory(t / "unlha/archive/io");
         for (const char* name : {"file_io.cpp", "file_io.h"})
             fs::rename(t / "unlha/archive" / name, t / "unlha/archive/io" / name);
     },
     {"unlha/archive/file_io.cpp", "unlha/archive/io/file_io.cpp", "unlha/archive/io/file_io.h"}},
    {"TestFileRemoved", [](const fs::path& t) { fs::remove(t / "tests/settings/placement_test.cpp"); }, {"tests/settings/placement_test.cpp"}},
    {"FuzzSourceRemoved", [](const fs::path& t) { fs::remove(t / "tests/unlha/archive/fuzz/archive_reader_fuzz.cpp"); }, {"archive_reader_fuzz.cpp"}},
    {"BuildFolderMoved", [](const fs::path& t) { fs::rename(t / "unlha/library", t / "unlha/dll"); }, {"library"}},
    {"PublicHeaderOfAnotherTarget",
     [](const fs::path& t) {
         std::ofstream(t / "engine/CMakeLists.txt", std::ios::app) << "velmora_public_headers(velmora_engine ../settings/settings.h)\n";
     },
     {"velmora_public_headers(velmora_engine): ../settings/settings.h"}},
};

}  // namespace

// Without this the failing cases below would prove nothing.
TEST(SourceListing, TheTreeAsItIsConfigures) {
    SourceCopy copy;
    std::string log;
    EXPECT_EQ(copy.configure(log), 0) << log;
}

class SourceListingChange : public ::testing::TestWithParam<Change> {};

TEST_P(SourceListingChange, StopsTheConfigureAndIsNamed) {
    SourceCopy copy;
    GetParam().apply(copy.tree());
    std::string log;
    EXPECT_NE(copy.configure(log), 0) << log;
    for (const std::string& name : GetParam().named)
        EXPECT_NE(log.find(name), std::string::npos) << name + " not named in:\n" + log;
}

INSTANTIATE_TEST_SUITE_P(Changes, SourceListingChange, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.id); });
