// The manual pages: groff reads them without a warning, and each one names every switch
// and option its program's --help lists.
#include "tests/support/shell.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace {

using support::shell;
using support::ShellRun;

std::string page(const std::string& program) { return std::string(VELMORA_MAN_DIR) + "/" + program + ".1"; }

// The page's text with roff's escapes for "-", "\" and fonts undone.
std::string pageText(const std::string& program) {
    std::ifstream in(page(program), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP]|\\&)"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    return std::regex_replace(text, std::regex(R"(\\e)"), "\\");
}

// Every switch and option the help text shows: words beginning with "-" and a letter or
// "+" (cut before "=" and "<"), and DOS-style switches such as "/U".
std::set<std::string> switchesIn(const std::string& help) {
    std::set<std::string> found;
    const std::regex word(R"((?:^|[\s,(|\[])(--?[A-Za-z+][A-Za-z0-9+.-]*|/[A-Z])(?=[\s,;)|\]=<]|$))");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), word); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

const char* const kPrograms[] = {"velmora", "velmora-batch", "unlha"};

TEST(ManPages, GroffGivesNoWarning) {
    for (const char* program : kPrograms) {
        const ShellRun o = shell("groff -ww -z -k -t -man " + page(program));
        EXPECT_EQ(o.status, 0) << program;
        EXPECT_EQ(o.out, "") << program;
    }
}

TEST(ManPages, EverySwitchOfTheHelpIsInThePage) {
    for (const char* program : kPrograms) {
        const ShellRun help = shell("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(VELMORA_BIN_DIR) + "/" +
                                    program + " --help 2>/dev/null");
        ASSERT_EQ(help.status, 0) << program;
        const std::set<std::string> switches = switchesIn(help.out);
        EXPECT_TRUE(switches.contains("--help") && switches.contains("-h") && switches.contains("--version"))
            << program;
        const std::string text = pageText(program);
        for (const std::string& s : switches)
            EXPECT_NE(text.find(s), std::string::npos) << program << "(1) lacks " << s;
    }
}

// The reading of the help text itself, on the forms the three texts use.
TEST(ManPages, SwitchesAreFoundInTheirForms) {
    EXPECT_EQ(switchesIn("  --out DIR, --out=DIR  x\n  -w<dir>  -jl1 ... -jl9\n(-xra; -o5, -o6\n"
                         "  velmora /U\n  upper-case --help | -h\n  -+  on\n"),
              (std::set<std::string>{"--out", "-w", "-jl1", "-jl9", "-xra", "-o5", "-o6", "/U", "--help", "-h",
                                     "-+"}));
}

}  // namespace
