// Fuzz target for the command-string parser: any input must be handled without a
// crash, and quoting the pieces it yields must give back exactly the same pieces.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "unlha/library/command.h"
#include "unlha/library/command_line.h"
#include "unlha/library/wildcard.h"

using namespace unlha::library;

static std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    (void)parseCommand(line);
    const auto pieces = splitCommandLine(line);
    if (!pieces)
        return 0;
    std::string again;
    for (const Piece& p : *pieces)
        again += quoted(p.text) + "  ";
    const auto back = splitCommandLine(again);
    if (!back || back->size() != pieces->size())
        std::abort();
    for (std::size_t i = 0; i < back->size(); ++i)
        if ((*back)[i].text != (*pieces)[i].text || !(*back)[i].literal)
            std::abort();
    if (pieces->size() >= 2)
        (void)matchesWildcard((*pieces)[0].text, (*pieces)[1].text);
    return 0;
}
