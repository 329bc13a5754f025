// The methods read but not written (-lh1-, -lzs-, -lz5-): streams of the test writer and
// of jlha decode to their bytes here and, wrapped in an archive, in lhasa; hand-made
// streams pin what lies in the window before the first byte, and damaged ones fail cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/codec_io.h"
#include "support/lzh_check.h"
#include "support/small_window_streams.h"
#include "unlha/codec/crc16.h"

namespace unlha::test {
namespace {

Bytes decodeAs(Method m, const Bytes& stream, std::uint64_t originalSize) {
    MemoryReader in(stream, 1000);  // small reads, as from a file
    MemoryWriter out;
    decoderFor(m)(stream.size(), originalSize, in, out);
    return std::move(out.data);
}

std::string methodName(Method m) { return std::string(methodId(m).substr(1, 3)); }

// lhasa's extraction of a one-entry archive, or nullopt without lhasa.
std::optional<Bytes> lhasaExtract(Method m, const Bytes& data, const Bytes& stream, std::string& log) {
    if (!toolAvailable("lhasa")) return std::nullopt;
    TempDir dir;
    writeFile(dir.path() / "t.lzh", singleEntryArchive(m, "data.bin", data, stream));
    const ToolResult r = run("cd '" + dir.path().string() + "' && lhasa xq t.lzh");
    log = r.output + " exit " + std::to_string(r.exitCode);
    if (r.exitCode != 0 || !std::filesystem::exists(dir.path() / "data.bin")) return Bytes{};
    return readFile(dir.path() / "data.bin");
}

struct Input {
    const char* name;
    std::function<Bytes()> make;
};

const Input kInputs[] = {
    {"empty", [] { return Bytes{}; }},
    {"one_byte", [] { return Bytes{'x'}; }},
    {"run", [] { return Bytes(70000, 'r'); }},       // longest matches at distance 1
    {"text", [] { return textBytes(300000, 31); }},  // -lh1-: many rebuilds of the code
    {"random", [] { return randomBytes(60000, 32); }},
    {"mixed", [] {
         Bytes b = textBytes(40000, 33);
         const Bytes r = randomBytes(20000, 34);
         b.insert(b.end(), r.begin(), r.end());
         const Bytes t = textBytes(40000, 35);
         b.insert(b.end(), t.begin(), t.end());
         return b;
     }},
};

using Case = std::tuple<Method, const Input*>;

class SmallWindowStreams : public ::testing::TestWithParam<Case> {};

TEST_P(SmallWindowStreams, DecodeHereAndInLhasa) {
    const auto [method, input] = GetParam();
    const Bytes data = input->make();
    const Bytes stream = smallWindowEncode(method, data);
    EXPECT_TRUE(decodeAs(method, stream, data.size()) == data);
    std::string log;
    const auto lhasa = lhasaExtract(method, data, stream, log);
    if (!lhasa) GTEST_SKIP() << "lhasa is not installed";
    EXPECT_TRUE(*lhasa == data) << "lhasa decoded other bytes: " << log;
}

INSTANTIATE_TEST_SUITE_P(Methods, SmallWindowStreams,
                         ::testing::Combine(::testing::Values(Method::Lh1, Method::Lzs, Method::Lz5),
                                            ::testing::ValuesIn([] {
                                                std::vector<const Input*> v;
                                                for (const Input& i : kInputs) v.push_back(&i);
                                                return v;
                                            }())),
                         [](const auto& info) {
                             return methodName(std::get<0>(info.param)) + "_" + std::get<1>(info.param)->name;
                         });

// Copies that read the whole window before the first byte, in ring order. lhasa finds
// spaces there for -lh1- and -lzs-, and a pattern of all byte values for -lz5-.
struct WindowCase {
    Method method;
    std::uint32_t window, maxMatch;
    std::uint16_t crc;  // of the window's initial content, as lhasa decodes it
};

class InitialWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(InitialWindow, MatchesLhasa) {
    const WindowCase& c = GetParam();
    std::vector<Token> tokens;
    for (std::uint32_t done = 0; done < c.window; done += c.maxMatch)
        tokens.push_back({0, c.window, std::min(c.maxMatch, c.window - done)});
    const Bytes stream = writeTokens(c.method, tokens);
    const Bytes ours = decodeAs(c.method, stream, c.window);
    ASSERT_EQ(ours.size(), c.window);
    EXPECT_EQ(crc16(0, ours.data(), ours.size()), c.crc);
    std::string log;
    const auto lhasa = lhasaExtract(c.method, ours, stream, log);
    if (!lhasa) GTEST_SKIP() << "lhasa is not installed";
    EXPECT_TRUE(*lhasa == ours) << log;
}

INSTANTIATE_TEST_SUITE_P(Methods, InitialWindow,
                         ::testing::Values(WindowCase{Method::Lh1, 4096, 60, 34503}, WindowCase{Method::Lzs, 2048, 17, 26045},
                                           WindowCase{Method::Lz5, 4096, 18, 12022}),
                         [](const auto& info) { return methodName(info.param.method); });

// jlha's library writes these methods; its streams decode to the file it was given.
class JlhaFixtures : public ::testing::TestWithParam<Method> {};

TEST_P(JlhaFixtures, Decode) {
    const std::filesystem::path dir = std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/unlha/codec/fixtures/jlha";
    const Bytes input = readFile(dir / "input.bin");
    const Bytes archive = readFile(dir / (methodName(GetParam()) + ".lzh"));
    // Level-2 header: total size at 0, method at 2, packed size at 7, original at 11.
    ASSERT_GT(archive.size(), 26u);
    ASSERT_EQ(std::string(archive.begin() + 2, archive.begin() + 7), methodId(GetParam()));
    auto u32 = [&](std::size_t at) {
        return std::uint32_t{archive[at]} | std::uint32_t{archive[at + 1]} << 8 | std::uint32_t{archive[at + 2]} << 16 |
               std::uint32_t{archive[at + 3]} << 24;
    };
    const std::size_t header = archive[0] | archive[1] << 8;
    ASSERT_EQ(u32(11), input.size());
    ASSERT_LE(header + u32(7), archive.size());
    const Bytes stream(archive.begin() + static_cast<std::ptrdiff_t>(header),
                       archive.begin() + static_cast<std::ptrdiff_t>(header + u32(7)));
    EXPECT_TRUE(decodeAs(GetParam(), stream, input.size()) == input);
}

INSTANTIATE_TEST_SUITE_P(Methods, JlhaFixtures, ::testing::Values(Method::Lh1, Method::Lh4, Method::Lzs, Method::Lz5),
                         [](const auto& info) { return methodName(info.param); });

// Damaged streams end in FormatError: cut short, claiming more or fewer bytes than they
// hold, or plain junk; never a hang or a read outside the window.
class DamagedSmallWindowStreams : public ::testing::TestWithParam<Method> {};

TEST_P(DamagedSmallWindowStreams, FailCleanly) {
    const Method m = GetParam();
    const Bytes data = textBytes(20000, 36);
    const Bytes stream = smallWindowEncode(m, data);
    const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    EXPECT_THROW(decodeAs(m, cut, data.size()), FormatError);
    EXPECT_THROW(decodeAs(m, stream, data.size() + 5000), FormatError);
    // A match running past the declared size.
    const Bytes overrun = writeTokens(m, {{'a', 0, 0}, {0, 1, 10}});
    EXPECT_THROW(decodeAs(m, overrun, 5), FormatError);
    std::mt19937 rng(37);
    for (int trial = 0; trial < 200; ++trial) {
        Bytes junk(rng() % 600);
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
        const std::uint64_t size = rng() % 5000;
        try {
            EXPECT_EQ(decodeAs(m, junk, size).size(), size);
        } catch (const FormatError&) {
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, DamagedSmallWindowStreams, ::testing::Values(Method::Lh1, Method::Lzs, Method::Lz5),
                         [](const auto& info) { return methodName(info.param); });

}  // namespace
}  // namespace unlha::test
