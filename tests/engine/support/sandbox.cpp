#include "sandbox.h"

#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace sandbox {

namespace {

fs::path makeRoot() {
    std::string pattern = (fs::temp_directory_path() / "velmora-engine-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    const fs::path root = pattern;
    for (const char* d : {"config/velmora", "d", "e", "f", "g"})
        fs::create_directories(root / d);
    std::ofstream(root / "config/velmora/DRIVES.INI")
        << "[Drives]\r\nD=" << (root / "d").string() << "\r\nE=" << (root / "e").string()
        << "\r\nF=" << (root / "f").string() << "\r\nG=" << (root / "g").string()
        << "\r\nN=" << (root / "missing").string() << "\r\n";
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(sandbox::root(), ec);
    });
    dos::reloadDrives();
    return root;
}

QStringList sortedFiles(QStringList names) {
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString& n) { return n.isEmpty() || n.endsWith(u'/'); }),
                names.end());
    names.sort();
    return names;
}

QStringList lines(const std::string& text) {
    return QString::fromUtf8(text).split(u'\n');
}

}  // namespace

fs::path root() {
    static const fs::path* const r = new fs::path(makeRoot());  // outlives the exit cleanup
    return *r;
}

fs::path host(const QString& dosPath) {
    root();
    const auto h = dos::toHost(dosPath.toStdString());
    EXPECT_TRUE(h.has_value()) << dosPath.toStdString();
    return h.value_or(fs::path());
}

QString testDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    const fs::path dir = root() / "d" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return QStringLiteral("D:\\") + QString::fromStdString(name);
}

void makeTree(const fs::path& dir, const QStringList& paths) {
    for (const QString& p : paths) {
        const fs::path target = dir / p.toStdString();
        if (p.endsWith(u'/')) {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        std::ofstream(target) << p.toStdString();
    }
}

void resetSettings(const QString& tmp) {
    TMP_DIR = tmp;
    UCase = true;
    Lzh_Option = QStringLiteral("u -+");
    SubDir = 1;
    Hiddn = 0;
    Jibun = 0;
}

bool loadRealLibrary() {
    root();
    dos::setSystemDirectory(VELMORA_SYSTEM_DIR);
    Unlha_Check();
    return Unlha_Found;
}

bool loadFakeLibrary(const char* kind) {
    root();
    dos::setSystemDirectory(fs::path(VELMORA_FAKES_DIR) / kind);
    Unlha_Check();
    return Unlha_Found;
}

std::string quoted(const fs::path& p) {
    std::string s = "'";
    for (char c : p.string())
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

QStringList namesByLhasa(const fs::path& archive) {
    const Run run = shell("lhasa -l " + quoted(archive));
    if (run.status != 0)
        return {QStringLiteral("lhasa failed: ") + QString::fromStdString(run.out)};
    // Each entry line ends with the time stamp ("Dec 20 03:39" or "Dec 20  2025") and the name.
    static const QRegularExpression entry(
        QStringLiteral("^.*? [A-Z][a-z]{2} [ 0-9][0-9] ( [0-9]{4}|[0-9]{2}:[0-9]{2}) (.*)$"));
    QStringList names;
    int rules = 0;
    for (const QString& line : lines(run.out)) {
        if (line.startsWith(QStringLiteral("----")))
            ++rules;
        else if (rules == 1)
            names << entry.match(line).captured(2);
    }
    return sortedFiles(names);
}

QStringList namesByBsdtar(const fs::path& archive) {
    const Run run = shell("bsdtar -tf " + quoted(archive));
    if (run.status != 0)
        return {QStringLiteral("bsdtar failed: ") + QString::fromStdString(run.out)};
    return sortedFiles(lines(run.out));
}

QStringList namesBy7zz(const fs::path& archive) {
    const Run run = shell("7zz l -slt -sccUTF-8 " + quoted(archive));
    if (run.status != 0)
        return {QStringLiteral("7zz failed: ") + QString::fromStdString(run.out)};
    QStringList names;
    QString path;
    bool pastHeader = false;
    for (const QString& line : lines(run.out)) {
        if (line.startsWith(QStringLiteral("----------")))
            pastHeader = true;
        else if (pastHeader && line.startsWith(QStringLiteral("Path = ")))
            path = line.mid(7);
        else if (pastHeader && line.startsWith(QStringLiteral("Folder = ")))
            names << (line.endsWith(u'+') ? QString() : path);
    }
    return sortedFiles(names);
}

}  // namespace sandbox
