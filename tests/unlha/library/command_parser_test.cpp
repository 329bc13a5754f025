// The command-string parser: splitting and quoting, the switch groups, the command
// letters and the errors of a malformed command.
#include <gtest/gtest.h>

#include "unlha/library/command.h"
#include "unlha/library/command_line.h"

using namespace unlha::library;

namespace {

std::vector<std::string> texts(std::string_view line) {
    auto pieces = splitCommandLine(line);
    EXPECT_TRUE(pieces.has_value()) << line;
    std::vector<std::string> out;
    for (auto& p : pieces.value_or(std::vector<Piece>{}))
        out.push_back(p.text);
    return out;
}

Command parsed(std::string_view line) {
    auto r = parseCommand(line);
    if (auto* err = std::get_if<ParseError>(&r)) {
        ADD_FAILURE() << line << ": " << err->message;
        return {};
    }
    return std::get<Command>(r);
}

}  // namespace

TEST(CommandLineSplit, QuotingAndSpaces) {
    struct Case {
        std::string_view line;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"u -+ -xr  -wC:\\TEMP x.lzh", {"u", "-+", "-xr", "-wC:\\TEMP", "x.lzh"}},
        {"  a\t\tb  ", {"a", "b"}},
        {"a \"C:\\MY DIR\\X.LZH\" *.*", {"a", "C:\\MY DIR\\X.LZH", "*.*"}},
        {"a \"say \"\"hi\"\"\"", {"a", "say \"hi\""}},
        {"a -w\"C:\\MY WORK\" x", {"a", "-wC:\\MY WORK", "x"}},
        {"a ab\"c d\"e", {"a", "abc de"}},
        {"a \"\"", {"a", ""}},
        {"a \"\"\"\"", {"a", "\""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(c.line), c.pieces) << c.line;
}

TEST(CommandLineSplit, UnclosedQuoteIsAnError) {
    EXPECT_FALSE(splitCommandLine("a \"x.lzh").has_value());
    EXPECT_FALSE(splitCommandLine("a \"x\"\"").has_value());
    auto r = parseCommand("a \"x.lzh");
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    EXPECT_EQ(std::get<ParseError>(r).code, ResultCode::BadCommandLine);
}

TEST(CommandParse, TheToolsCommandAsWritten) {
    const Command c = parsed(
        "u -+ -xr  -wC:\\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS D:\\OUT\\DATA.LZH *.*");
    EXPECT_EQ(c.letter, 'u');
    EXPECT_TRUE(c.switches.storePaths);
    EXPECT_TRUE(c.switches.recurse);
    EXPECT_FALSE(c.switches.allFiles);
    EXPECT_EQ(c.switches.workDir, "C:\\TEMP");
    EXPECT_EQ(c.switches.excludes, (std::vector<std::string>{"386SPART.PAR", "WIN386.SWP", "PAGEFILE.SYS"}));
    EXPECT_EQ(c.archive, "D:\\OUT\\DATA.LZH");
    EXPECT_EQ(c.patterns, (std::vector<std::string>{"*.*"}));
}

TEST(CommandParse, ToolVariants) {
    // The four switch groups the tool appends, an empty work directory, a full pattern.
    Command c = parsed("u -+ -xra  -w -jxA D:\\OUT\\DATA.LZH C:\\DATA\\*.*");
    EXPECT_TRUE(c.switches.storePaths && c.switches.recurse && c.switches.allFiles);
    EXPECT_EQ(c.switches.workDir, "");
    EXPECT_EQ(c.patterns, (std::vector<std::string>{"C:\\DATA\\*.*"}));
    c = parsed("u -+ -xa -wC:\\T X.LZH *.*");
    EXPECT_TRUE(c.switches.storePaths && c.switches.allFiles && !c.switches.recurse);
    c = parsed("u -+ -x -wC:\\T X.LZH *.*");
    EXPECT_TRUE(c.switches.storePaths && !c.switches.allFiles && !c.switches.recurse);
}

TEST(CommandParse, FlagValues) {
    struct Case {
        std::string_view group;
        bool x, r, a;
    };
    const Case cases[] = {
        {"-x", true, false, false},
        {"-x1", true, false, false},
        {"-x+", true, false, false},
        {"-x2", true, false, false},
        {"-x-", false, false, false},
        {"-x0", false, false, false},
        {"-xr2a-", true, true, false},
        {"-r-a", false, false, true},
        {"-XRA", true, true, true},
        {"-a+x1r0", true, false, true},
    };
    for (const auto& c : cases) {
        const Command cmd = parsed(std::string("a ") + std::string(c.group) + " X.LZH");
        EXPECT_EQ(cmd.switches.storePaths, c.x) << c.group;
        EXPECT_EQ(cmd.switches.recurse, c.r) << c.group;
        EXPECT_EQ(cmd.switches.allFiles, c.a) << c.group;
    }
}

TEST(CommandParse, ValuedSwitches) {
    Command c = parsed("a -o6 -jl9 -jt3 X.LZH");
    EXPECT_EQ(c.switches.method, unlha::Method::Lh6);
    EXPECT_EQ(c.switches.level, 9);
    EXPECT_EQ(c.switches.threads, 3u);
    c = parsed("a -o7jl1jt0 X.LZH");
    EXPECT_EQ(c.switches.method, unlha::Method::Lh7);
    EXPECT_EQ(c.switches.level, 1);
    EXPECT_EQ(c.switches.threads, 0u);
    c = parsed("a -o5 X.LZH");
    EXPECT_EQ(c.switches.method, unlha::Method::Lh5);
    EXPECT_EQ(c.switches.level, unlha::kDefaultLevel);
    c = parsed("a -xrwC:\\WORK DIR X.LZH");  // -w takes the rest of its group
    EXPECT_TRUE(c.switches.recurse);
    EXPECT_EQ(c.switches.workDir, "C:\\WORK");
    EXPECT_EQ(c.archive, "DIR");
}

TEST(CommandParse, Errors) {
    struct Case {
        std::string_view line;
        ResultCode code;
    };
    const Case cases[] = {
        {"q X.LZH", ResultCode::BadCommand},
        {"ab X.LZH", ResultCode::BadCommand},
        {"", ResultCode::BadCommandLine},
        {"a", ResultCode::BadCommandLine},
        {"a -x", ResultCode::BadCommandLine},
        {"a \"\"", ResultCode::BadCommandLine},
        {"d X.LZH", ResultCode::BadCommandLine},
        {"a X.LZH \"\"", ResultCode::BadCommandLine},
        {"a -z X.LZH", ResultCode::BadSwitch},
        {"a - X.LZH", ResultCode::BadSwitch},
        {"a -x3 X.LZH", ResultCode::BadSwitch},
        {"a -o X.LZH", ResultCode::BadSwitch},
        {"a -o4 X.LZH", ResultCode::BadSwitch},
        {"a -jl0 X.LZH", ResultCode::BadSwitch},
        {"a -jl10 X.LZH", ResultCode::BadSwitch},
        {"a -jl X.LZH", ResultCode::BadSwitch},
        {"a -jt X.LZH", ResultCode::BadSwitch},
        {"a -jt99999 X.LZH", ResultCode::BadSwitch},
        {"a -jx X.LZH", ResultCode::BadSwitch},
        {"a -jq X.LZH", ResultCode::BadSwitch},
        {"a -xm X.LZH", ResultCode::BadSwitch},
    };
    for (const auto& c : cases) {
        auto r = parseCommand(c.line);
        ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << c.line;
        EXPECT_EQ(std::get<ParseError>(r).code, c.code) << c.line;
    }
}

TEST(CommandParse, QuotedPiecesAreNeverSwitches) {
    // A directory whose name looks like a switch stays a name.
    Command c = parsed("a -x \"-wEVIL\" \"-r\" \"\"\"-x\"");
    EXPECT_TRUE(c.switches.workDir.empty());
    EXPECT_FALSE(c.switches.recurse);
    EXPECT_EQ(c.archive, "-wEVIL");
    EXPECT_EQ(c.patterns, (std::vector<std::string>{"-r", "\"-x"}));
    // After the archive every piece is a pattern, even one starting with "-".
    c = parsed("a X.LZH -r");
    EXPECT_FALSE(c.switches.recurse);
    EXPECT_EQ(c.patterns, (std::vector<std::string>{"-r"}));
}

TEST(CommandParse, CommandLettersIgnoreCase) {
    for (std::string_view l : {"a", "u", "l", "t", "x", "e", "A", "U", "L", "T", "X", "E"})
        EXPECT_EQ(parsed(std::string(l) + " X.LZH").letter, std::tolower(l[0])) << l;
    EXPECT_EQ(parsed("D X.LZH A.TXT").letter, 'd');
}
