// `unlha COMMAND [switches] ARCHIVE [patterns]`: the archiver's commands from a shell.
// The shell has split and unquoted the arguments already, so each one is a piece as it
// stands. An argument holding "/" is a host path: an absolute one becomes its DOS form,
// a relative one keeps being relative ("src/*.c" is SRC\*.C below the current
// directory); "-w/host/dir" converts the work directory the same way.
//
// Ctrl+C, SIGTERM and SIGHUP during x or e stop the extraction at its next write, so a
// temporary file (where the file system needs a named one) is removed; the program then
// ends by that signal. The writing commands need no such step: their temporary files are
// unnamed or guarded.
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_platform.h"
#include "unlha/cli/unlha_help.h"
#include "unlha/library/command_runner.h"

namespace {

// 0 success, 1 a failed command, 2 a command line that cannot be run as written.
enum Exit { kOk = 0,
            kFailed = 1,
            kBadUsage = 2 };

int badUsage(const std::string& problem) {
    std::fputs(("unlha: " + problem + "; try --help\n").c_str(), stderr);
    return kBadUsage;
}

bool isUsageCode(unlha::library::ResultCode code) {
    using unlha::library::ResultCode;
    return code == ResultCode::BadCommand || code == ResultCode::BadSwitch || code == ResultCode::BadCommandLine;
}

std::string dosPath(const std::string& arg) {
    if (arg.find('/') == std::string::npos)
        return arg;
    if (arg.front() != '/') {
        std::string s = arg;
        for (char& c : s)
            if (c == '/')
                c = '\\';
        return s;
    }
    const auto converted = dos::toDos(arg);
    if (!converted)
        return arg;  // no drive maps it: reported as "path not found"
    return *converted + (arg.ends_with('/') && !dos::endsWithSeparator(*converted) ? "\\" : "");
}

std::string convertArgument(const std::string& arg) {
    if ((arg.starts_with("-w") || arg.starts_with("-W")) && arg.find('/') != std::string::npos)
        return arg.substr(0, 2) + dosPath(arg.substr(2));
    if (arg.starts_with('-'))
        return arg;
    return dosPath(arg);
}

void stopExtractionOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = [](int sig) { unlha::library::interruptCommand(sig); };
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Long options are ours, never the library's, wherever they stand; "-h" only alone,
    // as it is no switch of any command.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || (arg == "-h" && argc == 2)) {
            std::fputs(kUnlhaHelp, stdout);
            return kOk;
        }
        if (arg == "--version") {
            std::fputs(Unlha_VersionText().c_str(), stdout);
            return kOk;
        }
        if (arg.starts_with("--"))
            return badUsage("unknown option " + arg);
    }
    if (argc < 2)
        return badUsage("no command given");
    if (argc < 3)
        return badUsage("no archive given");
    const std::string letter = argv[1];
    if (letter == "x" || letter == "X" || letter == "e" || letter == "E")
        stopExtractionOnSignals();
    std::vector<unlha::library::Piece> pieces;
    for (int i = 1; i < argc; ++i)
        pieces.push_back({convertArgument(argv[i]), false});
    // A listing is printed as it is made; the result text follows it.
    const auto result = unlha::library::runCommandPieces(pieces, {}, [](std::string_view piece) {
        std::fwrite(piece.data(), 1, piece.size(), stdout);
    });
    std::string text = result.text;
    if (result.code == unlha::library::ResultCode::Ok) {
        if (!text.empty() && !text.ends_with('\n'))
            text += '\n';
        std::fputs(text.c_str(), stdout);
        return kOk;
    }
    while (text.ends_with('\n'))
        text.pop_back();
    if (isUsageCode(result.code))
        return badUsage(text);
    std::fputs(("unlha: " + text + '\n').c_str(), stderr);
    if (const int sig = unlha::library::commandInterruptedBy()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return kFailed;
}
