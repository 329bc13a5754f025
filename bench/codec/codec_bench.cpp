// Single-thread codec benchmark: compresses every file of a directory tree one by one,
// as an archiver does, and prints MB/s and the output/input ratio per method and level,
// then the decoding speed. "encode cpu s" is the processor time of the encoding, the
// steadier figure on a busy machine.
//
//   codec_bench DIR [METHOD[:LEVEL,...] ...]     e.g. codec_bench corpus lh5:1,5,9 lh7:9
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unlha/codec/lh_codec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

class SpanReader : public unlha::ByteReader {
public:
    explicit SpanReader(const Bytes& b) : b_(b) {}
    std::size_t read(std::uint8_t* dst, std::size_t n) override {
        const std::size_t k = std::min(n, b_.size() - pos_);
        if (k) std::memcpy(dst, b_.data() + pos_, k);
        pos_ += k;
        return k;
    }

private:
    const Bytes& b_;
    std::size_t pos_ = 0;
};

class VectorWriter : public unlha::ByteWriter {
public:
    void write(const std::uint8_t* src, std::size_t n) override { data.insert(data.end(), src, src + n); }
    Bytes data;
};

class CountingWriter : public unlha::ByteWriter {
public:
    void write(const std::uint8_t*, std::size_t n) override { bytes += n; }
    std::uint64_t bytes = 0;
};

std::vector<Bytes> loadTree(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && !e.is_symlink()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> files;
    for (const auto& p : paths) {
        std::ifstream f(p, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return files;
}

struct Run {
    unlha::Method method;
    int level;
};

std::vector<Run> parseRuns(int argc, char** argv) {
    std::vector<Run> runs;
    for (int i = 2; i < argc; ++i) {
        std::string s = argv[i];
        const auto colon = s.find(':');
        const auto m = unlha::methodFromId("-" + s.substr(0, colon) + "-");
        if (!m) {
            std::fprintf(stderr, "unknown method %s\n", s.c_str());
            std::exit(2);
        }
        if (colon == std::string::npos) {
            runs.push_back({*m, unlha::kDefaultLevel});
            continue;
        }
        std::string levels = s.substr(colon + 1);
        for (std::size_t pos = 0; pos <= levels.size();) {
            const auto comma = std::min(levels.find(',', pos), levels.size());
            runs.push_back({*m, std::stoi(levels.substr(pos, comma - pos))});
            pos = comma + 1;
        }
    }
    if (runs.empty())
        for (auto m : {unlha::Method::Lh5, unlha::Method::Lh6, unlha::Method::Lh7})
            for (int level : {1, 3, unlha::kDefaultLevel, 7, 9}) runs.push_back({m, level});
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [METHOD[:LEVEL,...] ...]\n", argv[0]);
        return 2;
    }
    const std::vector<Bytes> files = loadTree(argv[1]);
    std::uint64_t total = 0;
    for (const auto& f : files) total += f.size();
    std::printf("%zu files, %.1f MB\n", files.size(), total / 1e6);
    std::printf("%-6s %5s %9s %8s %8s %12s %12s %11s %12s\n", "method", "level", "seconds", "MB/s", "ratio",
                "packed", "with -lh0-", "decode MB/s", "encode cpu s");

    for (const Run& run : parseRuns(argc, argv)) {
        std::uint64_t packed = 0;
        std::uint64_t stored = 0;
        std::vector<Bytes> streams;
        streams.reserve(files.size());
        const auto t0 = Clock::now();
        const std::clock_t c0 = std::clock();
        for (const auto& f : files) {
            SpanReader in(f);
            VectorWriter out;
            const std::uint64_t n = unlha::lhEncode(run.method, run.level, in, out).packed;
            packed += n;
            stored += std::min<std::uint64_t>(n, f.size());  // an archiver stores what does not shrink
            streams.push_back(std::move(out.data));
        }
        const double enc = std::chrono::duration<double>(Clock::now() - t0).count();
        const double encCpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;

        const auto t1 = Clock::now();
        for (std::size_t i = 0; i < files.size(); ++i) {
            SpanReader in(streams[i]);
            CountingWriter out;
            unlha::lhDecode(run.method, streams[i].size(), files[i].size(), in, out);
        }
        const double dec = std::chrono::duration<double>(Clock::now() - t1).count();
        std::printf("%-6s %5d %9.2f %8.1f %7.2f%% %12llu %12llu %11.1f %12.2f\n", std::string(unlha::methodId(run.method)).c_str(),
                    run.level, enc, total / 1e6 / enc, 100.0 * packed / total, static_cast<unsigned long long>(packed),
                    static_cast<unsigned long long>(stored), total / 1e6 / dec, encCpu);
        std::fflush(stdout);
    }
}
