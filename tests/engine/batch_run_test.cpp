// Whole runs over a job list, with the real archiver library on real directories; the
// faults are made for real (a full tmpfs, a read-only mount) where the machine allows.
// Only the busy archiver comes from the stand-in library.
#include "engine/batch_run.h"
#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"
#include "support/sandbox.h"
#include "support/test_window.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

const QString kCompressing = QStringLiteral("　圧縮中です");
const QString kDone = QStringLiteral("　圧縮正常終了しました");
const QString kFailed = QStringLiteral("　圧縮できませんでした");
const QString kRefused = QStringLiteral("　圧縮しません");
const QString kAllDone = QStringLiteral("全て終了しました");
const QString kStopped = QStringLiteral("中断しました");

void writeRandom(const fs::path& file, std::size_t bytes) {
    std::mt19937_64 random(42);
    std::ofstream out(file, std::ios::binary);
    for (std::size_t i = 0; i < bytes; i += 8) {
        const std::uint64_t v = random();
        out.write(reinterpret_cast<const char*>(&v), 8);
    }
}

class BatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        t = sandbox::testDir();
        sandbox::makeTree(sandbox::host(t), {QStringLiteral("A/a.txt"), QStringLiteral("B/b.txt"),
                                             QStringLiteral("C/SUB/c.txt"), QStringLiteral("OUT/"),
                                             QStringLiteral("TMP/")});
        sandbox::resetSettings(t + QStringLiteral("\\TMP"));
        window.output = t + QStringLiteral("\\OUT");
    }

    void TearDown() override {
        for (const fs::path& m : mounts)
            umount2(m.c_str(), MNT_DETACH);
    }

    QString dir(const char* name) const { return t + u'\\' + QString::fromUtf8(name); }
    QStringList job(const char* name) const {
        return {QStringLiteral("[ ") + dir(name) + QStringLiteral(" ]"), kCompressing, kDone};
    }
    fs::path out(const char* archive) const { return sandbox::host(window.output) / archive; }

    // Mounts a fresh tmpfs on the host directory of a drive; false when not allowed here.
    bool mountTmpfs(const fs::path& at, const char* options) {
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0)
            return false;
        mounts.push_back(at);
        return true;
    }

    QString t;
    TestWindow window;
    std::vector<fs::path> mounts;
};

}  // namespace

TEST_F(BatchRun, SecondOfThreeRemovedAfterListing) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    window.jobs.set({dir("A"), dir("B"), dir("C")});
    fs::remove_all(sandbox::host(dir("B")));

    const BatchResult result = Batch_Run(window);

    EXPECT_EQ(window.logList.all(), job("A") + QStringList{kRefused} + job("C") + QStringList{kAllDone});
    EXPECT_EQ(window.messages, QStringList{QStringLiteral("このﾃﾞｨﾚｸﾄﾘは現在存在していません。")});
    EXPECT_EQ(window.jobs.entries, QStringList{dir("B")});
    EXPECT_EQ(window.jobs.selected, std::vector<bool>{false});
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.archived, 2);
    EXPECT_EQ(sandbox::namesByLhasa(out("A.LZH")), QStringList{"a.txt"});
    EXPECT_EQ(sandbox::namesByBsdtar(out("C.LZH")), QStringList{"SUB/c.txt"});
    EXPECT_EQ(sandbox::namesBy7zz(out("C.LZH")), QStringList{"SUB/c.txt"});
    EXPECT_EQ(window.logList.selected, window.logList.count() - 1);
}

TEST_F(BatchRun, AllSucceedLocksAndUnlocksTheWindowAroundTheRun) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    window.jobs.set({dir("A"), dir("B"), dir("C")});
    window.logList.append(QStringLiteral("line of the previous run"));

    const BatchResult result = Batch_Run(window);

    EXPECT_EQ(window.logList.all(), job("A") + job("B") + job("C") + QStringList{kAllDone});
    EXPECT_TRUE(window.jobs.entries.isEmpty());
    EXPECT_EQ(result.archived, 3);
    // btnCancel is disabled before Button_Check enables the start button again.
    const QStringList protocol{"lock", "clearDirIn", "unlock", "Cancel_Flag off", "Button_Check"};
    EXPECT_EQ(window.events, protocol);
    EXPECT_EQ(window.jobs.shown, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(window.outLabelResets, 3);
    for (const char* a : {"A.LZH", "B.LZH", "C.LZH"})
        EXPECT_TRUE(fs::is_regular_file(out(a))) << a;
}

