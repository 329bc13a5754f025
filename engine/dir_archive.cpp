#include "engine/dir_archive.h"

#include "engine/archive_command.h"
#include "engine/archiver_call.h"
#include "engine/dir_validate.h"
#include "engine/path_helpers.h"
#include "engine/result_check.h"
#include "engine/unlha_binding.h"
#include "platform/dos_platform.h"
#include "settings/settings.h"

qint16 Dir_Archive(BatchWindow& window, const QString& source, const QString& output,
                   int dirIndex, int dirCount)
{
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
        const QString recorded = QString::fromStdString(dos::currentDir());
        Dir_MakeCurrent(source);
        Log_Add(log, QStringLiteral("[ ") + display + QStringLiteral(" ]"));
        Log_Add(log, QStringLiteral("　圧縮中です"));
        const QString command = Archive_Command(source, archivePath);

        if (unlha_library::getRunning() == 0) {
            code = static_cast<qint16>(
                Archiver_Call(window, command.toStdString(), dirIndex, dirCount));
        } else {
            window.inform(QStringLiteral("現在UNLHA.DLLは使用中です"));
            code = kCodeBusy;
        }
        Dir_MakeCurrent(recorded);
    }

    const qint16 result = Result_Check(log, code);
    Log_Add(log, result == kJobArchived ? QStringLiteral("　圧縮正常終了しました")
                                        : QStringLiteral("　圧縮できませんでした"));
    return result;
}
