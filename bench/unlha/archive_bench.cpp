// Drives the archive library for the benchmark script:
//   archive_bench write DIR ARCHIVE [-m lh5|lh6|lh7] [-l LEVEL] [-t THREADS]
//   archive_bench test ARCHIVE
// `write` archives DIR's tree (directories, files, links; names relative to DIR) the way
// the command layer lists it; `test` decodes every entry and checks its CRC.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/archive_writer.h"

namespace {

// Lists DIR's tree as the command layer does: readdir, names in byte order, the entry
// types from the listing itself (an lstat only where the file system gives none).
void collect(const std::string& dir, const std::string& prefix, std::vector<unlha::WriteItem>& items) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) throw unlha::ArchiveError(unlha::ErrorKind::SourceRead, dir + ": cannot list");
    std::vector<std::pair<std::string, unsigned char>> entries;
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        entries.emplace_back(e->d_name, e->d_type);
    }
    ::closedir(d);
    std::sort(entries.begin(), entries.end());
    for (auto& [file, type] : entries) {
        std::string host = dir + "/" + file;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat(host.c_str(), &st) != 0) continue;
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR
                                              : S_ISREG(st.st_mode)   ? DT_REG
                                                                      : DT_UNKNOWN;
        }
        std::string name = prefix + file;
        if (type == DT_LNK) {
            items.push_back(unlha::LinkItem{host, name});
        } else if (type == DT_DIR) {
            items.push_back(unlha::DirItem{host, name});
            collect(host, name + "/", items);
        } else if (type == DT_REG) {
            items.push_back(unlha::FileItem{host, name});
        }
    }
}

int usage() {
    std::fprintf(stderr,
                 "usage: archive_bench write DIR ARCHIVE [-m lh5|lh6|lh7] [-l LEVEL] [-t THREADS]\n"
                 "       archive_bench test ARCHIVE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    auto start = std::chrono::steady_clock::now();
    try {
        if (command == "write" && argc >= 4) {
            unlha::WriteOptions options;
            for (int i = 4; i + 1 < argc; i += 2) {
                std::string opt = argv[i], value = argv[i + 1];
                if (opt == "-m") {
                    auto m = unlha::methodFromId("-" + value + "-");
                    if (!m) return usage();
                    options.method = *m;
                } else if (opt == "-l") {
                    options.level = std::stoi(value);
                } else if (opt == "-t") {
                    options.threads = static_cast<unsigned>(std::stoul(value));
                } else {
                    return usage();
                }
            }
            std::vector<unlha::WriteItem> items;
            std::string root = argv[2];
            while (root.size() > 1 && root.back() == '/') root.pop_back();
            collect(root, "", items);
            double listed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "listed %zu items in %.3f s\n", items.size(), listed);
            unlha::writeArchive(argv[3], items, options);
            double wrote = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - listed;
            std::fprintf(stderr, "wrote the archive in %.3f s\n", wrote);
        } else if (command == "test") {
            unlha::ArchiveReader reader(argv[2]);
            for (const unlha::Entry& e : reader.entries()) reader.test(e);
        } else {
            return usage();
        }
    } catch (const unlha::ArchiveError& e) {
        std::fprintf(stderr, "archive_bench: %s\n", e.what());
        return 1;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%.3f s\n", s);
    return 0;
}