TEST_F(BatchRun, CancelDuringAJobTakesEffectBeforeTheNext) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    // Incompressible data keeps the archiver busy long enough to pump meanwhile.
    for (const char* name : {"big1.bin", "big2.bin", "big3.bin", "big4.bin", "big5.bin", "big6.bin"})
        writeRandom(sandbox::host(dir("A")) / name, 1u << 20);
    window.jobs.set({dir("A"), dir("B"), dir("C")});
    bool pumpedDuringCall = false;
    window.onPump = [&](TestWindow& w) {
        if (!w.logList.lines.empty() && w.logList.lines.back() == kCompressing) {
            pumpedDuringCall = true;
            w.cancel = true;
        }
    };

    const BatchResult result = Batch_Run(window);

    EXPECT_TRUE(pumpedDuringCall) << "the window was not kept alive during the archiver call";
    EXPECT_EQ(window.logList.all(), job("A") + QStringList{kStopped});
    EXPECT_EQ(window.jobs.entries, (QStringList{dir("B"), dir("C")}));
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(window.cancel);
    EXPECT_EQ(sandbox::namesBy7zz(out("A.LZH")), (QStringList{"a.txt", "big1.bin", "big2.bin", "big3.bin", "big4.bin",
                                                              "big5.bin", "big6.bin"}));
    EXPECT_FALSE(fs::exists(out("B.LZH")));

    ASSERT_FALSE(window.progressReports.empty());
    const BatchProgress& last = window.progressReports.back();
    EXPECT_EQ(last.dirIndex, 0);
    EXPECT_EQ(last.dirCount, 3);
    EXPECT_GT(last.bytesTotal, 6ull << 20);
    EXPECT_LE(last.bytesDone, last.bytesTotal);
}

TEST_F(BatchRun, CancelBeforeTheFirstDirectoryArchivesNothing) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    window.jobs.set({dir("A"), dir("B")});
    window.onPump = [](TestWindow& w) { w.cancel = true; };

    EXPECT_TRUE(Batch_Run(window).stopped);
    EXPECT_EQ(window.logList.all(), QStringList{kStopped});
    EXPECT_EQ(window.jobs.entries, (QStringList{dir("A"), dir("B")}));
    EXPECT_EQ(window.jobs.selected, (std::vector<bool>{false, false}));
}

TEST_F(BatchRun, FullDiskStopsTheRunAndKeepsTheFailingAndLaterEntries) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    if (!mountTmpfs(sandbox::root() / "f", "size=256k"))
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    writeRandom(sandbox::host(dir("B")) / "big.bin", 2u << 20);
    window.output = QStringLiteral("F:\\");
    window.jobs.set({dir("A"), dir("B"), dir("C")});

    const BatchResult result = Batch_Run(window);

    const QStringList failing{QStringLiteral("[ ") + dir("B") + QStringLiteral(" ]"), kCompressing,
                              QStringLiteral("解凍ファイルを格納する空きが足りません"), kFailed,
                              kStopped};
    EXPECT_EQ(window.logList.all(), job("A") + failing);
    EXPECT_EQ(window.jobs.entries, (QStringList{dir("B"), dir("C")}));
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(sandbox::namesByLhasa(sandbox::root() / "f" / "A.LZH"), QStringList{"a.txt"});
    EXPECT_FALSE(fs::exists(sandbox::root() / "f" / "B.LZH")) << "a partial archive was left";
}

