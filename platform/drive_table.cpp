// The drive table: C: is the host root, DRIVES.INI [Drives] adds or replaces letters,
// and "/" always has a letter (Z:, or the highest letter DRIVES.INI left free).
#include "platform/dos_platform.h"
#include "platform/platform_internal.h"

#include <algorithm>
#include <mutex>

namespace dos {
namespace {

namespace fs = std::filesystem;

std::mutex tableMutex;
std::optional<std::vector<Drive>> table;

// A host directory in the form prefixes are compared in: absolute, no "." or "..",
// no trailing "/" except on the root.
fs::path tidyHost(std::string_view text) {
    fs::path p = fs::path(std::string(text)).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return fs::path(s);
}

std::vector<Drive> loadTable() {
    std::vector<Drive> result{{'C', fs::path("/")}};
    const auto bytes = detail::readHostFile(platformDir() / "DRIVES.INI", 1u << 20);
    if (bytes) {
        for (const auto& [key, value] : detail::iniSection(decodeText(*bytes), "Drives")) {
            // A line that is not LETTER=/absolute/dir is ignored.
            const char letter = detail::asciiUpper(key.empty() ? '\0' : key[0]);
            if (key.size() != 1 || letter < 'A' || letter > 'Z') continue;
            if (value.empty() || value[0] != '/' || value.find('\0') != std::string::npos) continue;
            const fs::path host = tidyHost(value);
            auto it = std::find_if(result.begin(), result.end(),
                                   [&](const Drive& d) { return d.letter == letter; });
            if (it != result.end())
                it->host = host;
            else
                result.push_back({letter, host});
        }
    }
    const bool rootMapped =
        std::any_of(result.begin(), result.end(), [](const Drive& d) { return d.host == "/"; });
    if (!rootMapped) {
        for (char letter = 'Z'; letter >= 'A'; --letter) {
            if (std::none_of(result.begin(), result.end(),
                             [&](const Drive& d) { return d.letter == letter; })) {
                result.push_back({letter, fs::path("/")});
                break;
            }
        }
    }
    std::sort(result.begin(), result.end(),
              [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return result;
}

}  // namespace

std::vector<Drive> drives() {
    std::lock_guard lock(tableMutex);
    if (!table) table = loadTable();
    return *table;
}

void reloadDrives() {
    {
        std::lock_guard lock(tableMutex);
        table = loadTable();
    }
    detail::resetCurrentDirs();
}

std::optional<std::filesystem::path> driveHost(char letter) {
    const char upper = detail::asciiUpper(letter);
    for (const Drive& d : drives())
        if (d.letter == upper) return d.host;
    return std::nullopt;
}

bool driveReady(char letter) {
    const auto host = driveHost(letter);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

}  // namespace dos
