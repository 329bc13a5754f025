// Streams of every method, wrapped in a minimal archive, must be accepted by lhasa,
// bsdtar and 7zz, and decode to the same bytes. Covers the stream traps those readers
// are strict about: the one-symbol C code, complete codes, the exact packed size.
#include <gtest/gtest.h>

#include <functional>

#include "support/codec_io.h"
#include "support/lzh_check.h"
#include "unlha/codec/segment_encoder.h"

namespace unlha::test {
namespace {

struct Input {
    const char* name;
    std::function<Bytes()> make;
};

const Input kInputs[] = {
    {"one_byte", [] { return Bytes{'x'}; }},                               // one-symbol C code
    {"one_literal_repeated", [] { return Bytes(2, 'q'); }},                // literals only, one symbol
    {"bytes_zero_and_one", [] { return Bytes{0, 1, 1, 0, 0, 1, 0, 1}; }},  // C lengths 1, 1: one T symbol
    {"one_match_symbol", [] { return Bytes(5000, 'r'); }},                 // one literal, runs of one length
    {"distinct_bytes", [] { return randomBytes(40, 3); }},                 // literals only, no P code
    {"text", [] { return textBytes(300000, 21); }},
    {"text_past_two_segments", [] { return textBytes(2 * kSegmentBytes + 3, 26); }},
    {"random", [] { return randomBytes(70000, 22); }},
    {"mixed", [] {
         Bytes b = textBytes(50000, 23);
         Bytes r = randomBytes(50000, 24);
         b.insert(b.end(), r.begin(), r.end());
         Bytes t = textBytes(90000, 25);
         b.insert(b.end(), t.begin(), t.end());
         return b;
     }},
};

struct Case {
    Method method;
    int level;
    const Input* input;
};

class IndependentReaders : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        for (const char* tool : {"lhasa", "bsdtar", "7zz"})
            if (!toolAvailable(tool)) GTEST_SKIP() << tool << " is not installed";
    }
};

TEST_P(IndependentReaders, AcceptAndDecodeTheStream) {
    const Case& c = GetParam();
    const Bytes data = c.input->make();
    const Encoded e = encode(c.method, c.level, data);
    TempDir dir;
    const auto archive = dir.path() / "t.lzh";
    writeFile(archive, singleEntryArchive(c.method, "data.bin", data, e.stream));
    const std::string a = "'" + archive.string() + "'";

    const ToolResult lhasa = run("lhasa t " + a);
    EXPECT_EQ(lhasa.exitCode, 0) << lhasa.output;
    EXPECT_NE(lhasa.output.find("data.bin"), std::string::npos) << lhasa.output;

    const auto out = dir.path() / "bsdtar.out";
    const ToolResult bsdtar = run("bsdtar -xOf " + a + " > '" + out.string() + "'");
    EXPECT_EQ(bsdtar.exitCode, 0) << bsdtar.output;
    EXPECT_TRUE(readFile(out) == data) << "bsdtar decoded other bytes";

    const ToolResult sz = run("7zz t " + a);
    EXPECT_EQ(sz.exitCode, 0) << sz.output;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Method m : {Method::Lh5, Method::Lh6, Method::Lh7})
        for (int level : {1, kDefaultLevel, kMaxLevel})
            for (const Input& in : kInputs) cases.push_back({m, level, &in});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string m(methodId(info.param.method).substr(1, 3));
    return m + "_level" + std::to_string(info.param.level) + "_" + info.param.input->name;
}

INSTANTIATE_TEST_SUITE_P(Streams, IndependentReaders, ::testing::ValuesIn(allCases()), caseName);

// One byte too many after the stream is what bsdtar and 7zz reject; make sure the
// check above would catch it, so the exact size is really being tested.
TEST(IndependentReadersSanity, AnExtraByteIsRejected) {
    if (!toolAvailable("bsdtar")) GTEST_SKIP() << "bsdtar is not installed";
    const Bytes data = textBytes(20000, 30);
    Encoded e = encode(Method::Lh5, kDefaultLevel, data);
    e.stream.push_back(0);
    TempDir dir;
    const auto archive = dir.path() / "t.lzh";
    writeFile(archive, singleEntryArchive(Method::Lh5, "data.bin", data, e.stream));
    EXPECT_NE(run("bsdtar -xOf '" + archive.string() + "' > /dev/null").exitCode, 0);
}

}  // namespace
}  // namespace unlha::test
