// One sandbox per test process: a temporary root with the platform directory
// (XDG_CONFIG_HOME) and a drive table mapping D: to root/d, E: to root/e (an output
// drive whose root is a plain directory), F: and G: to mount points for the fault tests,
// and N: to a directory that does not exist (a drive that is not ready). Each test works
// in a directory of its own under D:, so tests of one process never see each other.
#pragma once

#include <QString>
#include <QStringList>

#include "qt_print.h"
#include "tests/support/shell.h"

#include <filesystem>
#include <string>

namespace sandbox {

std::filesystem::path root();                        // the process's temporary root
std::filesystem::path host(const QString& dosPath);  // host form of a DOS path (must resolve)

// A fresh empty directory D:\<name> for the current test (removed first if it exists);
// returns its DOS path.
QString testDir();

// Creates files (and their directories) below a host directory; a path ending in "/"
// is an empty directory. Each file holds its own relative path as text.
void makeTree(const std::filesystem::path& dir, const QStringList& paths);

// The default settings the engine reads, with TMP_DIR set to tmp.
void resetSettings(const QString& tmp);

// Loads build/system/UNLHA.DLL (the real library) / tests/fakes/<kind>/UNLHA.DLL.
bool loadRealLibrary();
bool loadFakeLibrary(const char* kind);

// Entry names of an archive as each independent reader lists them, sorted; directory
// entries are left out. Empty with a failure text when the reader fails.
QStringList namesByLhasa(const std::filesystem::path& archive);
QStringList namesByBsdtar(const std::filesystem::path& archive);
QStringList namesBy7zz(const std::filesystem::path& archive);

using Run = support::ShellRun;
using support::shell;
std::string quoted(const std::filesystem::path& p);  // for the shell

}  // namespace sandbox
