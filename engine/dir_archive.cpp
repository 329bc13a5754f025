#include "engine/dir_archive.h"
#include "engine/dos_text.h"

#include "engine/archive_command.h"
#include "engine/archiver_call.h"
#include "engine/dir_validate.h"
#include "engine/path_helpers.h"
#include "engine/result_check.h"
#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"

#include <filesystem>
#include <system_error>

namespace {

// A path that names its drive and starts at its root does not depend on the current
// directory, so making it current once more right after Dir_Validate did changes nothing.
bool namesDriveAndRoot(const QString& path) {
    return path.size() >= 3 && path[1] == u':' && path[2] == u'\\';
}

bool isFileOrMissing(const QString& path) {
    const dos::FileKind kind = dos::fileKind(Dos_FromText(path));
    return kind == dos::FileKind::Regular || kind == dos::FileKind::Missing;
}

// The process working directory as the host names it; empty when it cannot be told.
std::filesystem::path workingDirectory() {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

}  // namespace

qint16 Dir_Archive(BatchWindow& window, const QString& entry, const QString& output,
                   int dirIndex, int dirCount) {
    // "." and ".." are applied first: "D:\SRC\SUB\..\.." is checked and archived as D:\SRC,
    // never as a directory named "..".
    const QString source = Path_Normalise(entry);
    LogList& log = window.log();
    qint16 code = kCodeNotCalled;
    const QString display = Path_Shorten(source);

    if (!Dir_Validate(window, source, output, TMP_DIR)) {
        Log_Add(log, QStringLiteral("　圧縮しません"));
        return kJobNext;
    }

    const QString name = Path_LastName(source);
    if (!name.isEmpty() && Unlha_Found && unlha_library::loaded()) {
        const QString archivePath = Archive_Path(output, name);
        const QString recorded = Dos_ToText(dos::currentDir());
        const std::filesystem::path recordedHost = workingDirectory();
        if (!namesDriveAndRoot(source))
            Dir_MakeCurrent(source);
        Log_Add(log, QStringLiteral("[ ") + display + QStringLiteral(" ]"));
        Log_Add(log, QStringLiteral("　圧縮中です"));
        const QString command = Archive_Command(source, archivePath);

        if (unlha_library::getRunning() == 0) {
            code = static_cast<qint16>(
                Archiver_Call(window, Dos_FromText(command), dirIndex, dirCount));
        } else {
            window.inform(QStringLiteral("現在UNLHA.DLLは使用中です"));
            code = kCodeBusy;
        }
        // The archiver refuses a FIFO, device or directory where the archive goes, at
        // once; the user is told why. Looked at only after a failure, because finding an
        // archive that does not exist yet means reading the whole output directory.
        if (code != 0 && code != kCodeBusy && !isFileOrMissing(archivePath))
            window.inform(QStringLiteral("圧縮ﾌｧｲﾙが通常のﾌｧｲﾙではありません。"));
        // Going back is only needed when something (the library works in this process)
        // left another drive or directory current; the check costs two getcwd calls
        // where going back cost a lookup of every component of the path.
        if (Dos_ToText(dos::currentDir()) != recorded || recordedHost.empty() ||
            workingDirectory() != recordedHost)
            Dir_MakeCurrent(recorded);
    }

    const qint16 result = Result_Check(log, code);
    Log_Add(log, result == kJobArchived ? QStringLiteral("　圧縮正常終了しました")
                                        : QStringLiteral("　圧縮できませんでした"));
    return result;
}
