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
#include <vector>

#include "platform/dos_platform.h"
#include "unlha/archive/extract.h"
#include "unlha/library/command_runner.h"

namespace {

std::string dosPath(const std::string& arg)
{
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
    return *converted + (arg.ends_with('/') && !converted->ends_with('\\') ? "\\" : "");
}

std::string convertArgument(const std::string& arg)
{
    if ((arg.starts_with("-w") || arg.starts_with("-W")) && arg.find('/') != std::string::npos)
        return arg.substr(0, 2) + dosPath(arg.substr(2));
    if (arg.starts_with('-'))
        return arg;
    return dosPath(arg);
}

void stopExtractionOnSignals()
{
    struct sigaction sa {};
    sa.sa_handler = [](int sig) { unlha::interruptExtraction(sig); };
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: unlha COMMAND [switches] ARCHIVE [patterns]\n"
                   "commands: a add, u update, l list, t test, x extract, e extract without paths, d delete\n",
                   stderr);
        return 1;
    }
    const std::string letter = argv[1];
    if (letter == "x" || letter == "X" || letter == "e" || letter == "E")
        stopExtractionOnSignals();
    std::vector<unlha::library::Piece> pieces;
    for (int i = 1; i < argc; ++i)
        pieces.push_back({convertArgument(argv[i]), false});
    const auto result = unlha::library::runCommandPieces(pieces);
    std::string text = result.text;
    if (!text.empty() && !text.ends_with('\n'))
        text += '\n';
    if (result.code == unlha::library::ResultCode::Ok) {
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    std::fputs(("unlha: " + text).c_str(), stderr);
    if (const int sig = unlha::extractionInterruptedBy()) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
    }
    return 1;
}
