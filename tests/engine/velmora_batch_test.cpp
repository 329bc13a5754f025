// The headless front, run as a program: arguments, settings, output streams, exit codes.
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class VelmoraBatch : public ::testing::Test {
protected:
    void SetUp() override {
        t = sandbox::testDir();
        h = sandbox::host(t);
        sandbox::makeTree(h, {QStringLiteral("A/a.txt"), QStringLiteral("B/SUB/b.txt"),
                              QStringLiteral("OUT/"), QStringLiteral("TMP/")});
        settings("");
    }

    void TearDown() override {
        fs::remove(ini());
        if (mounted)
            umount2(mounted->c_str(), MNT_DETACH);
    }

    fs::path ini() const { return sandbox::root() / "config" / "velmora" / "KORBEL.INI"; }

    // KORBEL.INI with the work directory of this test and the extra lines given.
    void settings(const std::string& extra) {
        std::ofstream(ini()) << "[Velmora Win16]\r\nTMP_DIR=" << t.toStdString() << "\\TMP\r\n"
                             << extra;
    }

    // Runs velmora-batch in the test's directory (with the environment settings given
    // first); stdout and stderr are kept apart. A run that blocks is ended after 60 s.
    int run(const std::string& args, const std::string& env = {}) {
        const sandbox::Run r = sandbox::shell("cd " + sandbox::quoted(h) + " && " + env + " timeout 60 " +
                                              sandbox::quoted(fs::path(VELMORA_BIN_DIR) / "velmora-batch") +
                                              " " + args + " >out.txt 2>err.txt");
        out = QString::fromUtf8(readAll(h / "out.txt"));
        err = QString::fromUtf8(readAll(h / "err.txt"));
        return r.status;
    }

    // Runs velmora-batch on a pty of `script` 40 columns wide, standard output into
    // out.txt; the run's output is what the terminal was sent.
    sandbox::Run runOnTerminal(const std::string& args) const {
        const std::string command = "stty cols 40; exec " + sandbox::quoted(fs::path(VELMORA_BIN_DIR) / "velmora-batch") +
                                    " " + args + " >out.txt";
        return sandbox::shell("cd " + sandbox::quoted(h) + " && script -qec " + sandbox::quoted(command) +
                              " /dev/null </dev/null");
    }

    std::string dos(const char* name) const { return sandbox::quoted((t + u'\\' + QString::fromUtf8(name)).toStdString()); }
    std::string host(const char* name) const { return sandbox::quoted(h / name); }
    QString line(const char* name) const { return QStringLiteral("[ ") + t + u'\\' + QString::fromUtf8(name) + QStringLiteral(" ]\n"); }

    QString t;
    fs::path h;
    QString out, err;
    std::optional<fs::path> mounted;
};

const QString kJobDone = QStringLiteral("　圧縮中です\n　圧縮正常終了しました\n");

}  // namespace

TEST_F(VelmoraBatch, ArchivesDosAndHostPathsIntoTheOutputDirectory) {
    EXPECT_EQ(run("--out " + dos("OUT") + " " + dos("A") + " " + host("B")), 0) << err.toStdString();
    EXPECT_EQ(out, line("A") + kJobDone + line("B") + kJobDone + QStringLiteral("全て終了しました\n"));
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(sandbox::namesByLhasa(h / "OUT" / "A.LZH"), QStringList{"a.txt"});
    EXPECT_EQ(sandbox::namesBy7zz(h / "OUT" / "B.LZH"), QStringList{"SUB/b.txt"});
}

TEST_F(VelmoraBatch, JapaneseNamesWithoutAUtf8Locale) {
    sandbox::makeTree(h, {QStringLiteral("データ 1/メモ.txt")});
    EXPECT_EQ(sandbox::shell("cd " + sandbox::quoted(h) + " && LC_ALL=C LANG=C " +
                             sandbox::quoted(fs::path(VELMORA_BIN_DIR) / "velmora-batch") + " --out OUT " +
                             host("データ 1"))
                  .status,
              0);
    EXPECT_EQ(sandbox::namesByBsdtar(h / "OUT" / "データ 1.LZH"), QStringList{"メモ.txt"});
}

