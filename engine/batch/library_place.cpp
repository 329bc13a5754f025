#include "engine/batch/library_place.h"
#include "engine/dos_text.h"

#include "engine/path_helpers.h"
#include "platform/dos_platform.h"

std::filesystem::path Library_Place() {
    const std::string dir = Dos_FromText(SysDir_Get());
    return dos::toHost(dir).value_or(std::filesystem::path(dir)) / "UNLHA.DLL";
}
