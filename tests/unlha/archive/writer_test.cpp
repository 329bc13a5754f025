// The writer's own guarantees: identical bytes for any thread count, bounded spools,
// progress on the calling thread, clear errors for unreadable sources, unsafe names,
// files too large for the format and destinations that cannot be written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <thread>

#include "support/archive_support.h"
#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/extract.h"
#include "unlha/archive/file_io.h"
#include "unlha/archive/item_queue.h"

using namespace archive_test;
using unlha::ArchiveError;
using unlha::ErrorKind;
using unlha::Method;

namespace {

ErrorKind writeErrorKind(const std::vector<unlha::WriteItem>& items, const fs::path& out,
                         const unlha::WriteOptions& options = {}) {
    try {
        unlha::writeArchive(out, items, options);
    } catch (const ArchiveError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no ArchiveError";
    return ErrorKind::Io;
}

// Many files of mixed kinds, one whose compressed form is larger than a spool holds in memory.
void makeBusyTree(const fs::path& root) {
    for (int i = 0; i < 40; ++i) {
        std::string name = "f" + std::to_string(i) + ".dat";
        if (i % 3 == 0) writeFile(root / name, makeText(1000 + 7919 * i, i));
        else if (i % 3 == 1) writeFile(root / "sub" / name, makeRandom(100 + 331 * i, i));
        else writeFile(root / "sub/deep" / name, std::string(i * 50, 'a') + makeText(i * 400, i));
    }
    std::string wide = makeRandom(6 << 20, 99);
    for (char& c : wide) c &= 0x7F;  // compresses to about 7/8: several MiB of output
    writeFile(root / "wide.bin", wide);
}

TEST(ArchiveWriter, ArchiveIsByteIdenticalForAnyThreadCount) {
    TempDir tmp;
    makeBusyTree(tmp / "src");
    std::vector<std::vector<std::uint8_t>> archives;
    for (unsigned threads : {1u, 3u, 8u}) {
        fs::path a = tmp / ("t" + std::to_string(threads) + ".lzh");
        writeTree(tmp / "src", a, writeOptions(Method::Lh5, unlha::kDefaultLevel, threads));
        archives.push_back(readBytes(a));
    }
    EXPECT_EQ(archives[0], archives[1]);
    EXPECT_EQ(archives[0], archives[2]);
    RunResult t = run("bsdtar -xOf " + quote(tmp / "t8.lzh") + " >/dev/null");
    EXPECT_EQ(t.status, 0) << t.output;
    unlha::ArchiveReader reader(tmp / "t8.lzh");
    for (const unlha::Entry& e : reader.entries()) unlha::extractEntry(reader, e, tmp / "out", true);
    EXPECT_EQ(differences(snapshot(tmp / "src"), snapshot(tmp / "out")), "");
}

// Items fed through a queue by another thread, slowly (the writer waits for them), give
// the same bytes as the whole vector at once; a failure of the producer is thrown once the
// items before it are written.
std::vector<std::uint8_t> writeFromQueue(const std::vector<unlha::WriteItem>& items, const fs::path& out,
                                         unsigned threads, std::exception_ptr failure = nullptr) {
    unlha::ItemQueue queue;
    std::thread producer([&] {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            queue.push(items[i]);
        }
        if (failure) queue.fail(failure);
        else queue.close();
    });
    int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    unlha::WriteOptions options = writeOptions(Method::Lh5, unlha::kDefaultLevel, threads);
    options.spoolDir = out.parent_path();
    std::exception_ptr thrown;
    try {
        unlha::writeArchive(fd, queue, options);
    } catch (...) {
        thrown = std::current_exception();
    }
    producer.join();
    ::close(fd);
    if (thrown) std::rethrow_exception(thrown);
    return readBytes(out);
}

TEST(ArchiveWriter, QueueFedArchiveIsTheSameAsFromTheWholeList) {
    TempDir tmp;
    makeBusyTree(tmp / "src");
    const std::vector<unlha::WriteItem> items = itemsFor(tmp / "src");
    unlha::writeArchive(tmp / "whole.lzh", items, writeOptions(Method::Lh5, unlha::kDefaultLevel, 3));
    const std::vector<std::uint8_t> whole = readBytes(tmp / "whole.lzh");
    for (unsigned threads : {1u, 3u, 8u})
        EXPECT_EQ(writeFromQueue(items, tmp / "fed.lzh", threads), whole) << threads << " threads";
    EXPECT_EQ(writeFromQueue({}, tmp / "empty.lzh", 4), std::vector<std::uint8_t>{0});
}

// Tiny files are compressed many to a task and larger ones alone, as the items' sizes
// say; the sizes only share out the work, so stale ones, missing ones and any thread
// count give the same bytes, and a file failing inside a task stops the archive there.
TEST(ArchiveWriter, FilesSharingTasksGiveTheSameArchive) {
    TempDir tmp;
    for (int i = 0; i < 700; ++i) {
        const std::string name = "d" + std::to_string(i / 100) + "/f" + std::to_string(i);
        if (i % 5 == 0) writeFile(tmp / "src" / name, "");
        else if (i % 5 == 1) writeFile(tmp / "src" / name, makeRandom(i % 300, i));
        else writeFile(tmp / "src" / name, makeText(i % 700, i));
    }
    for (int i = 0; i < 3; ++i) writeFile(tmp / "src/d3" / ("large" + std::to_string(i)), makeText(200000, i));
    const std::vector<unlha::WriteItem> unsized = itemsFor(tmp / "src");
    std::vector<unlha::WriteItem> sized = unsized, stale = unsized;
    for (std::size_t i = 0; i < sized.size(); ++i) {
        if (auto f = std::get_if<unlha::FileItem>(&sized[i])) f->size = fs::file_size(f->host);
        if (auto f = std::get_if<unlha::FileItem>(&stale[i])) f->size = i % 2 ? 0 : 1 << 20;
    }
    unlha::writeArchive(tmp / "ref.lzh", unsized, writeOptions(Method::Lh5, unlha::kDefaultLevel, 1));
    const std::vector<std::uint8_t> ref = readBytes(tmp / "ref.lzh");
    for (unsigned threads : {1u, 3u, 8u}) {
        for (const auto* items : {&sized, &stale}) {
            unlha::writeArchive(tmp / "a.lzh", *items, writeOptions(Method::Lh5, unlha::kDefaultLevel, threads));
            EXPECT_EQ(readBytes(tmp / "a.lzh"), ref) << threads << " threads";
        }
        EXPECT_EQ(writeFromQueue(sized, tmp / "fed.lzh", threads), ref) << threads << " threads";
    }

    fs::remove(tmp / "src/d2/f250");  // in the middle of a task of tiny files
    for (unsigned threads : {1u, 3u, 8u}) {
        EXPECT_EQ(writeErrorKind(sized, tmp / "b.lzh", writeOptions(Method::Lh5, unlha::kDefaultLevel, threads)),
                  ErrorKind::SourceRead)
            << threads << " threads";
        ErrorKind fedKind = ErrorKind::Io;
        try {
            writeFromQueue(sized, tmp / "fed.lzh", threads);
        } catch (const ArchiveError& e) {
            fedKind = e.kind();
        }
        EXPECT_EQ(fedKind, ErrorKind::SourceRead) << threads << " threads";
    }
}

TEST(ArchiveWriter, QueueProducerFailureIsThrown) {
    TempDir tmp;
    makeBusyTree(tmp / "src");
    const std::vector<unlha::WriteItem> items = itemsFor(tmp / "src");
    for (unsigned threads : {1u, 4u}) {
        bool caught = false;
        try {
            writeFromQueue(items, tmp / "failed.lzh", threads, std::make_exception_ptr(std::runtime_error("walk failed")));
        } catch (const std::runtime_error& e) {
            caught = std::string(e.what()) == "walk failed";
        }
        EXPECT_TRUE(caught) << threads << " threads";
    }
}

TEST(ArchiveWriter, QueueFedSourceErrorStopsTheWrite) {
    TempDir tmp;
    makeBusyTree(tmp / "src");
    std::vector<unlha::WriteItem> items = itemsFor(tmp / "src");
    items.insert(items.begin() + 3, unlha::FileItem{tmp / "missing.txt", "missing.txt"});
    items.push_back(unlha::FileItem{tmp / "src/f0.dat", "../escape.txt"});
    for (unsigned threads : {1u, 4u}) {
        ErrorKind kind = ErrorKind::Io;
        try {
            writeFromQueue(items, tmp / "failed.lzh", threads);
            ADD_FAILURE() << "no error";
        } catch (const ArchiveError& e) {
            kind = e.kind();
        }
        EXPECT_EQ(kind, ErrorKind::SourceRead) << threads << " threads";
    }
}

// Files up to one I/O buffer are read whole and, when they do not shrink, stored from
// those bytes; larger ones are read again. Either side of that size, on one thread and
// several, they come back intact with the right CRC.
TEST(ArchiveWriter, FilesEitherSideOfTheWholeReadSizeComeBackIntact) {
    TempDir tmp;
    const std::size_t buffer = unlha::kIoBufferSize;
    for (std::size_t size : {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, buffer - 1, buffer, buffer + 1,
                             3 * buffer + 5}) {
        writeFile(tmp / "src/random" / std::to_string(size), makeRandom(size, static_cast<std::uint32_t>(size)));
        writeFile(tmp / "src/text" / std::to_string(size), makeText(size, static_cast<std::uint32_t>(size)));
    }
    for (unsigned threads : {1u, 4u}) {
        const fs::path archive = tmp / ("t" + std::to_string(threads) + ".lzh");
        writeTree(tmp / "src", archive, writeOptions(Method::Lh5, unlha::kDefaultLevel, threads));
        unlha::ArchiveReader reader(archive);
        for (const unlha::Entry& e : reader.entries())
            EXPECT_TRUE(!e.name.starts_with("random/") || e.method == Method::Lh0) << e.name << " not stored";
        RunResult t = run("lhasa t " + quote(archive));
        EXPECT_EQ(t.status, 0) << t.output;
        EXPECT_EQ(t.output.find("CRC"), std::string::npos) << t.output;
        const fs::path out = tmp / ("out" + std::to_string(threads));
        for (const unlha::Entry& e : reader.entries()) unlha::extractEntry(reader, e, out, true);
        EXPECT_EQ(differences(snapshot(tmp / "src"), snapshot(out)), "") << threads << " threads";
    }
}

// Random bytes, then `copied` bytes repeating their last ones (well inside a window): a
// longer copy makes the file larger by a byte and its stream by next to nothing.
std::string randomThenCopy(std::size_t random, std::size_t copied) {
    std::string s = makeRandom(random, static_cast<std::uint32_t>(random));
    const std::size_t period = std::min<std::size_t>(random, 1024);
    for (std::size_t i = 0; i < copied; ++i) s.push_back(s[s.size() - period]);
    return s;
}

// How much the file's -lh5- stream (at the default level) is larger than the file.
std::int64_t streamOverSize(const std::string& contents) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(contents.data());
    unlha::MemoryReader in(bytes, contents.size());
    struct Discard : unlha::ByteWriter {
        void write(const std::uint8_t*, std::size_t) override {}
    } out;
    const auto packed = unlha::lhEncode(Method::Lh5, unlha::kDefaultLevel, in, out).packed;
    return static_cast<std::int64_t>(packed) - static_cast<std::int64_t>(contents.size());
}

