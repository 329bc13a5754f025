// Splitting a command string into pieces. Pieces are separated by runs of spaces or
// tabs. A double quote opens a quoted run in which spaces belong to the piece and two
// double quotes stand for one; the next single double quote closes it. Quotes may start
// anywhere in a piece (-w"C:\MY WORK" is the piece -wC:\MY WORK).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unlha::library {

struct Piece {
    std::string text;
    // The first character came from inside quotes (or the piece is a quoted empty text):
    // such a piece is always a name, never a switch.
    bool literal = false;
};

// nullopt when a quote is left open.
std::optional<std::vector<Piece>> splitCommandLine(std::string_view line);

}  // namespace unlha::library
