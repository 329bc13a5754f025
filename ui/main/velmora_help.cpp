#include "ui/main/velmora_help.h"

#include <cstring>

#include "velmora_version.h"

namespace {

const char kHelp[] =
    "velmora: archive many directories in one go, one LZH archive per directory\n"
    "(DIR becomes DIR.LZH in the output directory), from a window.\n"
    "\n"
    "Usage: velmora [DIR...]\n"
    "       velmora LIST.VLM\n"
    "       velmora /U\n"
    "       velmora --help | -h\n"
    "       velmora --version\n"
    "\n"
    "Arguments:\n"
    "  DIR        a directory to put in the job list, as a host path (anything\n"
    "             holding \"/\") or a DOS path such as D:\\DATA; arguments that name\n"
    "             no directory are left out (default: an empty job list)\n"
    "  LIST.VLM   a list file saved by the File menu: opens its output directory\n"
    "             and its directories\n"
    "  /U         asks whether to delete the stored settings (KORBEL.INI), then\n"
    "             ends without opening the window\n"
    "  --help, -h print this help and exit\n"
    "  --version  print the version and exit\n"
    "Qt's own options (-platform, -style, ...) are accepted as by every Qt program.\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/velmora (~/.config/velmora)   the platform directory\n"
    "  KORBEL.INI in it   the settings: options, default directories, font, last\n"
    "                     directories, window places; read at start, written on\n"
    "                     close\n"
    "  DRIVES.INI in it   the drive letters (without it C: is /)\n"
    "  KORBEL.HLP         the help file: the platform directory, the program's\n"
    "                     directory, then ../lib/velmora\n"
    "  UNLHA.DLL          the archiver library, in ../lib/velmora beside the\n"
    "                     program (../system in the build tree)\n"
    "\n"
    "Exit status: 0 when the window is closed or after /U, 2 bad usage (an unknown\n"
    "option).\n"
    "\n"
    "See velmora(1); for archiving without a window, velmora-batch(1).\n";

const char kVersion[] = "velmora (Velmora) " VELMORA_VERSION "\n";

}  // namespace

const char* VelmoraHelp_Requested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return kHelp;
        if (std::strcmp(argv[i], "--version") == 0)
            return kVersion;
    }
    return nullptr;
}