// Contents of about `random` random bytes whose stream is exactly `over` bytes larger than
// they are (0: as large; -1: a byte smaller). The excess falls by about a byte for each
// byte copied: bisected, then walked.
std::string landingAt(std::size_t random, std::int64_t over) {
    std::size_t lo = 0;
    std::size_t hi = 4 * random;
    while (hi - lo > 8) {
        const std::size_t mid = (lo + hi) / 2;
        (streamOverSize(randomThenCopy(random, mid)) > over ? lo : hi) = mid;
    }
    for (std::size_t copied = lo > 16 ? lo - 16 : 0; copied < hi + 16; ++copied) {
        std::string s = randomThenCopy(random, copied);
        if (streamOverSize(s) == over) return s;
    }
    ADD_FAILURE() << "no contents found " << over << " bytes over their size";
    return {};
}

// A file whose stream would be as large as the file is stored, one a byte smaller is
// compressed: read whole (where the encoder stops at the limit before writing the last
// block) and larger than one read (where the output is also capped as it is written).
TEST(ArchiveWriter, FilesWhoseStreamIsTheirSizeAreStoredAndAByteSmallerCompressed) {
    TempDir tmp;
    for (std::size_t random : {std::size_t{1500}, std::size_t{100}, unlha::kIoBufferSize + 4000}) {
        writeFile(tmp / "src" / ("as_large_" + std::to_string(random)), landingAt(random, 0));
        writeFile(tmp / "src" / ("smaller_" + std::to_string(random)), landingAt(random, -1));
    }
    for (unsigned threads : {1u, 4u}) {
        const fs::path archive = tmp / ("t" + std::to_string(threads) + ".lzh");
        writeTree(tmp / "src", archive, writeOptions(Method::Lh5, unlha::kDefaultLevel, threads));
        unlha::ArchiveReader reader(archive);
        for (const unlha::Entry& e : reader.entries()) {
            const bool stored = e.name.starts_with("as_large_");
            EXPECT_EQ(e.method, stored ? Method::Lh0 : Method::Lh5) << e.name;
            EXPECT_EQ(e.packedSize, stored ? e.originalSize : e.originalSize - 1) << e.name;
        }
        RunResult t = run("lhasa t " + quote(archive));
        EXPECT_EQ(t.status, 0) << t.output;
        const fs::path out = tmp / ("out" + std::to_string(threads));
        for (const unlha::Entry& e : reader.entries()) unlha::extractEntry(reader, e, out, true);
        EXPECT_EQ(differences(snapshot(tmp / "src"), snapshot(out)), "") << threads << " threads";
    }
}

