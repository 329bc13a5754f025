#include "unlha_harness.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "unlha/archive/archive_reader.h"

extern char** environ;

namespace unlha_test {

TempTree::TempTree() {
    std::string tmpl = (fs::temp_directory_path() / "unlha-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    fs::create_directories(root_ / "config");
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
}

TempTree::~TempTree() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(root_, ec);
}

void TempTree::setDrives(const std::map<char, fs::path>& drives) const {
    std::string ini = "[Drives]\r\n";
    for (const auto& [letter, host] : drives)
        ini += std::string(1, letter) + "=" + host.string() + "\r\n";
    fs::create_directories(root_ / "config" / "velmora");
    writeFile(root_ / "config" / "velmora" / "DRIVES.INI", ini);
}

void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << content;
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

std::string sampleText(std::size_t size, unsigned seed) {
    static const char* words[] = {"archive", "directory", "update ", "LZH", "velmora", "\n", "file", "code", "0123"};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size)
        s += std::string(words[rng() % 9]) + (rng() % 3 ? " " : "");
    s.resize(size);
    return s;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

void setMtime(const fs::path& p, std::int64_t seconds) {
    timespec t[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    ::utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

std::string digest(const std::string& content) {
    if (content.size() <= 64)
        return content;
    return std::to_string(content.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(content));
}

std::map<std::string, std::string> treeOf(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().lexically_relative(dir).string();
        if (it->is_symlink())
            out[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[rel] = "<dir>";
        else if (it->is_regular_file())
            out[rel] = digest(readFile(it->path()));
    }
    return out;
}

const Dll& dll() {
    static const Dll loaded = [] {
        void* h = ::dlopen(VELMORA_SYSTEM_DIR "/UNLHA.DLL", RTLD_NOW | RTLD_LOCAL);
        if (!h)
            throw std::runtime_error(std::string("cannot load UNLHA.DLL: ") + ::dlerror());
        Dll d{};
        d.unlha = reinterpret_cast<UnlhaFunction>(::dlsym(h, "Unlha"));
        d.getRunning = reinterpret_cast<UnLhaGetRunningFunction>(::dlsym(h, "UnLhaGetRunning"));
        d.getVersion = reinterpret_cast<UnLhaGetVersionFunction>(::dlsym(h, "UnLhaGetVersion"));
        d.setBackGroundMode = reinterpret_cast<UnLhaSetBackGroundModeFunction>(::dlsym(h, "UnLhaSetBackGroundMode"));
        d.setProgressCallback =
            reinterpret_cast<UnLhaSetProgressCallbackFunction>(::dlsym(h, "UnLhaSetProgressCallback"));
        if (!d.unlha || !d.getRunning || !d.getVersion || !d.setBackGroundMode || !d.setProgressCallback)
            throw std::runtime_error("UNLHA.DLL lacks a function");
        return d;
    }();
    return loaded;
}

int callUnlha(const std::string& command, const fs::path& cwd, std::string* output) {
    fs::current_path(cwd);
    std::vector<char> buf(1 << 16, '\0');
    const int code = dll().unlha(command.c_str(), buf.data(), static_cast<unsigned long>(buf.size()));
    if (output)
        *output = buf.data();
    return code;
}

RunResult run(const std::vector<std::string>& argv, const fs::path& cwd) {
    // Named per call: tests may run several programs at once from threads.
    static std::atomic<int> calls{0};
    const std::string stem = "unlha-run-" + std::to_string(::getpid()) + "-" + std::to_string(calls++);
    const fs::path out = fs::temp_directory_path() / (stem + ".out");
    const fs::path err = fs::temp_directory_path() / (stem + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    RunResult r;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = readFile(out);
    r.err = readFile(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

RunResult runUnlha(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> argv{VELMORA_BIN_DIR "/unlha"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, cwd);
}

pid_t startUnlha(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> all{VELMORA_BIN_DIR "/unlha"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::map<std::string, std::map<std::string, std::string>> extractWithReaders(const fs::path& archive,
                                                                             const fs::path& work) {
    std::map<std::string, std::map<std::string, std::string>> trees;
    const std::vector<std::pair<std::string, std::vector<std::string>>> readers = {
        {"lhasa", {"lhasa", "xq", archive.string()}},
        {"bsdtar", {"bsdtar", "-xf", archive.string()}},
        {"7zz", {"7zz", "x", "-y", archive.string()}},
    };
    for (const auto& [name, argv] : readers) {
        const fs::path dir = work / ("by-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const RunResult r = run(argv, dir);
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out << r.err;
        trees[name] = treeOf(dir);
    }
    return trees;
}

std::vector<std::string> bsdtarNames(const fs::path& archive) {
    const RunResult r = run({"bsdtar", "-tf", archive.string()}, fs::temp_directory_path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    return names;
}

bool isRoot() { return ::geteuid() == 0; }

TmpfsMount::TmpfsMount(const fs::path& dir, const std::string& size) : dir_(dir) {
    fs::create_directories(dir);
    mounted_ = isRoot() && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

TmpfsMount::~TmpfsMount() {
    if (mounted_)
        ::umount2(dir_.c_str(), MNT_DETACH);
}

bool TmpfsMount::remountReadOnly() {
    return mounted_ && ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

BindMount::BindMount(const fs::path& dir, const fs::path& at, bool readOnly) : at_(at) {
    fs::create_directories(at);
    mounted_ = isRoot() && ::mount(dir.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted_ && readOnly &&
        ::mount(nullptr, at.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount2(at.c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

BindMount::~BindMount() {
    if (mounted_)
        ::umount2(at_.c_str(), MNT_DETACH);
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> entryNames(const fs::path& archive) {
    unlha::ArchiveReader r(archive);
    std::vector<std::string> names;
    for (const auto& e : r.entries())
        names.push_back(e.name);
    return names;
}

}  // namespace unlha_test
