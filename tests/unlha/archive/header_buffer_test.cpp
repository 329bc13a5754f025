// Headers wherever the reader's buffering puts them: straddling the end of a refill,
// alone after a large entry's data, larger than the small refill that follows a jump,
// and level-1 extensions larger than the whole buffer.
#include <gtest/gtest.h>

#include <fstream>

#include "support/archive_support.h"
#include "support/crafted_archive.h"
#include "unlha/archive/archive_reader.h"

using namespace archive_test;

namespace {

struct Layout {
    const char* what;
    int level;
    std::vector<std::size_t> dataSizes;  // cycled through for `entries` entries
    std::size_t entries;
    Extensions extra;  // carried by every header
};

// Bytes this process has read through read/pread so far.
std::uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

std::string nameOf(std::size_t i) { return "d" + std::to_string(i % 7) + "/f" + std::to_string(i) + ".txt"; }

TEST(ArchiveHeaderBuffering, EveryHeaderIsFoundWhereverItLies) {
    const std::string comment(20000, 'c'), bigComment(60000, 'C');
    const std::vector<Layout> layouts = {
        {"thousands of small entries, headers across many refill ends", 2, {0, 17, 310, 699, 1024, 4093}, 3000, {}},
        {"large entries between headers", 2, {100000, 10, 300000, 1}, 24, {}},
        {"after a jump a header larger than a small refill", 2, {100000, 5}, 12, {{0x3F, comment}}},
        {"level-2 headers near their greatest size", 2, {3, 70000, 0}, 12, {{0x3F, bigComment}}},
        {"level-1 extensions larger than the buffer", 1, {10, 100000, 0}, 9, {{0x3F, bigComment}, {0x3F, bigComment}}},
        {"level-0 headers across refill ends", 0, {0, 40, 999, 5000}, 2000, {}},
    };
    TempDir tmp;
    for (const Layout& l : layouts) {
        std::string archive;
        for (std::size_t i = 0; i < l.entries; ++i) {
            std::string data = makeRandom(l.dataSizes[i % l.dataSizes.size()], static_cast<std::uint32_t>(i));
            if (l.level == 2) {
                Extensions ext = {{0x01, "f" + std::to_string(i) + ".txt"}, {0x02, "d" + std::to_string(i % 7) + "\xFF"}};
                ext.insert(ext.end(), l.extra.begin(), l.extra.end());
                archive += level2(ext, data);
            } else {
                archive += level01(l.level, nameOf(i), data, l.extra);
            }
        }
        writeFile(tmp / "a.lzh", archive + std::string(1, '\0'));
        unlha::ArchiveReader r(tmp / "a.lzh");
        ASSERT_EQ(r.entries().size(), l.entries) << l.what;
        for (std::size_t i = 0; i < l.entries; ++i) {
            const unlha::Entry& e = r.entries()[i];
            EXPECT_EQ(e.name, nameOf(i)) << l.what;
            EXPECT_EQ(e.originalSize, l.dataSizes[i % l.dataSizes.size()]) << l.what;
            EXPECT_NO_THROW(r.test(e)) << l.what << ": " << e.name;
        }
    }
}

// A level-1 header may chain extensions up to a megabyte long, far beyond one refill:
// the header must still be read a bounded number of times, not once per extension.
TEST(ArchiveHeaderBuffering, LongLevel1ExtensionChainIsNotReadAgainPerExtension) {
    if (!std::ifstream("/proc/self/io")) GTEST_SKIP() << "no /proc/self/io to count the bytes read";
    Extensions ext(3400, {0x3F, std::string(297, 'c')});
    TempDir tmp;
    const std::string archive = level01(1, "long.txt", "data", ext) + std::string(1, '\0');
    writeFile(tmp / "a.lzh", archive);
    const std::uint64_t before = bytesReadSoFar();
    unlha::ArchiveReader r(tmp / "a.lzh");
    const std::uint64_t read = bytesReadSoFar() - before;
    ASSERT_EQ(r.entries().size(), 1u);
    EXPECT_EQ(r.entries()[0].name, "long.txt");
    EXPECT_EQ(r.entries()[0].packedSize, 4u);
    EXPECT_LE(read, 4 * archive.size());
}

}  // namespace