TEST(ArchiveWriter, SpillsLargeOutputNextToTheArchiveAndLeavesNothingBehind) {
    TempDir tmp;
    makeBusyTree(tmp / "src");
    fs::create_directories(tmp / "dest");
    writeTree(tmp / "src", tmp / "dest/a.lzh", writeOptions(Method::Lh5, unlha::kDefaultLevel, 2));
    std::vector<std::string> left;
    for (const auto& d : fs::directory_iterator(tmp / "dest")) left.push_back(d.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"a.lzh"});
}

TEST(ArchiveWriter, ReportsProgressOnTheCallingThreadEndingAtEachSize) {
    TempDir tmp;
    makeBusyTree(tmp / "src");
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> last;
    bool otherThread = false;
    auto caller = std::this_thread::get_id();
    unlha::WriteOptions options = writeOptions(Method::Lh5, unlha::kDefaultLevel, 4);
    options.progress = [&](const std::string& name, std::uint64_t done, std::uint64_t total) {
        otherThread |= std::this_thread::get_id() != caller;
        last[name] = {done, total};
    };
    writeTree(tmp / "src", tmp / "a.lzh", options);
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(last.at("wide.bin"), std::make_pair(std::uint64_t{6 << 20}, std::uint64_t{6 << 20}));
    EXPECT_EQ(last.size(), itemsFor(tmp / "src").size());
}