// A directory named in CP932 bytes whose trail byte is 0x5C ("\\"): 表 = 95 5C,
// ソ能 = 83 5C 94 5C. It is validated and archived as the one directory it is, given as
// a host or a DOS path; lhasa gives back the very bytes.
TEST_F(VelmoraBatch, ShiftJisDirectoryWithTrailByte5C) {
    const std::string omote = "\x95\x5c", soNou = "\x83\x5c\x94\x5c";
    fs::create_directories(h / omote / soNou);
    std::ofstream(h / omote / soNou / (omote + ".txt")) << "inside\n";
    std::ofstream(h / omote / "top.txt") << "top\n";
    const std::string dosDir = t.toStdString() + "\\" + omote;
    EXPECT_EQ(run("--out " + dos("OUT") + " " + sandbox::quoted(dosDir)), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("[ ") + t + QStringLiteral("\\表 ]\n") + kJobDone + QStringLiteral("全て終了しました\n"));
    const fs::path archive = h / "OUT" / (omote + ".LZH");
    ASSERT_TRUE(fs::is_regular_file(archive));
    fs::remove(archive);
    EXPECT_EQ(run("--out " + dos("OUT") + " " + host(omote.c_str())), 0) << err.toStdString();
    ASSERT_TRUE(fs::is_regular_file(archive));

    const fs::path back = h / "back";
    fs::create_directories(back);
    ASSERT_EQ(sandbox::shell("cd " + sandbox::quoted(back) + " && lhasa xq " + sandbox::quoted(archive)).status, 0);
    EXPECT_EQ(readAll(back / soNou / (omote + ".txt")), "inside\n");
    EXPECT_EQ(readAll(back / "top.txt"), "top\n");
}

TEST_F(VelmoraBatch, RelativeDirectoriesAreTakenAgainstTheCurrentDirectory) {
    EXPECT_EQ(run("--out=OUT A"), 0) << err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(h / "OUT" / "A.LZH"));
}

TEST_F(VelmoraBatch, RefusedDirectoryGivesOneAndItsMessageOnStandardError) {
    EXPECT_EQ(run("--out " + dos("OUT") + " " + dos("GONE") + " " + dos("A")), 1);
    EXPECT_EQ(out, QStringLiteral("　圧縮しません\n") + line("A") + kJobDone + QStringLiteral("全て終了しました\n"));
    EXPECT_EQ(err, QStringLiteral("このﾃﾞｨﾚｸﾄﾘは現在存在していません。\n"));
}

TEST_F(VelmoraBatch, ListFileGivesTheOutputAndTheEntries) {
    std::ofstream(h / "JOB.VLM") << t.toStdString() << "\\OUT\r\n"
                                 << t.toStdString() << "\\A\r\n"
                                 << t.toStdString() << "\\B\r\n";
    EXPECT_EQ(run(host("JOB.VLM")), 0) << err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(h / "OUT" / "A.LZH"));
    EXPECT_TRUE(fs::is_regular_file(h / "OUT" / "B.LZH"));
}

TEST_F(VelmoraBatch, DirectoryNamedLikeAListFileIsArchived) {
    sandbox::makeTree(h, {QStringLiteral("OLD.VLM/f.txt")});
    EXPECT_EQ(run("--out " + dos("OUT") + " " + dos("OLD.VLM")), 0) << err.toStdString();
    EXPECT_EQ(sandbox::namesByLhasa(h / "OUT" / "OLD.VLM.LZH"), QStringList{"f.txt"});
}

TEST_F(VelmoraBatch, WithoutOutTheStoredOutputDirectoryIsUsed) {
    sandbox::makeTree(h, {QStringLiteral("LAST/")});
    settings("OUT_DIR=" + t.toStdString() + "\\OUT\r\nOldDir_Out=" + t.toStdString() + "\\LAST\r\n");
    EXPECT_EQ(run(dos("A")), 0) << err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(h / "OUT" / "A.LZH"));

    settings("Dir_Out_Yuko=False\r\nOUT_DIR=" + t.toStdString() + "\\OUT\r\nOldDir_Out=" +
             t.toStdString() + "\\LAST\r\n");
    const std::string before = readAll(ini());
    EXPECT_EQ(run(dos("A")), 0) << err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(h / "LAST" / "A.LZH"));
    EXPECT_EQ(readAll(ini()), before) << "velmora-batch must not write the settings";
}

