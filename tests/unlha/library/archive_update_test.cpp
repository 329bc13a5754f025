// What `u`, `a` onto an existing archive and `d` write, byte for byte: the old entries
// they keep, as they were and in their order, then the fresh entries as a new archive of
// the same tree stores them, in the order of the tree, then the end marker. Old archives
// with duplicate names, names differing only in case, names that are not UTF-8, entries
// no longer in the tree; and trees with more fresh files than are held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/unlha_harness.h"
#include "unlha/archive/archive_reader.h"

using namespace unlha_test;

namespace {

const std::string kLatin1 = "caf\xe9.txt";

// An entry's header and data as the archive holds them.
struct Stored {
    std::string name, bytes;
};

std::vector<Stored> storedEntries(const fs::path& archive) {
    const std::string all = readFile(archive);
    std::vector<Stored> out;
    unlha::ArchiveReader reader(archive);
    for (const auto& e : reader.entries())
        out.push_back({e.name, all.substr(e.headerOffset, e.dataOffset + e.packedSize - e.headerOffset)});
    return out;
}

std::vector<std::string> namesOf(const std::vector<Stored>& entries) {
    std::vector<std::string> names;
    for (const Stored& s : entries)
        names.push_back(s.name);
    return names;
}

// The entries of `old` at the positions `kept`, then those of `full` (a new archive of
// the tree) whose names are in `fresh`, in its order, and the end marker.
std::string merged(const std::vector<Stored>& old, const std::vector<std::size_t>& kept,
                   const std::vector<Stored>& full, const std::set<std::string>& fresh) {
    std::string bytes;
    for (const std::size_t i : kept)
        bytes += old[i].bytes;
    for (const Stored& s : full)
        if (fresh.contains(s.name))
            bytes += s.bytes;
    return bytes + '\0';
}

class ArchiveUpdate : public ::testing::Test {
protected:
    void add(const std::string& name, const std::string& content, std::int64_t mtime) {
        writeFile(src / name, content);
        setMtime(src / name, mtime);
    }

    RunResult unlha(std::vector<std::string> args) { return runUnlha(args, src); }

