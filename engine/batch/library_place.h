// Where velmora-batch looks for the archiver library, as a host path.
#pragma once

#include <filesystem>

// <system directory>/UNLHA.DLL; the system directory as the platform names it when the
// drive table cannot turn it into a host path.
std::filesystem::path Library_Place();
