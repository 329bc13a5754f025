// The per-application settings store, <platform dir>/<APPLICATION>.INI.
// Every write reads the file afresh, changes one line and replaces the file atomically,
// so other keys and lines (comments, other sections) survive and a failed write leaves
// the old file as it was. Names or values holding a line break or NUL are refused:
// written out they would add lines of their own to the file.
#include "platform/dos_platform.h"
#include "platform/platform_internal.h"

#include <unistd.h>

namespace dos {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxStoreBytes = 16u << 20;

std::optional<fs::path> storeFile(std::string_view application) {
    if (application.empty() || application == "." || application == ".." ||
        application.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::nullopt;
    return platformDir() / (std::string(application) + ".INI");
}

bool breaksLines(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::string profileRead(std::string_view application, std::string_view section,
                        std::string_view key, std::string_view defaultValue) {
    const auto file = storeFile(application);
    if (!file || key.empty()) return std::string(defaultValue);
    const auto bytes = detail::readHostFile(*file, kMaxStoreBytes);
    if (!bytes) return std::string(defaultValue);
    return detail::iniFind(decodeText(*bytes), section, key).value_or(std::string(defaultValue));
}

bool profileWrite(std::string_view application, std::string_view section,
                  std::string_view key, std::string_view value) {
    return profileWrite(application, section, {{std::string(key), std::string(value)}});
}

bool profileWrite(std::string_view application, std::string_view section,
                  const std::vector<std::pair<std::string, std::string>>& keyValues) {
    const auto file = storeFile(application);
    if (!file || breaksLines(section) || section.find(']') != std::string_view::npos) return false;
    for (const auto& [key, value] : keyValues) {
        if (key.empty() || breaksLines(key) || breaksLines(value) || key.find('=') != std::string::npos ||
            detail::trimSpaces(key) != key || key.front() == '[')
            return false;
    }
    std::error_code ec;
    fs::create_directories(file->parent_path(), ec);
    if (ec) return false;
    std::string text;
    if (const auto bytes = detail::readHostFile(*file, kMaxStoreBytes)) {
        text = decodeText(*bytes);
    } else if (fs::exists(fs::symlink_status(*file, ec))) {
        return false;  // there but unreadable: rewriting it would lose what it holds
    }
    for (const auto& [key, value] : keyValues) text = detail::iniSet(text, section, key, value);
    return detail::writeHostFileAtomic(*file, text);
}

bool profileDelete(std::string_view application) {
    const auto file = storeFile(application);
    return file && ::unlink(file->c_str()) == 0;
}

}  // namespace dos