    // A new archive of the tree as it is now: the fresh entries' bytes.
    std::vector<Stored> full() {
        const fs::path p = t / "FULL.LZH";
        fs::remove(p);
        const RunResult r = unlha({"a", "-xr", p.string(), "*.*"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return storedEntries(p);
    }

    TempTree t;
    fs::path src = t / "src";
    fs::path archive = t / "OLD.LZH";
};

// Old: gone.txt, b.txt, a.txt, café.txt, sub/c.txt and a second, older b.txt. Then gone.txt
// is removed, b.txt and café.txt are touched, A.txt and d.txt are new.
TEST_F(ArchiveUpdate, KeptEntriesStayInTheirOrderAndFreshOnesFollowInTreeOrder) {
    add("gone.txt", "gone\n", 1500000000);
    add("b.txt", "b first\n", 1500000000);
    add("a.txt", "a lower\n", 1500000000);
    add(kLatin1, "latin-1\n", 1500000000);
    add("sub/c.txt", sampleText(5000, 1), 1500000000);
    for (const std::string& name : std::vector<std::string>{"gone.txt", "b.txt", "a.txt", kLatin1, "sub\\c.txt"})
        ASSERT_EQ(unlha({"a", "-x", archive.string(), name}).exitCode, 0) << name;
    // The duplicate: a second archive's entries behind the first's (its end marker dropped).
    const fs::path second = t / "SECOND.LZH";
    add("b.txt", "b duplicate, older\n", 1400000000);
    ASSERT_EQ(unlha({"a", second.string(), "b.txt"}).exitCode, 0);
    std::string bytes = readFile(archive);
    bytes.pop_back();
    writeFile(archive, bytes + readFile(second));
    const std::vector<Stored> old = storedEntries(archive);
    ASSERT_EQ(namesOf(old), (std::vector<std::string>{"gone.txt", "b.txt", "a.txt", kLatin1, "sub/c.txt", "b.txt"}));

    fs::remove(src / "gone.txt");
    add("b.txt", "b second edition\n", 1600000000);
    add(kLatin1, "latin-1, second edition\n", 1600000000);
    add("A.txt", "A upper\n", 1500000000);
    add("d.txt", "d\n", 1500000000);
    fs::remove(second);
    setMtime(src / "sub", 1500000000);
    const std::vector<Stored> tree = full();
    fs::remove(t / "FULL.LZH");

    struct Case {
        const char* command;
        std::vector<std::size_t> kept;
        std::set<std::string> fresh;
        const char* result;
    };
    // `u` replaces the first b.txt and café.txt, adds A.txt (a.txt differs in case), d.txt
    // and the directory sub; `a` replaces the first entry of every name in the tree.
    const std::vector<Case> cases = {
        {"u", {0, 2, 4, 5}, {"A.txt", "b.txt", kLatin1, "d.txt", "sub"}, "3 added, 2 replaced, 4 kept"},
        {"a", {0, 5}, {"A.txt", "a.txt", "b.txt", kLatin1, "d.txt", "sub", "sub/c.txt"}, "3 added, 4 replaced, 2 kept"},
    };
    const std::string before = readFile(archive);
    for (const Case& c : cases) {
        writeFile(archive, before);
        const RunResult r = unlha({c.command, "-xr", archive.string(), "*.*"});
        ASSERT_EQ(r.exitCode, 0) << c.command << ": " << r.err;
        EXPECT_NE(r.out.find(c.result), std::string::npos) << c.command << ": " << r.out;
        EXPECT_EQ(readFile(archive), merged(old, c.kept, tree, c.fresh)) << c.command;
    }

    // Through the DLL with a progress report the same bytes, the whole archive's original
    // bytes counted.
    struct Progress {
        unsigned long long done = 0, total = 0;
    } progress;
    dll().setProgressCallback(
        [](void* user, const char*, unsigned long long done, unsigned long long total) {
            *static_cast<Progress*>(user) = {done, total};
        },
        &progress);
    t.setDrives({{'C', t.root()}});
    writeFile(archive, before);
    ASSERT_EQ(callUnlha("u -xr C:\\OLD.LZH *.*", src), 0);
    dll().setProgressCallback(nullptr, nullptr);
    EXPECT_EQ(readFile(archive), merged(old, cases[0].kept, tree, cases[0].fresh));
    unsigned long long original = 0;
    const unlha::ArchiveReader result(archive);
    for (const auto& e : result.entries())
        original += e.originalSize;
    EXPECT_EQ(progress.total, original);
    EXPECT_EQ(progress.done, original);

    // `d` keeps every other entry as it was, duplicates and all.
    writeFile(archive, before);
    const RunResult r = unlha({"d", archive.string(), "a.txt", "sub\\*.*"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(archive), merged(old, {0, 1, 3, 5}, {}, {}));
    ASSERT_EQ(unlha({"d", archive.string(), "b.txt"}).exitCode, 0);
    EXPECT_EQ(readFile(archive), merged(old, {0, 3}, {}, {})) << "both entries named b.txt go";
}

// `d` leaves a self-extracting program as it is, whether some of its entries would go or
// all of them (which would otherwise remove the file, program and all).
TEST_F(ArchiveUpdate, DeleteRefusesASelfExtractingProgram) {
    add("a.txt", "a\n", 1500000000);
    add("b.txt", "b\n", 1500000000);
    ASSERT_EQ(unlha({"a", archive.string(), "a.txt", "b.txt"}).exitCode, 0);
    const std::string program = std::string("\xB4\x09\xCD\x21", 4) + "stub$" + readFile(archive);
    const std::vector<std::string> beside = namesIn(t.root());
    for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{{"a.txt"}, {"a.txt", "b.txt"}}) {
        writeFile(archive, program);
        std::vector<std::string> args = {"d", archive.string()};
        args.insert(args.end(), names.begin(), names.end());
        const RunResult r = unlha(args);
        EXPECT_EQ(r.exitCode, 1) << names.size() << " names: " << r.out;
        EXPECT_NE(r.err.find("is a self-extracting program"), std::string::npos) << r.err;
        ASSERT_TRUE(fs::exists(archive)) << names.size() << " names";
        EXPECT_EQ(readFile(archive), program) << names.size() << " names";
        EXPECT_EQ(namesIn(t.root()), beside);
    }
}

// More fresh files than are held in memory: they are written while the tree is walked,
// and the archive is the same as when they are held.
TEST_F(ArchiveUpdate, ManyFreshFilesGiveTheSameArchive) {
    for (int d = 0; d < 18; ++d)
        for (int f = 0; f < 1000; ++f)
            add("d" + std::to_string(d) + "/f" + std::to_string(f), d == 3 && f == 7 ? sampleText(9000, 2) : "",
                1500000000);
    for (int f = 0; f < 500; ++f)
        add("extra/e" + std::to_string(f), "", 1500000000);
    fs::create_directories(src / "EMPTY");
    for (const auto& e : fs::recursive_directory_iterator(src))
        if (e.is_directory())
            setMtime(e.path(), 1500000000);
    ASSERT_EQ(unlha({"a", "-xr", archive.string(), "*.*"}).exitCode, 0);
    const std::string before = readFile(archive);
    const std::vector<Stored> old = storedEntries(archive);

    // Nothing kept: the archive is the new archive of the tree.
    const std::vector<Stored> same = full();
    for (const char* threads : {"-jt1", "-jt4"}) {
        const RunResult r = unlha({"a", "-xr", threads, archive.string(), "*.*"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readFile(archive), readFile(t / "FULL.LZH")) << threads;
        writeFile(archive, before);
    }

    // extra/ gone from the tree: its entries are kept in front of the fresh ones.
    fs::remove_all(src / "extra");
    const std::vector<Stored> tree = full();
    std::vector<std::size_t> extra;
    for (std::size_t i = 0; i < old.size(); ++i)
        if (old[i].name.starts_with("extra"))
            extra.push_back(i);
    ASSERT_EQ(extra.size(), 501u);
    std::set<std::string> all;
    for (const Stored& s : tree)
        all.insert(s.name);
    for (const char* command : {"a", "u"}) {
        writeFile(archive, before);
        if (command[0] == 'u')
            for (const auto& e : fs::recursive_directory_iterator(src))
                setMtime(e.path(), 1600000000);
        const RunResult r = unlha({command, "-xr", archive.string(), "*.*"});
        ASSERT_EQ(r.exitCode, 0) << command << ": " << r.err;
        const std::string result = "0 added, " + std::to_string(tree.size()) + " replaced, 501 kept";
        EXPECT_NE(r.out.find(result), std::string::npos) << command << ": " << r.out;
        EXPECT_EQ(readFile(archive), merged(old, extra, full(), all)) << command;
    }

    // A self-extracting program is refused as ever, and nothing is left beside it.
    const std::string program = std::string("\xB4\x09\xCD\x21", 4) + "stub$" + before;
    writeFile(archive, program);
    fs::remove(t / "FULL.LZH");
    const std::vector<std::string> beside = namesIn(t.root());
    const RunResult r = unlha({"a", "-xr", archive.string(), "*.*"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is a self-extracting program"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(archive), program);
    EXPECT_EQ(namesIn(t.root()), beside);
}

}  // namespace
