#include "platform/dos_platform.h"
#include "support/scratch.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

namespace {

namespace fs = std::filesystem;

class DirServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree = root.mkdirs("tree");
        scratch::usePlatformDir(root, "[Drives]\nD=" + tree.string() + "\n");
    }
    scratch::Dir root;
    fs::path tree;
};

std::string describe(const std::vector<dos::DirEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += e.name + (e.isDir ? "/" : "") + (e.hidden ? "(h)" : "") + " ";
    return out;
}

TEST_F(DirServicesTest, ListingIsSortedIgnoringCaseAndTellsKindsApart) {
    root.mkdirs("tree/list/beta");
    root.mkdirs("tree/list/.git");
    root.file("tree/list/Alpha.txt");
    root.file("tree/list/alpha.TXT");
    root.file("tree/list/Gamma");
    root.file("tree/list/.hidden");
    root.file("tree/list/back\\slash");
    fs::create_directory_symlink(tree / "list" / "beta", tree / "list" / "DirLink");
    const auto entries = dos::listDir("D:\\LIST");
    ASSERT_TRUE(entries);
    EXPECT_EQ(describe(*entries), ".git/(h) .hidden(h) Alpha.txt alpha.TXT beta/ DirLink/ Gamma ");
}

TEST_F(DirServicesTest, ListingSomethingThatIsNotADirectoryFails) {
    root.file("tree/file.txt", "x");
    EXPECT_FALSE(dos::listDir("D:\\file.txt"));
    EXPECT_FALSE(dos::listDir("D:\\missing"));
    EXPECT_TRUE(dos::listDir("D:\\"));
}

TEST_F(DirServicesTest, ExistenceTestsTellFilesFromDirectories) {
    root.file("tree/Read.Me", "x");
    root.mkdirs("tree/Folder");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = (tree / "sock").string();
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    std::copy(sock.begin(), sock.end(), addr.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    EXPECT_TRUE(dos::isReadableFile("D:\\READ.ME"));
    EXPECT_FALSE(dos::isReadableFile("D:\\Folder"));
    EXPECT_FALSE(dos::isReadableFile("D:\\sock"));
    EXPECT_FALSE(dos::isReadableFile("D:\\none"));
    EXPECT_TRUE(dos::isDirectory("D:\\folder"));
    EXPECT_FALSE(dos::isDirectory("D:\\Read.Me"));
    ::close(fd);
}

TEST_F(DirServicesTest, FileKindsAndFifosAreNeverReadAsFiles) {
    root.file("tree/Read.Me", "x");
    root.mkdirs("tree/Folder");
    fs::create_symlink(tree / "Read.Me", tree / "FileLink");
    const scratch::Fifo fifo(tree / "pipe");
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(dos::fileKind("D:\\read.me"), dos::FileKind::Regular);
    EXPECT_EQ(dos::fileKind("D:\\FileLink"), dos::FileKind::Regular);
    EXPECT_EQ(dos::fileKind("D:\\FOLDER"), dos::FileKind::Directory);
    EXPECT_EQ(dos::fileKind("D:\\pipe"), dos::FileKind::Other);
    EXPECT_EQ(dos::fileKind("D:\\none"), dos::FileKind::Missing);
    EXPECT_EQ(dos::fileKind("Q:\\none"), dos::FileKind::Missing);
    EXPECT_FALSE(dos::readFile("D:\\pipe"));  // at once, without waiting for a writer
}

TEST_F(DirServicesTest, MakeDirCreatesExactlyOneLevel) {
    root.mkdirs("tree/Out");
    EXPECT_TRUE(dos::makeDir("D:\\OUT\\New"));
    EXPECT_TRUE(fs::is_directory(tree / "Out" / "New"));
    EXPECT_FALSE(dos::makeDir("D:\\Out\\NEW"));   // exists, whatever the case
    EXPECT_FALSE(dos::makeDir("D:\\Out\\A\\B"));  // parent missing
    EXPECT_FALSE(dos::makeDir("D:\\"));
    EXPECT_FALSE(fs::exists(tree / "Out" / "A"));
}

TEST_F(DirServicesTest, FilesRoundTripAndReplaceAtomically) {
    EXPECT_TRUE(dos::writeFileAtomic("D:\\list.vlm", "D:\\OUT\r\nD:\\DATA\r\n"));
    EXPECT_EQ(dos::readFile("D:\\LIST.VLM"), "D:\\OUT\r\nD:\\DATA\r\n");
    ::chmod((tree / "list.vlm").c_str(), 0640);
    EXPECT_TRUE(dos::writeFileAtomic("D:\\LIST.VLM", "new"));
    EXPECT_EQ(scratch::readBytes(tree / "list.vlm"), "new");  // the existing spelling is replaced
    EXPECT_EQ(fs::status(tree / "list.vlm").permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(tree / "LIST.VLM"));
    EXPECT_EQ(std::distance(fs::directory_iterator(tree), fs::directory_iterator()), 1);

    EXPECT_FALSE(dos::readFile("D:\\list.vlm", 2));  // larger than allowed
    EXPECT_FALSE(dos::readFile("D:\\missing"));
    EXPECT_FALSE(dos::writeFileAtomic("D:\\no\\such\\dir.txt", "x"));
    root.mkdirs("tree/adir");
    EXPECT_FALSE(dos::writeFileAtomic("D:\\adir", "x"));
}

TEST_F(DirServicesTest, FailedReplacementOnAFullDiskKeepsTheOldFile) {
    scratch::Tmpfs small(tree / "small", "size=64k");
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    ASSERT_TRUE(dos::writeFileAtomic("D:\\small\\f.txt", "old"));
    EXPECT_FALSE(dos::writeFileAtomic("D:\\small\\f.txt", std::string(1 << 20, 'x')));
    EXPECT_EQ(scratch::readBytes(tree / "small" / "f.txt"), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(tree / "small"), fs::directory_iterator()), 1);
}

}  // namespace
