// The floor for velmora-batch: the same archiver commands issued straight to UNLHA.DLL
// in one loop of one process, with nothing around them but what the tool cannot leave
// out: the source directory is made current (chdir) before each call, and a progress
// callback that records the newest report under a lock is registered, as the tool does
// for its progress display (the library's work differs with and without one).
//
//   engine_direct_bench UNLHA.DLL OUTDOS TMPDOS DIRDOS...
//
// Each DIRDOS is archived as velmora-batch would with the default options
// ("u -+ -xr  -w<TMP> <exclusions> <OUT>\<NAME>.LZH *.*"). Prints the elapsed seconds.
#include <dlfcn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex progressMutex;
std::string progressName;
unsigned long long progressDone = 0, progressTotal = 0;

void onProgress(void*, const char* name, unsigned long long done, unsigned long long total) {
    std::lock_guard lock(progressMutex);
    progressName.assign(name ? name : "");
    progressDone = done;
    progressTotal = total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: engine_direct_bench UNLHA.DLL OUTDOS TMPDOS HOSTDIR=DOSDIR...\n");
        return 3;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    auto unlha = reinterpret_cast<int (*)(const char*, char*, unsigned long)>(dlsym(lib, "Unlha"));
    using ProgressFn = void (*)(void*, const char*, unsigned long long, unsigned long long);
    if (auto setProgress = reinterpret_cast<void (*)(ProgressFn, void*)>(dlsym(lib, "UnLhaSetProgressCallback")))
        setProgress(onProgress, nullptr);
    const std::string out = argv[2], tmp = argv[3];

    const auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        const std::size_t eq = arg.find('=');
        const std::string host = arg.substr(0, eq), dos = arg.substr(eq + 1);
        const std::string name = dos.substr(dos.rfind('\\') + 1);
        if (chdir(host.c_str()) != 0) {
            ++failures;
            continue;
        }
        const std::string command = "u -+ -xr  -w" + tmp +
                                    " -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS " + out + "\\" +
                                    name + ".LZH *.*";
        char output[1] = {0};
        if (unlha(command.c_str(), output, 0) != 0)
            ++failures;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.3f\n", seconds);
    return failures == 0 ? 0 : 1;
}
