#include "engine/batch/batch_help.h"

#include "engine/batch/library_place.h"
#include "engine/unlha_binding.h"
#include "settings/settings.h"
#include "velmora_version.h"

#include <QString>

const char kBatchHelp[] =
    "velmora-batch: archive directories without a window, one LZH archive per\n"
    "directory (DIR becomes DIR.LZH in the output directory), with the settings\n"
    "Velmora keeps. For scripts and cron.\n"
    "\n"
    "Usage: velmora-batch [--out DIR] DIR...\n"
    "       velmora-batch LIST.VLM\n"
    "       velmora-batch --help | -h\n"
    "       velmora-batch --version\n"
    "\n"
    "Options:\n"
    "  --out DIR, --out=DIR  the output directory (default: the one the main window\n"
    "                        starts with: its stored default when that is ticked,\n"
    "                        else the last one shown, else the current directory)\n"
    "  --help, -h            print this help and exit\n"
    "  --version             print the version and the archiver library's and exit\n"
    "  --                    every argument after it is a directory\n"
    "\n"
    "DIR is a host path (anything holding \"/\", or relative to the current\n"
    "directory) or a DOS path such as C:\\HOME\\ME\\DATA. LIST.VLM is a list file\n"
    "saved by Velmora: the output directory on its first line, then one directory\n"
    "per line. The archive options are those of Velmora's option dialog\n"
    "(subdirectories, hidden files, directory name in the archive, upper-case\n"
    "names) and the work directory of its default-directories dialog.\n"
    "\n"
    "The log goes to standard output, messages to standard error. On a terminal,\n"
    "standard error shows one progress line: directories done of all and the\n"
    "current archive's percentage. Ctrl+C or SIGTERM stops after the directory in\n"
    "progress; a second one ends the program at once.\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/velmora (~/.config/velmora)   the platform directory\n"
    "  KORBEL.INI in it   Velmora's settings, read and never written\n"
    "  DRIVES.INI in it   the drive letters (without it C: is /)\n"
    "  UNLHA.DLL          the archiver library, in ../lib/velmora beside the\n"
    "                     program (../system in the build tree)\n"
    "\n"
    "Exit status:\n"
    "  0  every directory was archived\n"
    "  1  some directory was refused or could not be archived\n"
    "  2  the run stopped: output disk full, read-only destination, interrupted\n"
    "  3  bad usage: unknown option, no directory, missing output directory or\n"
    "     unreadable list file\n"
    "\n"
    "See velmora-batch(1).\n";

std::string Batch_VersionText() {
    std::string text = std::string("velmora-batch (Velmora) ") + VELMORA_VERSION + '\n';
    if (Unlha_Found)
        return text + "UNLHA.DLL " + QString::number(Unlha_Version / 100.0, 'f', 2).toStdString() + " (" +
               Library_Place().string() + ")\n";
    return text + "UNLHA.DLL not found in " + Library_Place().parent_path().string() + '\n';
}