TEST_F(VelmoraBatch, StoredOptionsShapeTheArchive) {
    sandbox::makeTree(h, {QStringLiteral("A/.hidden")});
    settings("SubDir=0\r\nHiddn=1\r\nUCase=False\r\n");
    sandbox::makeTree(h, {QStringLiteral("lower/x.txt"), QStringLiteral("lower/SUB/y.txt")});
    EXPECT_EQ(run("--out " + dos("OUT") + " " + dos("lower") + " " + dos("A")), 0) << err.toStdString();
    EXPECT_EQ(sandbox::namesByBsdtar(h / "OUT" / "lower.LZH"), QStringList{"x.txt"});
    EXPECT_EQ(sandbox::namesByBsdtar(h / "OUT" / "A.LZH"), (QStringList{".hidden", "a.txt"}));
}

TEST_F(VelmoraBatch, FullDiskStopsWithTwo) {
    const fs::path f = sandbox::root() / "f";
    if (mount("tmpfs", f.c_str(), "tmpfs", 0, "size=128k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    mounted = f;
    {
        std::ofstream big(h / "A" / "big.bin", std::ios::binary);
        std::uint64_t x = 88172645463325252ull;
        for (int i = 0; i < (1 << 17); ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            big.write(reinterpret_cast<const char*>(&x), 8);
        }
    }
    EXPECT_EQ(run("--out F:\\\\ " + dos("A") + " " + dos("B")), 2);
    EXPECT_TRUE(out.endsWith(QStringLiteral("解凍ファイルを格納する空きが足りません\n　圧縮できませんでした\n中断しました\n")))
        << out.toStdString();
}

TEST_F(VelmoraBatch, InterruptStopsAfterTheDirectoryInProgress) {
    for (const char* d : {"A", "B", "C"}) {
        std::ofstream big(h / d / "big.bin", std::ios::binary);
        std::uint64_t x = 88172645463325252ull;
        for (int i = 0; i < (3 << 17); ++i) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            big.write(reinterpret_cast<const char*>(&x), 8);
        }
    }
    // SIGINT once the first directory is being archived.
    const std::string script =
        "cd " + sandbox::quoted(h) + " && { " + sandbox::quoted(fs::path(VELMORA_BIN_DIR) / "velmora-batch") +
        " --out OUT A B C >out.txt 2>err.txt & pid=$!; "
        "while ! grep -q '圧縮中です' out.txt 2>/dev/null; do sleep 0.005; done; "
        "kill -INT $pid; wait $pid; }";
    EXPECT_EQ(sandbox::shell(script).status, 2);
    const QString log = QString::fromUtf8(readAll(h / "out.txt"));
    EXPECT_TRUE(log.startsWith(line("A") + kJobDone)) << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\n中断しました\n"))) << log.toStdString();
    EXPECT_FALSE(fs::exists(h / "OUT" / "C.LZH"));
    EXPECT_EQ(sandbox::namesBy7zz(h / "OUT" / "A.LZH"), (QStringList{"a.txt", "big.bin"}));
}

// Each mistake is one line on standard error that names it and points to --help.
TEST_F(VelmoraBatch, BadUsageGivesThreeAndOneLine) {
    const struct {
        std::string args;
        QString problem;
    } cases[] = {
        {"", QStringLiteral("no directory given")},
        {"--out", QStringLiteral("--out needs a directory")},
        {"--frobnicate " + dos("A"), QStringLiteral("unknown option --frobnicate")},
        {"--out " + dos("NOWHERE") + " " + dos("A"), QStringLiteral("output directory not found: ") + t + QStringLiteral("\\NOWHERE")},
        {host("MISSING.VLM"), QStringLiteral("cannot read the list file ") + QString::fromStdString((h / "MISSING.VLM").string())},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), 3) << c.args;
        EXPECT_EQ(err, QStringLiteral("velmora-batch: ") + c.problem + QStringLiteral("; try --help\n"));
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
    EXPECT_FALSE(fs::exists(h / "OUT" / "A.LZH"));
}

