// The texts `unlha --help` and `unlha --version` print.
#pragma once

#include <string>

extern const char kUnlhaHelp[];

std::string Unlha_VersionText();
