// Windows private-profile text: "[Section]" lines open a section, "Key=Value" lines
// hold values; names compare ignoring ASCII case, the first of repeated sections or
// keys is the one that counts, values lose their outer spaces and then one matching
// outer pair of double or single quotes. A value that would lose something that way
// (outer spaces or tabs, or a quote at either end) is written inside double quotes, so
// what is written is what is read back. Lines of any other shape (no "=", stray text)
// are kept but carry nothing.
#include "platform/platform_internal.h"

namespace dos::detail {
namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::optional<std::string_view> sectionName(std::string_view line) {
    line = trimSpaces(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    if (const auto close = line.find(']'); close != std::string_view::npos) line = line.substr(0, close);
    return trimSpaces(line);
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

bool isQuote(char c) { return c == '"' || c == '\''; }

std::string_view unquoted(std::string_view value) {
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string quotedIfNeeded(std::string_view value) {
    const bool plain = value.empty() || (trimSpaces(value).size() == value.size() &&
                                         !isQuote(value.front()) && !isQuote(value.back()));
    if (plain) return std::string(value);
    return '"' + std::string(value) + '"';
}

std::optional<KeyValue> keyValue(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const auto key = trimSpaces(line.substr(0, eq));
    if (key.empty()) return std::nullopt;
    return KeyValue{key, unquoted(trimSpaces(line.substr(eq + 1)))};
}

// Lines [first, last) of the first section with that name, or nullopt when none.
struct Range {
    std::size_t header, first, last;
};
std::optional<Range> findSection(const std::vector<std::string_view>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name || !equalsIgnoringAsciiCase(*name, section)) continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !sectionName(lines[end])) ++end;
        return Range{i, i + 1, end};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> iniFind(std::string_view text, std::string_view section, std::string_view key) {
    const auto lines = splitLines(text);
    const auto range = findSection(lines, section);
    if (!range) return std::nullopt;
    for (std::size_t i = range->first; i < range->last; ++i) {
        const auto kv = keyValue(lines[i]);
        if (kv && equalsIgnoringAsciiCase(kv->key, key)) return std::string(kv->value);
    }
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> iniSection(std::string_view text, std::string_view section) {
    std::vector<std::pair<std::string, std::string>> result;
    const auto lines = splitLines(text);
    const auto range = findSection(lines, section);
    if (!range) return result;
    for (std::size_t i = range->first; i < range->last; ++i) {
        const auto kv = keyValue(lines[i]);
        if (!kv) continue;
        bool seen = false;
        for (const auto& [k, v] : result) seen = seen || equalsIgnoringAsciiCase(k, kv->key);
        if (!seen) result.emplace_back(std::string(kv->key), std::string(kv->value));
    }
    return result;
}

std::string iniSet(std::string_view text, std::string_view section, std::string_view key,
                   std::string_view value) {
    // New lines follow the file's own line ends, so a file from Windows stays CR LF.
    const auto firstBreak = text.find('\n');
    const std::string_view eol =
        (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r') ? "\r\n" : "\n";
    std::vector<std::string> lines;
    for (const auto line : splitLines(text)) lines.emplace_back(line);
    const std::string entry = std::string(key) + "=" + quotedIfNeeded(value);

    std::vector<std::string_view> views(lines.begin(), lines.end());
    if (const auto range = findSection(views, section)) {
        std::size_t insertAt = range->first;
        bool replaced = false;
        for (std::size_t i = range->first; i < range->last && !replaced; ++i) {
            const auto kv = keyValue(views[i]);
            if (kv && equalsIgnoringAsciiCase(kv->key, key)) {
                lines[i] = std::string(kv->key) + "=" + quotedIfNeeded(value);
                replaced = true;
            } else if (!trimSpaces(views[i]).empty()) {
                insertAt = i + 1;
            }
        }
        if (!replaced) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
        if (!lines.empty() && !trimSpaces(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
    }

    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += eol;
    }
    return out;
}

}  // namespace dos::detail
