#include "engine/archive_command.h"

#include "engine/path_helpers.h"
#include "settings/settings.h"

namespace {

const QString kExclusions = QStringLiteral("-jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS");

QString switchGroup() {
    if (SubDir == 0)
        return Lzh_Option + (Hiddn == 0 ? QStringLiteral(" -x") : QStringLiteral(" -xa"));
    return Lzh_Option + (Hiddn == 0 ? QStringLiteral(" -xr ") : QStringLiteral(" -xra "));
}

}  // namespace

QString Command_Quote(const QString& piece) {
    if (!piece.contains(u' ') && !piece.contains(u'\t') && !piece.contains(u'"'))
        return piece;
    QString quoted = piece;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString Archive_Path(const QString& output, const QString& name) {
    QString path = output;
    if (!path.endsWith(u'\\'))
        path += u'\\';
    return path + (UCase ? Name_Upper(name) : name) + QStringLiteral(".LZH");
}

QString Archive_Command(const QString& source, const QString& archivePath) {
    const QString workDir = QStringLiteral("-w") + Command_Quote(TMP_DIR);
    const QString pattern =
        Jibun == 0 ? QStringLiteral("*.*") : source + QStringLiteral("\\*.*");
    return switchGroup() + u' ' + workDir + u' ' + kExclusions + u' ' +
           Command_Quote(archivePath) + u' ' + Command_Quote(pattern);
}
