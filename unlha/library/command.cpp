#include "unlha/library/command.h"

#include <cctype>
#include <string_view>

namespace unlha::library {
namespace {

constexpr std::string_view kCommandLetters = "aultxed";
constexpr unsigned kMaxThreads = 1024;

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

ParseError badSwitch(std::string_view group, std::string_view why) {
    return {ResultCode::BadSwitch, std::string(why) + ": " + std::string(group)};
}

// Applies one switch group ("-xra", "-jx386SPART.PAR"); returns an error text or empty.
std::optional<ParseError> applyGroup(std::string_view group, Switches& sw) {
    std::size_t i = 1;  // past the "-"
    if (group.size() == 1)
        return badSwitch(group, "empty switch");
    while (i < group.size()) {
        const char c = lower(group[i++]);
        switch (c) {
        case '+':
            break;  // no stored defaults to ignore
        case 'x':
        case 'r':
        case 'a': {
            bool on = true;
            if (i < group.size()) {
                const char v = group[i];
                if (v == '-' || v == '0') {
                    on = false;
                    ++i;
                } else if (v == '+' || v == '1' || v == '2') {
                    ++i;
                } else if (isDigit(v)) {
                    return badSwitch(group, "bad switch value");
                }
            }
            (c == 'x' ? sw.storePaths : c == 'r' ? sw.recurse
                                                 : sw.allFiles) = on;
            break;
        }
        case 'w':
            sw.workDir = std::string(group.substr(i));
            i = group.size();
            break;
        case 'o': {
            const char v = i < group.size() ? group[i] : '\0';
            if (v == '5') sw.method = Method::Lh5;
            else if (v == '6') sw.method = Method::Lh6;
            else if (v == '7') sw.method = Method::Lh7;
            else return badSwitch(group, "bad method (use -o5, -o6 or -o7)");
            ++i;
            break;
        }
        case 'j': {
            const char j = i < group.size() ? lower(group[i]) : '\0';
            ++i;
            if (j == 'x') {
                if (i == group.size())
                    return badSwitch(group, "-jx needs a name");
                sw.excludes.emplace_back(group.substr(i));
                i = group.size();
            } else if (j == 'l') {
                if (i == group.size() || group[i] < '1' || group[i] > '9')
                    return badSwitch(group, "bad compression level (use -jl1 to -jl9)");
                sw.level = group[i++] - '0';
                if (i < group.size() && isDigit(group[i]))
                    return badSwitch(group, "bad compression level (use -jl1 to -jl9)");
            } else if (j == 't') {
                if (i == group.size() || !isDigit(group[i]))
                    return badSwitch(group, "bad thread count");
                unsigned n = 0;
                while (i < group.size() && isDigit(group[i])) {
                    n = n * 10 + static_cast<unsigned>(group[i++] - '0');
                    if (n > kMaxThreads)
                        return badSwitch(group, "bad thread count");
                }
                sw.threads = n;
            } else {
                return badSwitch(group, "unknown switch");
            }
            break;
        }
        default:
            return badSwitch(group, "unknown switch");
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<Command, ParseError> parseCommand(const std::vector<Piece>& pieces) {
    if (pieces.empty())
        return ParseError{ResultCode::BadCommandLine, "empty command"};
    Command cmd;
    const std::string& letter = pieces[0].text;
    if (letter.size() != 1 || kCommandLetters.find(lower(letter[0])) == std::string_view::npos)
        return ParseError{ResultCode::BadCommand, "unknown command: " + letter};
    cmd.letter = lower(letter[0]);

    std::size_t k = 1;
    for (; k < pieces.size() && !pieces[k].literal && pieces[k].text.starts_with('-'); ++k) {
        if (auto err = applyGroup(pieces[k].text, cmd.switches))
            return *err;
    }
    if (k == pieces.size() || pieces[k].text.empty())
        return ParseError{ResultCode::BadCommandLine, "no archive name"};
    cmd.archive = pieces[k++].text;
    for (; k < pieces.size(); ++k) {
        if (pieces[k].text.empty())
            return ParseError{ResultCode::BadCommandLine, "empty file pattern"};
        cmd.patterns.push_back(pieces[k].text);
    }
    if (cmd.letter == 'd' && cmd.patterns.empty())
        return ParseError{ResultCode::BadCommandLine, "d needs the names of the entries to delete"};
    return cmd;
}

std::variant<Command, ParseError> parseCommand(std::string_view line) {
    auto pieces = splitCommandLine(line);
    if (!pieces)
        return ParseError{ResultCode::BadCommandLine, "unclosed double quote"};
    return parseCommand(*pieces);
}

}  // namespace unlha::library
