// Test scaffolding shared by the platform, settings and path-helper tests: a fresh
// temporary directory per test, a private platform directory (XDG_CONFIG_HOME) with
// an optional DRIVES.INI, and real tmpfs mounts for read-only and full-disk cases.
#pragma once

#include "platform/dos_platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

namespace scratch {

namespace fs = std::filesystem;

inline void writeBytes(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A temporary directory removed with everything in it. The process leaves it first,
// so that the removal never pulls the working directory away from a later test.
class Dir {
public:
    Dir() {
        std::string pattern = (fs::temp_directory_path() / "velmora-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = fs::canonical(pattern);
    }
    ~Dir() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(path_, ec);
    }
    Dir(const Dir&) = delete;
    Dir& operator=(const Dir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path mkdirs(const std::string& relative) const {
        fs::create_directories(path_ / relative);
        return path_ / relative;
    }
    fs::path file(const std::string& relative, std::string_view bytes = "") const {
        writeBytes(path_ / relative, bytes);
        return path_ / relative;
    }

private:
    fs::path path_;
};

// The DOS form of a host path on the default C: drive ("/tmp/x" -> "C:\\tmp\\x").
inline std::string onDriveC(const fs::path& host) {
    std::string s = "C:" + host.string();
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// Points the platform directory at <root>/config and reloads the drive table from the
// DRIVES.INI text given (none when empty).
inline fs::path usePlatformDir(const Dir& root, std::string_view drivesIni = {}) {
    const fs::path config = root.path() / "config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (!drivesIni.empty()) writeBytes(config / "velmora" / "DRIVES.INI", drivesIni);
    dos::reloadDrives();
    return config / "velmora";
}

// A tmpfs mounted on a directory for the life of the object (needs root).
class Tmpfs {
public:
    Tmpfs(const fs::path& where, const std::string& options) : where_(where) {
        fs::create_directories(where_);
        mounted_ = ::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Tmpfs() {
        if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    bool remountReadOnly() {
        return mounted_ && ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path where_;
    bool mounted_ = false;
};

// A FIFO that nobody writes to: opening it for reading blocks until a writer comes. So
// that a reader that does block fails its test instead of hanging, a writer comes after
// ten seconds unless the object is gone by then.
class Fifo {
public:
    explicit Fifo(const fs::path& where) : where_(where) {
        made_ = ::mkfifo(where_.c_str(), 0600) == 0;
        rescue_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!gone_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; }) && made_) {
                const int fd = ::open(where_.c_str(), O_WRONLY);
                if (fd >= 0) ::close(fd);
            }
        });
    }
    ~Fifo() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        gone_.notify_all();
        rescue_.join();
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    bool made() const { return made_; }

private:
    fs::path where_;
    bool made_ = false;
    bool done_ = false;
    std::mutex mutex_;
    std::condition_variable gone_;
    std::thread rescue_;
};

}  // namespace scratch
