// Pieces shared by the files of the platform layer; not part of its interface.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos::detail {

// ASCII-only case folding: the DOS name comparison, leaving every other byte alone.
char asciiUpper(char c);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);
int compareIgnoringAsciiCase(std::string_view a, std::string_view b);
std::string_view trimSpaces(std::string_view s);  // outer spaces and tabs

// A DOS path taken apart: drive letter and the components below its root, with "."
// dropped and ".." applied (never above the root).
struct DosPath {
    char drive = 0;
    std::vector<std::string> parts;
};
std::optional<DosPath> parseFull(std::string_view dosPath);
std::string joinDos(char drive, const std::vector<std::string>& parts);

// A DOS path resolved on disk: the host path and the components as spelled on disk
// (or as written, for components that do not exist yet).
struct Resolved {
    char drive = 0;
    std::vector<std::string> parts;
    std::filesystem::path host;
};
std::optional<Resolved> resolve(std::string_view dosPath);

// Forgets the current directories and derives them from the working directory again;
// the drive table changed under them.
void resetCurrentDirs();

// Host-path file services used by the settings store and the DOS-path services alike.
std::optional<std::string> readHostFile(const std::filesystem::path& file, std::size_t maxBytes);
bool writeHostFileAtomic(const std::filesystem::path& file, std::string_view bytes);

// Windows private-profile text: the value of section/key, or nullopt when absent, and
// the text with one key set (every other line kept in place).
std::optional<std::string> iniFind(std::string_view text, std::string_view section,
                                   std::string_view key);
std::string iniSet(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value);
// Every key of a section in file order (first occurrence of a key only).
std::vector<std::pair<std::string, std::string>> iniSection(std::string_view text,
                                                            std::string_view section);

}  // namespace dos::detail
