#include "unlha/library/command_line.h"

namespace unlha::library {

std::optional<std::vector<Piece>> splitCommandLine(std::string_view line) {
    std::vector<Piece> pieces;
    std::size_t i = 0;
    const std::size_t n = line.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n) {
        while (i < n && isSpace(line[i]))
            ++i;
        if (i == n)
            break;
        Piece piece;
        piece.literal = line[i] == '"';
        bool quoted = false;
        while (i < n && (quoted || !isSpace(line[i]))) {
            const char c = line[i];
            if (c != '"') {
                piece.text += c;
                ++i;
            } else if (!quoted) {
                quoted = true;
                ++i;
            } else if (i + 1 < n && line[i + 1] == '"') {
                piece.text += '"';
                i += 2;
            } else {
                quoted = false;
                ++i;
            }
        }
        if (quoted)
            return std::nullopt;
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace unlha::library
