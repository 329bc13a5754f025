#include "engine/unlha_binding.h"
#include "engine/dos_text.h"

#include "engine/path_helpers.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

struct Library {
    void* handle = nullptr;
    int (*unlha)(const char*, char*, unsigned long) = nullptr;
    int (*getRunning)() = nullptr;
    int (*getVersion)() = nullptr;
    int (*setBackGroundMode)(int) = nullptr;
    void (*setProgressCallback)(unlha_library::ProgressFn, void*) = nullptr;
};

Library library;

void unload() {
    if (library.handle)
        dlclose(library.handle);
    library = Library{};
}

template <typename Fn>
bool resolve(void* handle, const char* name, Fn& fn) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    return fn != nullptr;
}

// The host path of <system directory>\UNLHA.DLL when it names a regular file.
std::optional<std::filesystem::path> libraryFile() {
    QString dir = SysDir_Get();
    if (dir.isEmpty())
        return std::nullopt;
    if (!dir.endsWith(u'\\'))
        dir += u'\\';
    const auto host = dos::toHost(Dos_FromText(dir + QStringLiteral("UNLHA.DLL")));
    std::error_code ec;
    if (!host || !std::filesystem::is_regular_file(*host, ec))
        return std::nullopt;
    return host;
}

bool load(const std::filesystem::path& file) {
    Library lib;
    lib.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle)
        return false;
    if (!resolve(lib.handle, "Unlha", lib.unlha) ||
        !resolve(lib.handle, "UnLhaGetRunning", lib.getRunning) ||
        !resolve(lib.handle, "UnLhaGetVersion", lib.getVersion) ||
        !resolve(lib.handle, "UnLhaSetBackGroundMode", lib.setBackGroundMode)) {
        dlclose(lib.handle);
        return false;
    }
    resolve(lib.handle, "UnLhaSetProgressCallback", lib.setProgressCallback);
    library = lib;
    return true;
}

}  // namespace

void Unlha_Check() {
    unload();
    Unlha_Found = false;
    const auto file = libraryFile();
    if (!file || !load(*file))
        return;
    Unlha_Found = true;
    Unlha_Version = static_cast<qint16>(library.getVersion());
    library.setBackGroundMode(1);
}

namespace unlha_library {

bool loaded() { return library.handle != nullptr; }

int getRunning() { return library.getRunning(); }

int run(const std::string& command) {
    char output[1] = {0};
    return library.unlha(command.c_str(), output, 0);
}

void setProgressCallback(ProgressFn fn, void* user) {
    if (library.setProgressCallback)
        library.setProgressCallback(fn, user);
}

}  // namespace unlha_library
