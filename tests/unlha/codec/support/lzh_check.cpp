#include "support/lzh_check.h"

#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "unlha/codec/crc16.h"

namespace unlha::test {
namespace {

void put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes singleEntryArchive(Method method, const std::string& name, const Bytes& original, const Bytes& stream) {
    Bytes h(26, 0);
    const auto id = methodId(method);
    std::copy(id.begin(), id.end(), h.begin() + 2);
    put32(h, 7, static_cast<std::uint32_t>(stream.size()));
    put32(h, 11, static_cast<std::uint32_t>(original.size()));
    put32(h, 15, 1700000000u);
    h[19] = 0x20;
    h[20] = 2;
    put16(h, 21, crc16(0, original.data(), original.size()));
    h[23] = 'U';
    auto extended = [&h](std::uint8_t type, const Bytes& data) {
        const std::size_t sizeField = h.size() - 2;  // the previous "next size" field
        put16(h, sizeField, static_cast<unsigned>(data.size() + 3));
        h.push_back(type);
        h.insert(h.end(), data.begin(), data.end());
        h.push_back(0);
        h.push_back(0);
    };
    extended(0x00, Bytes{0, 0});
    const std::size_t crcAt = 27;
    extended(0x01, Bytes(name.begin(), name.end()));
    if ((h.size() & 0xFF) == 0) extended(0x3F, Bytes{});
    put16(h, 0, static_cast<unsigned>(h.size()));
    put16(h, crcAt, crc16(0, h.data(), h.size()));
    Bytes archive = h;
    archive.insert(archive.end(), stream.begin(), stream.end());
    archive.push_back(0);
    return archive;
}

ToolResult run(const std::string& command) {
    ToolResult r{-1, {}};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool toolAvailable(const std::string& tool) { return run("command -v " + tool).exitCode == 0; }

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("codec-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& p, const Bytes& data) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace unlha::test
