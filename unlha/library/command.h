// A command of the archiver: its letter, switches, the archive and the file patterns.
//
// The first piece is the command letter; the pieces after it that begin with an unquoted
// "-" are switch groups, up to the first other piece, the archive; every piece after the
// archive is a pattern (so a file named "-x" after the archive stays a file name).
// Switch letters ignore case. A switch group may combine switches ("-xra"); the flag
// switches x, r and a take an optional trailing value: nothing, "+", "1" or "2" turn the
// switch on, "-" or "0" turn it off. w, jx take the rest of the group as their text.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "unlha/codec/lh_codec.h"
#include "unlha/codec/method.h"
#include "unlha/library/command_line.h"
#include "unlha/library/result_code.h"

namespace unlha::library {

struct Switches {
    bool storePaths = false;            // -x
    bool recurse = false;               // -r
    bool allFiles = false;              // -a: names starting with "."
    std::string workDir;                // -w<dir>; empty: beside the archive
    std::vector<std::string> excludes;  // -jx<name>, wildcards, ignoring case
    Method method = Method::Lh5;        // -o5 / -o6 / -o7
    int level = kDefaultLevel;          // -jl1 .. -jl9
    unsigned threads = 0;               // -jt<N>; 0: one per core
};

struct Command {
    char letter = 0;  // lower case: a u l t x e d
    Switches switches;
    std::string archive;                // as written (DOS path)
    std::vector<std::string> patterns;  // as written
};

struct ParseError {
    ResultCode code;
    std::string message;
};

std::variant<Command, ParseError> parseCommand(const std::vector<Piece>& pieces);
std::variant<Command, ParseError> parseCommand(std::string_view line);

}  // namespace unlha::library
