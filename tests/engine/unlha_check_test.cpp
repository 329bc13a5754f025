#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Points the system directory at a fresh directory of the test's own.
fs::path emptySystemDir() {
    const fs::path dir = sandbox::host(sandbox::testDir());
    dos::setSystemDirectory(dir);
    return dir;
}

}  // namespace

TEST(UnlhaCheck, FindsAndLoadsTheRealLibrary) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    EXPECT_TRUE(unlha_library::loaded());
    EXPECT_GT(Unlha_Version, 0);
    EXPECT_EQ(unlha_library::getRunning(), 0);
}

TEST(UnlhaCheck, ReadsTheVersionThenSetsBackgroundMode) {
    const fs::path calls = sandbox::host(sandbox::testDir()) / "calls.txt";
    setenv("FAKE_UNLHA_LOG", calls.c_str(), 1);
    ASSERT_TRUE(sandbox::loadFakeLibrary("recording"));
    unsetenv("FAKE_UNLHA_LOG");
    EXPECT_EQ(Unlha_Version, 4321);
    std::ifstream in(calls);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "UnLhaGetVersion\nUnLhaSetBackGroundMode 1\n");
}

TEST(UnlhaCheck, MissingFileIsNotFound) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    emptySystemDir();
    Unlha_Check();
    EXPECT_FALSE(Unlha_Found);
    EXPECT_FALSE(unlha_library::loaded());
}

TEST(UnlhaCheck, FileThatIsNoLibraryIsNotFound) {
    std::ofstream(emptySystemDir() / "UNLHA.DLL") << "MZ this is not a shared object\n";
    Unlha_Check();
    EXPECT_FALSE(Unlha_Found);
}

TEST(UnlhaCheck, DirectoryOfThatNameIsNotFound) {
    fs::create_directory(emptySystemDir() / "UNLHA.DLL");
    Unlha_Check();
    EXPECT_FALSE(Unlha_Found);
}

TEST(UnlhaCheck, LibraryLackingAFunctionIsNotFound) {
    EXPECT_FALSE(sandbox::loadFakeLibrary("incomplete"));
    EXPECT_FALSE(unlha_library::loaded());
}

TEST(UnlhaCheck, NameIsLookedUpIgnoringCase) {
    const fs::path dir = emptySystemDir();
    fs::copy_file(fs::path(VELMORA_SYSTEM_DIR) / "UNLHA.DLL", dir / "unlha.dll");
    Unlha_Check();
    EXPECT_TRUE(Unlha_Found);
}
