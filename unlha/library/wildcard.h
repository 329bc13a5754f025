// DOS file-name wildcards: "*" any run of characters, "?" one character (a code point,
// so a double-byte character counts as one), letters compared ignoring ASCII case.
// As on DOS, "*.*" matches every name with or without a dot: a pattern ending in ".*"
// also matches the name without the dot part ("README" matches "README.*"), and a
// pattern ending in "." matches names without a dot ("*." matches "README").
#pragma once

#include <string_view>

namespace unlha::library {

bool hasWildcards(std::string_view pattern);
bool matchesWildcard(std::string_view pattern, std::string_view name);

}  // namespace unlha::library