TEST_F(BatchRun, ReadOnlyOutputStopsTheRun) {
    ASSERT_TRUE(sandbox::loadRealLibrary());
    const fs::path g = sandbox::root() / "g";
    if (!mountTmpfs(g, "size=1m"))
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    fs::create_directory(g / "OUT");
    ASSERT_EQ(mount("tmpfs", g.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    window.output = QStringLiteral("G:\\OUT");
    window.jobs.set({dir("A"), dir("B")});

    EXPECT_TRUE(Batch_Run(window).stopped);
    EXPECT_EQ(window.logList.all(),
              (QStringList{QStringLiteral("[ ") + dir("A") + QStringLiteral(" ]"), kCompressing,
                           QStringLiteral("解凍ファイル格納先はリードオンリーです"), kFailed, kStopped}));
    EXPECT_EQ(window.jobs.entries, (QStringList{dir("A"), dir("B")}));
}

TEST_F(BatchRun, BusyArchiverIsReportedOncePerDirectoryAndTheRunGoesOn) {
    const fs::path calls = sandbox::host(t) / "calls.txt";
    setenv("FAKE_UNLHA_LOG", calls.c_str(), 1);
    setenv("FAKE_UNLHA_BUSY", "1", 1);
    ASSERT_TRUE(sandbox::loadFakeLibrary("recording"));
    window.jobs.set({dir("A"), dir("B")});

    const BatchResult result = Batch_Run(window);
    unsetenv("FAKE_UNLHA_BUSY");
    unsetenv("FAKE_UNLHA_LOG");

    const QString busy = QStringLiteral("現在UNLHA.DLLは使用中です");
    EXPECT_EQ(window.messages, (QStringList{busy, busy}));
    EXPECT_EQ(window.logList.all(),
              (QStringList{QStringLiteral("[ ") + dir("A") + QStringLiteral(" ]"), kCompressing, kFailed,
                           QStringLiteral("[ ") + dir("B") + QStringLiteral(" ]"), kCompressing, kFailed,
                           kAllDone}));
    EXPECT_EQ(window.jobs.entries, (QStringList{dir("A"), dir("B")}));
    EXPECT_FALSE(result.stopped);
    std::ifstream in(calls);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "UnLhaGetVersion\nUnLhaSetBackGroundMode 1\nUnLhaGetRunning\nUnLhaGetRunning\n");
}

TEST_F(BatchRun, ArchiverGetsTheCommandWithTheSourceCurrent) {
    const fs::path calls = sandbox::host(t) / "calls.txt";
    setenv("FAKE_UNLHA_LOG", calls.c_str(), 1);
    ASSERT_TRUE(sandbox::loadFakeLibrary("recording"));
    window.jobs.set({dir("A")});
    window.onPump = [&](TestWindow&) {};

    Batch_Run(window);
    unsetenv("FAKE_UNLHA_LOG");

    std::ifstream in(calls);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const std::string d = t.toStdString();
    EXPECT_EQ(all,
              "UnLhaGetVersion\nUnLhaSetBackGroundMode 1\nUnLhaGetRunning\n"
              "Unlha u -+ -xr  -w" +
                  d + "\\TMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS " +
                  d + "\\OUT\\A.LZH *.* size=0\n");
    EXPECT_EQ(fs::current_path(), sandbox::host(dir("A")));
}

TEST_F(BatchRun, WithoutTheLibraryEveryEntryFailsAndStays) {
    dos::setSystemDirectory(sandbox::host(t));
    Unlha_Check();
    ASSERT_FALSE(Unlha_Found);
    window.jobs.set({dir("A"), dir("B")});

    EXPECT_FALSE(Batch_Run(window).stopped);
    EXPECT_EQ(window.logList.all(), (QStringList{kFailed, kFailed, kAllDone}));
    EXPECT_EQ(window.jobs.entries, (QStringList{dir("A"), dir("B")}));
    EXPECT_TRUE(window.messages.isEmpty());
}

TEST_F(BatchRun, LongRunKeepsTheNewest30002Lines) {
    // Every entry is refused (it holds the output directory): one line each.
    window.output = dir("A");
    QStringList entries;
    for (int i = 0; i < 30010; ++i)
        entries << dir("A");
    window.jobs.set(entries);

    Batch_Run(window);

    EXPECT_EQ(window.logList.count(), 30002);
    EXPECT_EQ(window.logList.lines.back(), kAllDone);
    EXPECT_EQ(window.logList.selected, 30001);
    EXPECT_EQ(window.jobs.count(), 30010);
}
