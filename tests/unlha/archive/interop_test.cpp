// Archives of a real tree, written with each method and level, opened by every
// independent reader here: same bytes, same names, same modification times.
#include <gtest/gtest.h>

#include <lhasa.h>

#include "support/archive_support.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/extract.h"

using namespace archive_test;
using unlha::Method;

namespace {

struct Setting {
    Method method;
    int level;
};

std::string settingName(const testing::TestParamInfo<Setting>& info) {
    std::string m(unlha::methodId(info.param.method).substr(1, 3));
    return m + "_level" + std::to_string(info.param.level);
}

class ArchiveInterop : public testing::TestWithParam<Setting> {
protected:
    void SetUp() override {
        makeSampleTree(src_);
        writeTree(src_, archive_, writeOptions(GetParam().method, GetParam().level, 4));
        expected_ = snapshot(src_);
    }

    TempDir tmp_;
    fs::path src_ = tmp_ / "src";
    fs::path out_ = tmp_ / "out";
    fs::path archive_ = tmp_ / "tree.lzh";
    Snapshot expected_;
};

TEST_P(ArchiveInterop, EntriesUseTheMethodOrStoreWhatDoesNotShrink) {
    unlha::ArchiveReader reader(archive_);
    std::map<std::string, Method> methods;
    for (const unlha::Entry& e : reader.entries()) methods[e.name] = e.method;
    EXPECT_EQ(methods.at("text/big text.txt"), GetParam().method);
    EXPECT_EQ(methods.at("window-64k.bin"), GetParam().method);
    EXPECT_EQ(methods.at("random.bin"), Method::Lh0);
    EXPECT_EQ(methods.at("empty.txt"), Method::Lh0);
    EXPECT_EQ(methods.at("one byte"), Method::Lh0);
    EXPECT_EQ(methods.at("empty dir"), Method::Lhd);
    EXPECT_EQ(methods.at("link to leaf"), Method::Lhd);
}

TEST_P(ArchiveInterop, OurReaderRestoresTheTree) {
    unlha::ArchiveReader reader(archive_);
    for (const unlha::Entry& e : reader.entries()) unlha::extractEntry(reader, e, out_, true);
    EXPECT_EQ(differences(expected_, snapshot(out_)), "");
}

TEST_P(ArchiveInterop, LhasaTestsAndRestoresTheTree) {
    RunResult t = run("lhasa t " + quote(archive_));
    EXPECT_EQ(t.status, 0) << t.output;
    EXPECT_EQ(t.output.find("CRC"), std::string::npos) << t.output;
    fs::create_directories(out_);
    RunResult x = run("cd " + quote(out_) + " && lhasa xq " + quote(archive_));
    EXPECT_EQ(x.status, 0) << x.output;
    EXPECT_EQ(differences(expected_, snapshot(out_)), "");
}

TEST_P(ArchiveInterop, LiblhasaChecksEveryEntry) {
    LHAInputStream* stream = lha_input_stream_from(const_cast<char*>(archive_.c_str()));
    ASSERT_NE(stream, nullptr);
    LHAReader* reader = lha_reader_new(stream);
    unlha::ArchiveReader ours(archive_);
    std::size_t n = 0;
    while (LHAFileHeader* h = lha_reader_next_file(reader)) {
        ASSERT_LT(n, ours.entries().size());
        const unlha::Entry& e = ours.entries()[n++];
        std::string name = std::string(h->path ? h->path : "") + (h->filename ? h->filename : "");
        if (!name.empty() && name.back() == '/') name.pop_back();
        EXPECT_EQ(name, e.name);
        EXPECT_EQ(h->timestamp, static_cast<unsigned>(e.mtime)) << e.name;
        EXPECT_EQ(h->length, e.originalSize) << e.name;
        EXPECT_TRUE(lha_reader_check(reader, nullptr, nullptr)) << e.name;
    }
    EXPECT_EQ(n, ours.entries().size());
    lha_reader_free(reader);
    lha_input_stream_free(stream);
}

TEST_P(ArchiveInterop, BsdtarListsAndRestoresTheTree) {
    RunResult t = run("bsdtar -tvf " + quote(archive_));
    EXPECT_EQ(t.status, 0) << t.output;
    EXPECT_NE(t.output.find("日本語/資料 一覧.txt"), std::string::npos) << t.output;
    fs::create_directories(out_);
    RunResult x = run("bsdtar -xf " + quote(archive_) + " -C " + quote(out_));
    EXPECT_EQ(x.status, 0) << x.output;
    EXPECT_EQ(differences(expected_, snapshot(out_)), "");
}

TEST_P(ArchiveInterop, SevenZipTestsAndRestoresTheTree) {
    RunResult t = run("7zz t " + quote(archive_));
    EXPECT_EQ(t.status, 0) << t.output;
    EXPECT_NE(t.output.find("Everything is Ok"), std::string::npos) << t.output;
    RunResult x = run("7zz x -y -o" + quote(out_) + " " + quote(archive_));
    EXPECT_EQ(x.status, 0) << x.output;
    // 7zz cannot make links: it makes directories named "name|target".
    Snapshot expected = expected_, actual = snapshot(out_);
    expected.erase("link to leaf");
    EXPECT_EQ(actual["link to leaf|text"], "d");
    std::erase_if(actual, [](const auto& kv) { return kv.first.starts_with("link to leaf|"); });
    EXPECT_EQ(differences(expected, actual), "");
}

INSTANTIATE_TEST_SUITE_P(Methods, ArchiveInterop,
                         testing::Values(Setting{Method::Lh5, unlha::kDefaultLevel}, Setting{Method::Lh6, unlha::kDefaultLevel},
                                         Setting{Method::Lh7, unlha::kDefaultLevel}, Setting{Method::Lh5, unlha::kMinLevel},
                                         Setting{Method::Lh7, unlha::kMaxLevel}),
                         settingName);

}  // namespace
