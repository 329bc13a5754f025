// DOS paths and their host form. Lookup ignores ASCII letter case but never guesses:
// when several entries match only ignoring case, the path does not resolve, because
// picking one could archive the wrong directory.
#include "platform/dos_platform.h"
#include "platform/platform_internal.h"

#include <sys/stat.h>

namespace dos {
namespace {

namespace fs = std::filesystem;

bool existsNoFollow(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

enum class Lookup { Found,
                    Missing,
                    Ambiguous };

// The on-disk spelling of one component of an existing directory.
Lookup lookupComponent(const fs::path& dir, std::string& name) {
    if (existsNoFollow(dir / name)) return Lookup::Found;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return Lookup::Missing;
    std::optional<std::string> match;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (!detail::equalsIgnoringAsciiCase(candidate, name)) continue;
        if (match) return Lookup::Ambiguous;
        match = std::move(candidate);
    }
    if (!match) return Lookup::Missing;
    name = std::move(*match);
    return Lookup::Found;
}

}  // namespace

namespace detail {

std::string joinDos(char drive, const std::vector<std::string>& parts) {
    std::string out{drive, ':', '\\'};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\\';
        out += parts[i];
    }
    return out;
}

std::optional<DosPath> parseFull(std::string_view dosPath) {
    if (dosPath.find('/') != std::string_view::npos || dosPath.find('\0') != std::string_view::npos)
        return std::nullopt;
    DosPath result;
    std::string_view rest = dosPath;
    const bool hasDrive = dosPath.size() >= 2 && dosPath[1] == ':' &&
                          asciiUpper(dosPath[0]) >= 'A' && asciiUpper(dosPath[0]) <= 'Z';
    if (hasDrive) {
        result.drive = asciiUpper(dosPath[0]);
        rest.remove_prefix(2);
    } else {
        result.drive = currentDrive();
    }
    if (!driveHost(result.drive)) return std::nullopt;
    if (rest.empty() || rest.front() != '\\') {
        // Relative: below the drive's current directory.
        const auto base = parseFull(currentDir(result.drive));
        if (!base || base->drive != result.drive) return std::nullopt;
        result.parts = base->parts;
    }
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t end = findSeparator(rest, start);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view part = rest.substr(start, end - start);
        if (part == "..") {
            if (!result.parts.empty()) result.parts.pop_back();
        } else if (!part.empty() && part != ".") {
            result.parts.emplace_back(part);
        }
        start = end + 1;
    }
    return result;
}

std::optional<Resolved> resolve(std::string_view dosPath) {
    auto parsed = parseFull(dosPath);
    if (!parsed || !driveReady(parsed->drive)) return std::nullopt;
    Resolved result{parsed->drive, std::move(parsed->parts), *driveHost(parsed->drive)};
    bool onDisk = true;  // below a missing component nothing can be looked up
    for (std::string& part : result.parts) {
        if (onDisk) {
            switch (lookupComponent(result.host, part)) {
            case Lookup::Found: break;
            case Lookup::Missing: onDisk = false; break;
            case Lookup::Ambiguous: return std::nullopt;
            }
        }
        result.host /= part;
    }
    return result;
}

}  // namespace detail

std::optional<std::string> fullPath(std::string_view dosPath) {
    const auto parsed = detail::parseFull(dosPath);
    if (!parsed) return std::nullopt;
    return detail::joinDos(parsed->drive, parsed->parts);
}

std::optional<std::filesystem::path> toHost(std::string_view dosPath) {
    auto resolved = detail::resolve(dosPath);
    if (!resolved) return std::nullopt;
    return std::move(resolved->host);
}

std::optional<std::string> toDos(const std::filesystem::path& hostPath) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(hostPath, ec).lexically_normal();
    if (ec) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& element : absolute.relative_path()) {
        if (!element.empty()) names.push_back(element.string());
    }
    // The longest mapped prefix wins; a drive also matches through the real location
    // of its host directory, since the working directory comes back with links resolved.
    const Drive* best = nullptr;
    std::size_t bestDepth = 0;
    const auto table = drives();
    for (const Drive& d : table) {
        std::vector<fs::path> forms{d.host};
        if (const fs::path real = fs::canonical(d.host, ec); !ec && real != d.host) forms.push_back(real);
        for (const fs::path& form : forms) {
            std::vector<std::string> prefix;
            for (const auto& element : form.relative_path())
                if (!element.empty()) prefix.push_back(element.string());
            if (prefix.size() > names.size() || !std::equal(prefix.begin(), prefix.end(), names.begin()))
                continue;
            if (!best || prefix.size() > bestDepth) {
                best = &d;
                bestDepth = prefix.size();
            }
        }
    }
    if (!best) return std::nullopt;
    std::vector<std::string> parts(names.begin() + static_cast<std::ptrdiff_t>(bestDepth), names.end());
    // A host name holding "\" has no DOS form: it would read back as two components. So
    // has one ending in a lone CP932 lead byte with a name after it, which would take
    // the "\" that follows as its trail byte.
    std::string dos = detail::joinDos(best->letter, parts);
    const auto back = detail::parseFull(dos);
    if (!back || back->parts != parts) return std::nullopt;
    return dos;
}

}  // namespace dos
