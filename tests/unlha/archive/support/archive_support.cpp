#include "support/archive_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace archive_test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/unlha-archive-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void writeFile(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::string s = readFile(p);
    return {s.begin(), s.end()};
}

void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& b) {
    writeFile(p, std::string(b.begin(), b.end()));
}

void setMtime(const fs::path& p, std::int64_t t) {
    timespec times[2] = {{static_cast<time_t>(t), 0}, {static_cast<time_t>(t), 0}};
    if (::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set mtime of " + p.string());
}

std::string quote(const fs::path& p) {
    std::string out = "'";
    for (char c : p.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string makeText(std::size_t bytes, std::uint32_t seed) {
    static const std::array<const char*, 24> words = {
        "archive", "header", "window", "the", "of", "and", "directory", "file", "name", "size",
        "method", "level", "compressed", "stored", "data", "CRC", "table", "block", "a", "to",
        "in", "is", "match", "literal"};
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(bytes + 16);
    while (s.size() < bytes) {
        s += words[rng() % words.size()];
        s += (rng() % 11 == 0) ? ".\n" : " ";
        if (rng() % 97 == 0) s += std::to_string(rng() % 100000);
    }
    s.resize(bytes);
    return s;
}

std::string makeRandom(std::size_t bytes, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(bytes, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

RunResult run(const std::string& shellCommand) {
    std::string cmd = "(" + shellCommand + ") 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("popen failed");
    std::string out;
    std::array<char, 4096> buf;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
    int st = ::pclose(p);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

Snapshot snapshot(const fs::path& root, bool withMtimes) {
    Snapshot s;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = it->path().lexically_relative(root).string();
        struct stat st;
        ::lstat(it->path().c_str(), &st);
        if (S_ISLNK(st.st_mode)) {
            s[rel] = "l:" + fs::read_symlink(it->path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            s[rel] = "d";
        } else {
            s[rel] = "f:" + readFile(it->path()) + (withMtimes ? "@" + std::to_string(st.st_mtim.tv_sec) : "");
        }
    }
    return s;
}

std::string differences(const Snapshot& expected, const Snapshot& actual) {
    auto brief = [](const std::string& v) {
        std::size_t at = v.rfind('@');
        std::string s = v.substr(0, std::min<std::size_t>(v.size(), 40));
        if (v.size() > 40) s += "...(" + std::to_string(v.size()) + " bytes)";
        if (v.size() > 40 && at != std::string::npos) s += v.substr(at);
        return s;
    };
    std::string out;
    for (const auto& [k, v] : expected) {
        auto it = actual.find(k);
        if (it == actual.end()) out += "missing: " + k + "\n";
        else if (it->second != v) out += "differs: " + k + ": " + brief(v) + " vs " + brief(it->second) + "\n";
    }
    for (const auto& [k, v] : actual)
        if (!expected.count(k)) out += "extra: " + k + " " + brief(v) + "\n";
    return out;
}

void makeSampleTree(const fs::path& root) {
    std::int64_t t = 1000000000;  // 2001-09-09, then one hour apart per file
    auto file = [&](const std::string& name, const std::string& bytes) {
        writeFile(root / name, bytes);
        setMtime(root / name, t += 3600);
    };
    file("empty.txt", "");
    file("one byte", "x");
    file("window-8k.bin", makeText(8192, 2));
    file("window-32k.bin", makeText(32768, 3));
    file("window-64k.bin", makeText(65536, 4));
    file("random.bin", makeRandom(300000, 5));
    file("text/big text.txt", makeText(3 << 20, 6));
    file("text/nested/deeper/leaf.txt", "leaf\n");
    file("日本語/資料 一覧.txt", "かな漢字\n" + makeText(5000, 7));
    fs::create_directories(root / "empty dir");
    fs::create_directories(root / "text/nested/empty");
    fs::create_symlink("text/nested/deeper/leaf.txt", root / "link to leaf");
    setMtime(root / "link to leaf", t += 3600);
}

std::vector<unlha::WriteItem> itemsFor(const fs::path& root) {
    std::vector<unlha::WriteItem> items;
    auto walk = [&](auto& self, const fs::path& dir, const std::string& prefix) -> void {
        std::vector<fs::path> names;
        for (const auto& d : fs::directory_iterator(dir)) names.push_back(d.path());
        std::sort(names.begin(), names.end());
        for (const fs::path& p : names) {
            std::string name = prefix + p.filename().string();
            auto st = fs::symlink_status(p);
            if (fs::is_symlink(st)) {
                items.push_back(unlha::LinkItem{p, name});
            } else if (fs::is_directory(st)) {
                items.push_back(unlha::DirItem{p, name});
                self(self, p, name + "/");
            } else {
                items.push_back(unlha::FileItem{p, name});
            }
        }
    };
    walk(walk, root, "");
    return items;
}

unlha::WriteOptions writeOptions(unlha::Method method, int level, unsigned threads) {
    unlha::WriteOptions o;
    o.method = method;
    o.level = level;
    o.threads = threads;
    return o;
}

void writeTree(const fs::path& root, const fs::path& archive, const unlha::WriteOptions& options) {
    unlha::writeArchive(archive, itemsFor(root), options);
}

}  // namespace archive_test
