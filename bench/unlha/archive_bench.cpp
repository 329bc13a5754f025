// Drives the archive library for the benchmark script:
//   archive_bench write DIR ARCHIVE [-m lh5|lh6|lh7] [-l LEVEL] [-t THREADS]
//   archive_bench test ARCHIVE
// `write` archives DIR's tree (directories, files, links; names relative to DIR) the way
// the command layer lists it; `test` decodes every entry and checks its CRC.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "unlha/archive/archive_error.h"
#include "unlha/archive/archive_reader.h"
#include "unlha/archive/archive_writer.h"

namespace fs = std::filesystem;

namespace {

void collect(const fs::path& dir, const std::string& prefix, std::vector<unlha::WriteItem>& items) {
    // The entries' types come from the directory listing itself: no stat per file.
    std::vector<fs::directory_entry> entries(fs::directory_iterator(dir), fs::directory_iterator{});
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& d : entries) {
        const fs::path& p = d.path();
        std::string name = prefix + p.filename().string();
        auto st = d.symlink_status();
        if (fs::is_symlink(st)) {
            items.push_back(unlha::LinkItem{p, name});
        } else if (fs::is_directory(st)) {
            items.push_back(unlha::DirItem{p, name});
            collect(p, name + "/", items);
        } else if (fs::is_regular_file(st)) {
            items.push_back(unlha::FileItem{p, name});
        }
    }
}

int usage() {
    std::fprintf(stderr, "usage: archive_bench write DIR ARCHIVE [-m lh5|lh6|lh7] [-l LEVEL] [-t THREADS]\n"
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
            collect(argv[2], "", items);
            double listed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "listed %zu items in %.3f s\n", items.size(), listed);
            unlha::writeArchive(argv[3], items, options);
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
