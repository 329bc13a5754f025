#include "settings/settings.h"
#include "tests/platform/support/scratch.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class PlacementTest : public ::testing::Test {
protected:
    void SetUp() override { ini = scratch::usePlatformDir(root) / "KORBEL.INI"; }
    void store(const std::string& value) {
        scratch::writeBytes(ini, "[Velmora Win16]\nMain_Left=" + value + "\n");
    }
    scratch::Dir root;
    std::filesystem::path ini;
};

TEST_F(PlacementTest, AbsentKeyGivesTheDefault) {
    EXPECT_EQ(Placement_Read("Main_Width", 5000), 5000);
    EXPECT_EQ(Placement_ReadInt("Main_WindowState", 2), 2);
}

TEST_F(PlacementTest, TwipsRoundTripAsShortDecimalText) {
    struct Case {
        float twips;
        const char* text;
    };
    const Case cases[] = {{100, "100"}, {5000, "5000"}, {1234.5f, "1234.5"}, {-15, "-15"}, {0.1f, "0.1"}, {0, "0"}, {3.4e38f, "3.4e+38"}};
    for (const auto& c : cases) {
        Placement_Write("Main_Left", c.twips);
        EXPECT_EQ(scratch::readBytes(ini), std::string("[Velmora Win16]\nMain_Left=") + c.text + "\n");
        EXPECT_EQ(Placement_Read("Main_Left", 1), c.twips) << c.text;
    }
}

TEST_F(PlacementTest, TextThatIsNotAFiniteSingleGivesTheDefault) {
    struct Case {
        const char* stored;
        float expected;  // default 100
    };
    const Case cases[] = {
        {"1500", 1500},
        {"  1500  ", 1500},
        {"+1500", 1500},
        {"1.5e3", 1500},
        {"-30", -30},
        {"1e400", 100},
        {"1e39", 100},
        {"junk", 100},
        {"", 100},
        {"nan", 100},
        {"NaN", 100},
        {"inf", 100},
        {"-infinity", 100},
        {"1,5", 100},
        {"0x10", 100},
        {"12abc", 100},
        {"１５", 100},
    };
    for (const auto& c : cases) {
        store(c.stored);
        EXPECT_EQ(Placement_Read("Main_Left", 100), c.expected) << c.stored;
    }
    Placement_Write("Main_Left", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Placement_Read("Main_Left", 100), 100);
}

TEST_F(PlacementTest, WindowStateIsASixteenBitInteger) {
    Placement_WriteInt("Main_WindowState", 2);
    EXPECT_EQ(Placement_ReadInt("Main_WindowState", 0), 2);
    for (const char* junk : {"max", "", "70000", "1.0"}) {
        scratch::writeBytes(ini, std::string("[Velmora Win16]\nMain_WindowState=") + junk + "\n");
        EXPECT_EQ(Placement_ReadInt("Main_WindowState", 1), 1) << junk;
    }
}

}  // namespace
