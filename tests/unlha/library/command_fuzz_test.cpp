// A bounded run of the command-string fuzzer (built with clang when available): the
// parser must survive arbitrary input and quoting must round-trip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

TEST(CommandFuzz, BoundedRun) {
    const std::filesystem::path fuzzer = VELMORA_TEST_BIN_DIR "/unlha_command_fuzzer";
    if (!std::filesystem::exists(fuzzer))
        GTEST_SKIP() << "the fuzzer was not built (needs clang++ with libFuzzer)";
    const auto dir = std::filesystem::temp_directory_path() / ("unlha-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "corpus");
    const char* seeds[] = {
        "u -+ -xr  -wC:\\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS D:\\OUT\\DATA.LZH *.*",
        "a \"C:\\MY \"\"DIR\"\"\\X.LZH\" -w\"C:\\A B\" *.*", "x -o7jl9jt4 A.LZH *.TXT"};
    int i = 0;
    for (const char* s : seeds)
        std::ofstream(dir / "corpus" / std::to_string(i++)) << s;
    const std::string cmd = fuzzer.string() + " -runs=100000 -max_total_time=10 -max_len=512 " +
                            (dir / "corpus").string() + " > " + (dir / "log").string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(rc, 0) << text;
}