TEST_F(VelmoraBatch, OutputOnADriveMappedInsideTheSourceIsRefused) {
    sandbox::makeTree(h, {QStringLiteral("SRC/a.txt"), QStringLiteral("SRC/OUT/")});
    const fs::path config = h / "config";
    fs::create_directories(config / "velmora");
    fs::copy_file(ini(), config / "velmora" / "KORBEL.INI");
    std::ofstream(config / "velmora" / "DRIVES.INI")
        << "[Drives]\r\nD=" << (sandbox::root() / "d").string() << "\r\nX=" << (h / "SRC" / "OUT").string() << "\r\n";
    EXPECT_EQ(run("--out X:\\\\ " + dos("SRC"), "XDG_CONFIG_HOME=" + sandbox::quoted(config)), 1);
    EXPECT_EQ(err, QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘが圧縮ﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを含んでいます。\n"));
    EXPECT_TRUE(fs::is_empty(h / "SRC" / "OUT"));
}

// "." and ".." are applied before the checks and the archive name: no "...LZH", and a
// tree holding the output or the root file system is refused, not archived.
TEST_F(VelmoraBatch, ListFileEntriesAreNormalisedBeforeTheyAreChecked) {
    std::ofstream(h / "JOB.VLM") << t.toStdString() << "\\OUT\r\n"
                                 << t.toStdString() << "\\B\\SUB\\..\r\n"
                                 << t.toStdString() << "\\OUT\\..\r\n"
                                 << "C:\\..\\..\\..\r\n";
    EXPECT_EQ(run(host("JOB.VLM")), 1);
    const QString refused = QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘが圧縮ﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを含んでいます。\n");
    EXPECT_EQ(err, refused + refused);
    EXPECT_TRUE(out.startsWith(line("B") + kJobDone)) << out.toStdString();
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(h / "OUT"))
        made.push_back(e.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"B.LZH"});
    EXPECT_EQ(sandbox::namesByLhasa(h / "OUT" / "B.LZH"), QStringList{"SUB/b.txt"});
}

// The list file is read as the window reads it: lines may end in CR alone.
TEST_F(VelmoraBatch, ListFileWithCarriageReturnsOnly) {
    std::ofstream(h / "JOB.VLM") << t.toStdString() << "\\OUT\r" << t.toStdString() << "\\A\r";
    EXPECT_EQ(run(host("JOB.VLM")), 0) << err.toStdString();
    EXPECT_TRUE(fs::is_regular_file(h / "OUT" / "A.LZH"));
}

TEST_F(VelmoraBatch, ListFileThatIsNotARegularFileIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((h / "JOB.VLM").c_str(), 0600), 0);
    EXPECT_EQ(run(host("JOB.VLM")), 3);
    EXPECT_TRUE(err.startsWith(QStringLiteral("velmora-batch: the list file is not a regular file: ")))
        << err.toStdString();
}

TEST_F(VelmoraBatch, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        EXPECT_EQ(run(option), 0);
        EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        for (const char* line : {"Usage: velmora-batch [--out DIR] DIR...", "       velmora-batch LIST.VLM",
                                 "  --out DIR, --out=DIR", "KORBEL.INI in it", "DRIVES.INI in it",
                                 "  3  bad usage"})
            EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << option << " lacks " << line;
    }
    EXPECT_EQ(run("--version"), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("velmora-batch (Velmora) "))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("\nUNLHA.DLL 1.00 (") +
                             QString::fromStdString((fs::path(VELMORA_SYSTEM_DIR) / "UNLHA.DLL").string()) +
                             QStringLiteral(")\n")))
        << out.toStdString();
    EXPECT_FALSE(fs::exists(h / "OUT" / "A.LZH"));
}