TEST(ArchiveWriter, MissingOrNonRegularSourceIsSourceRead) {
    TempDir tmp;
    writeFile(tmp / "ok.txt", makeText(5000));
    fs::create_directories(tmp / "adir");
    const std::vector<std::vector<unlha::WriteItem>> cases = {
        {unlha::FileItem{tmp / "ok.txt", "ok.txt"}, unlha::FileItem{tmp / "vanished.txt", "vanished.txt"}},
        {unlha::FileItem{tmp / "adir", "adir"}},
        {unlha::DirItem{tmp / "vanished", "vanished"}},
        {unlha::LinkItem{tmp / "ok.txt", "ok.txt"}},
    };
    for (const auto& items : cases) EXPECT_EQ(writeErrorKind(items, tmp / "a.lzh"), ErrorKind::SourceRead);
}

// The small files of a batch are opened and read before any is compressed, into one
// buffer: each keeps its own bytes, also one that no longer fits and is read at its turn,
// and the first file that fails is the one reported.
TEST(ArchiveWriter, FilesReadAheadKeepTheirBytesAndTheFirstFailureIsReported) {
    TempDir tmp;
    const std::vector<std::pair<std::string, std::size_t>> files = {
        {"a.txt", 100 << 10}, {"b.txt", 200 << 10}, {"c.txt", 10 << 10}, {"empty", 0}, {"d.bin", 50 << 10}};
    std::vector<unlha::WriteItem> items;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto& [name, size] = files[i];
        writeFile(tmp / "src" / name, i % 2 ? makeRandom(size, i) : makeText(size, i));
        // Claimed sizes of one byte put them all in one batch.
        items.push_back(unlha::FileItem{tmp / "src" / name, name, 1});
    }
    for (unsigned threads : {1u, 4u}) {
        const fs::path archive = tmp / ("t" + std::to_string(threads) + ".lzh");
        unlha::writeArchive(archive, items, writeOptions(Method::Lh5, unlha::kDefaultLevel, threads));
        unlha::ArchiveReader reader(archive);
        const fs::path out = tmp / ("out" + std::to_string(threads));
        for (const unlha::Entry& e : reader.entries()) unlha::extractEntry(reader, e, out, true);
        EXPECT_EQ(differences(snapshot(tmp / "src", false), snapshot(out, false)), "") << threads << " threads";
    }
    std::vector<unlha::WriteItem> failing = items;
    failing.insert(failing.begin() + 1, unlha::FileItem{tmp / "src/missing1", "missing1", 1});
    failing.insert(failing.begin() + 2, unlha::FileItem{tmp / "src/missing2", "missing2", 1});
    try {
        unlha::writeArchive(tmp / "f.lzh", failing, writeOptions());
        ADD_FAILURE() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::SourceRead);
        EXPECT_NE(std::string(e.what()).find("missing1"), std::string::npos) << e.what();
    }
}

