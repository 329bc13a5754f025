// What `make install` and the Debian package put in place: the desktop entry and the
// AppStream metainfo pass their validators, the manual pages are in share/man/man1, and
// the installed programs find the installed library.
#include "tests/support/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using support::shell;
using support::ShellRun;

// One installation into a temporary prefix for all cases.
class InstalledTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/velmora-install-XXXXXX";
        prefix = mkdtemp(pattern);
        install = shell(std::string(VELMORA_CMAKE) + " --install " + VELMORA_BUILD_DIR + " --prefix " + prefix.string());
    }
    static void TearDownTestSuite() { fs::remove_all(prefix); }

    void SetUp() override { ASSERT_EQ(install.status, 0) << install.out; }

    static inline fs::path prefix;
    static inline ShellRun install;
};

TEST_F(InstalledTree, DesktopEntryAndMetainfoPassTheirValidators) {
    const fs::path desktop = prefix / "share/applications/velmora.desktop";
    const fs::path metainfo = prefix / "share/metainfo/io.github.velmora.velmora.metainfo.xml";
    ASSERT_TRUE(fs::is_regular_file(desktop));
    ASSERT_TRUE(fs::is_regular_file(metainfo));
    ShellRun o = shell("desktop-file-validate " + desktop.string());
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out, "");
    o = shell("appstreamcli validate --no-net --pedantic " + metainfo.string());
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.find("P:"), std::string::npos) << o.out;
    // The tree check also finds the entry the metainfo's launchable names.
    o = shell("appstreamcli validate-tree --no-net " + prefix.string());
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out.find("no-metadata-found"), std::string::npos) << o.out;
}

TEST_F(InstalledTree, ManualPagesAndPrograms) {
    for (const char* program : {"velmora", "velmora-batch", "unlha"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1" / (std::string(program) + ".1.gz"))) << program;
        const ShellRun o = shell("env -u DISPLAY " + (prefix / "bin" / program).string() + " --version");
        EXPECT_EQ(o.status, 0) << program << ": " << o.out;
    }
    // The installed batch program loads the installed library, not the build tree's.
    const ShellRun o = shell((prefix / "bin/velmora-batch").string() + " --version");
    EXPECT_NE(o.out.find("UNLHA.DLL 1.00 (" + fs::canonical(prefix).string() + "/lib/velmora/UNLHA.DLL)"),
              std::string::npos)
        << o.out;
}

}  // namespace