// A copy of the program with no system directory beside it finds no library: it says so
// once, and each job fails in the log as it would in the window.
TEST_F(VelmoraBatch, MissingLibraryIsSaidOnce) {
    fs::create_directories(h / "alone" / "bin");
    fs::copy_file(fs::path(VELMORA_BIN_DIR) / "velmora-batch", h / "alone" / "bin" / "velmora-batch");
    const sandbox::Run r = sandbox::shell("cd " + sandbox::quoted(h) +
                                          " && alone/bin/velmora-batch --out OUT A B"
                                          " >out.txt 2>err.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(QString::fromUtf8(readAll(h / "err.txt")),
              QStringLiteral("velmora-batch: the archiver library is missing (") +
                  QString::fromStdString(fs::canonical(h / "alone").string()) +
                  QStringLiteral("/system/UNLHA.DLL): no directory can be archived\n"));
    EXPECT_EQ(QString::fromUtf8(readAll(h / "out.txt")).count(QStringLiteral("　圧縮できませんでした\n")), 2);
    const std::string version = sandbox::shell("cd " + sandbox::quoted(h) + " && alone/bin/velmora-batch --version").out;
    EXPECT_TRUE(version.ends_with("\nUNLHA.DLL not found in " + fs::canonical(h / "alone").string() + "/system\n"))
        << version;
}

// On a terminal (a pty of `script`, 40 columns) standard error gets one progress line,
// redrawn in place and never wider than the terminal, and cleared at the end. The
// existing cases show that nothing of it reaches a standard error that is a file.
TEST_F(VelmoraBatch, ProgressLineOnATerminal) {
    const QString longName = QStringLiteral("データ").repeated(12);
    sandbox::makeTree(h, {longName + QStringLiteral("/x.txt")});
    const sandbox::Run r = runOnTerminal("--out OUT A " + sandbox::quoted(longName.toStdString()));
    ASSERT_EQ(r.status, 0) << r.out;
    const QString screen = QString::fromStdString(r.out);
    EXPECT_TRUE(screen.endsWith(QStringLiteral("\r\x1b[K"))) << r.out;
    EXPECT_TRUE(screen.contains(QStringLiteral("\r[0/2 done] A   0%\x1b[K"))) << r.out;
    EXPECT_TRUE(screen.contains(QStringLiteral("\r[0/2 done] A 100%\x1b[K"))) << r.out;
    EXPECT_TRUE(screen.contains(QStringLiteral("\r[1/2 done] データ"))) << r.out;
    for (QString drawn : screen.split(u'\r', Qt::SkipEmptyParts)) {
        drawn.remove(QStringLiteral("\x1b[K"));
        qsizetype columns = 0;
        for (const uint c : drawn.toUcs4())
            columns += c >= 0x3000 ? 2 : 1;
        EXPECT_LT(columns, 40) << drawn.toStdString();
    }
    EXPECT_TRUE(screen.contains(QStringLiteral("…"))) << "the long name is cut: " << r.out;
    EXPECT_EQ(sandbox::namesByLhasa(h / "OUT" / (longName + QStringLiteral(".LZH")).toStdString()), QStringList{"x.txt"});
}

// A name's control characters reach neither the log nor the terminal raw: an escape
// sequence in a directory's name is shown as <U+001B>, in the log and the progress line.
TEST_F(VelmoraBatch, ControlCharactersOfNamesAreShownEscaped) {
    const QString name = QStringLiteral("esc\x1b[31mred");
    sandbox::makeTree(h, {name + QStringLiteral("/x.txt")});
    const sandbox::Run r = runOnTerminal("--out OUT " + sandbox::quoted(name.toStdString()));
    ASSERT_EQ(r.status, 0) << r.out;
    const QString shown = t + QStringLiteral("\\esc<U+001B>[31mred");
    EXPECT_EQ(QString::fromUtf8(readAll(h / "out.txt")),
              QStringLiteral("[ ") + shown + QStringLiteral(" ]\n") + kJobDone + QStringLiteral("全て終了しました\n"));
    EXPECT_TRUE(QString::fromStdString(r.out).contains(QStringLiteral("esc<U+001B>[31mred"))) << r.out;
    EXPECT_FALSE(QString::fromStdString(r.out).contains(QStringLiteral("\x1b[31m"))) << r.out;
    EXPECT_TRUE(fs::is_regular_file(h / "OUT" / (QStringLiteral("ESC\x1b[31MRED.LZH")).toStdString()));
}
