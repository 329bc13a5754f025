// The reader on entries of every method it knows: each readable one tests and extracts
// to its bytes through the archive layer; a known method it does not read (-lh2-, -lh3-)
// is refused for that entry with the method named.
#include <gtest/gtest.h>

#include "support/archive_support.h"
#include "support/crafted_archive.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"

using namespace archive_test;

namespace {

const fs::path kJlha = fs::path(VELMORA_SOURCE_DIR) / "tests/unlha/codec/fixtures/jlha";

class StringWriter : public unlha::ByteWriter {
public:
    void write(const std::uint8_t* src, std::size_t n) override { data.append(reinterpret_cast<const char*>(src), n); }
    std::string data;
};

std::string extracted(const fs::path& archive) {
    unlha::ArchiveReader r(archive);
    EXPECT_EQ(r.entries().size(), 1u);
    StringWriter out;
    r.extract(r.entries().at(0), out);
    return out.data;
}

TEST(ArchiveMethods, JlhaArchivesOfTheOlderMethodsExtract) {
    const auto bytes = readBytes(kJlha / "input.bin");
    const std::string input(bytes.begin(), bytes.end());
    for (const char* m : {"lh1", "lh4", "lzs", "lz5"}) EXPECT_TRUE(extracted(kJlha / (std::string(m) + ".lzh")) == input) << m;
}

TEST(ArchiveMethods, StoredMethodsOfOtherArchiversExtract) {
    TempDir tmp;
    const std::string data = makeText(70000, 5);
    for (const char* m : {"-lh0-", "-lz4-", "-pm0-"}) {
        writeFile(tmp / "a.lzh", level2({{0x01, "f.txt"}}, data, m) + std::string(1, '\0'));
        EXPECT_EQ(extracted(tmp / "a.lzh"), data) << m;
    }
}

TEST(ArchiveMethods, KnownMethodsNotReadAreRefusedByName) {
    for (const char* m : {"lh2", "lh3"}) {
        unlha::ArchiveReader r(kJlha / (std::string(m) + ".lzh"));
        ASSERT_EQ(r.entries().size(), 1u);
        try {
            r.test(r.entries()[0]);
            ADD_FAILURE() << m << " was read";
        } catch (const unlha::ArchiveError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("-") + m + "-"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