TEST(ArchiveWriter, UnstorableNamesAreRefused) {
    TempDir tmp;
    writeFile(tmp / "f", "data");
    fs::create_directories(tmp / "d");
    // Byte 0xFF (Latin-1 "ÿ") is the path separator of LZH headers: it would come back as "/".
    const std::vector<std::string> names = {"../f", "a/../f", "/abs", "a//f", "./f", "", std::string("nul\0x", 5), "\xFF"};
    for (const std::string& name : names)
        EXPECT_EQ(writeErrorKind({unlha::FileItem{tmp / "f", name}}, tmp / "a.lzh"), ErrorKind::UnsafeName) << name;
    // Readers take "|" in a directory entry for a link: "d|/etc" would come back as one.
    EXPECT_EQ(writeErrorKind({unlha::DirItem{tmp / "d", "d|/etc"}}, tmp / "a.lzh"), ErrorKind::UnsafeName);
}

// A name that is not UTF-8 is stored as its bytes, with no code page or UTF-16 copy
// claiming an encoding, and read back as those bytes where they decode as nothing.
TEST(ArchiveWriter, ANameThatIsNotUtf8IsStoredAsItsBytes) {
    TempDir tmp;
    writeFile(tmp / "f", "data");
    unlha::writeArchive(tmp / "a.lzh", {unlha::FileItem{tmp / "f", "dir\xE9/bad\xFEutf8"}}, writeOptions());
    const std::string bytes = readFile(tmp / "a.lzh");
    EXPECT_NE(bytes.find("bad\xFEutf8"), std::string::npos);
    EXPECT_EQ(bytes.find(std::string("\x46\xE9\xFD", 3)), std::string::npos) << "code page 65001 stored";
    unlha::ArchiveReader r(tmp / "a.lzh");
    ASSERT_EQ(r.entries().size(), 1u);
    EXPECT_EQ(r.entries()[0].name, "dir\xE9/bad\xFEutf8");
}

TEST(ArchiveWriter, FileOf4GiBIsRefusedAsTooLarge) {
    TempDir tmp;
    fs::path big = tmp / "sparse.bin";
    writeFile(big, "");
    fs::resize_file(big, std::uint64_t{4} << 30);
    EXPECT_EQ(writeErrorKind({unlha::FileItem{big, "sparse.bin"}}, tmp / "a.lzh"), ErrorKind::TooLarge);
}

// Real destinations that fail: a read-only mount and a full one (needs root for mount).
class ArchiveDestination : public testing::Test {
protected:
    void mountTmpfs(const std::string& options) {
        fs::create_directories(mnt_);
        if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, options.c_str()) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount(mnt_.c_str());
    }
    TempDir tmp_;
    fs::path mnt_ = tmp_ / "mnt";
    bool mounted_ = false;
};

TEST_F(ArchiveDestination, FullDiskIsNoSpace) {
    mountTmpfs("size=256k");
    writeFile(tmp_ / "random.bin", makeRandom(1 << 20));
    EXPECT_EQ(writeErrorKind({unlha::FileItem{tmp_ / "random.bin", "random.bin"}}, mnt_ / "a.lzh"), ErrorKind::NoSpace);
}

TEST_F(ArchiveDestination, ReadOnlyMountIsReadOnly) {
    mountTmpfs("size=1m");
    if (::mount(nullptr, mnt_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) GTEST_SKIP() << "cannot remount";
    writeFile(tmp_ / "f.txt", "text");
    EXPECT_EQ(writeErrorKind({unlha::FileItem{tmp_ / "f.txt", "f.txt"}}, mnt_ / "a.lzh"), ErrorKind::ReadOnly);
}

}  // namespace
