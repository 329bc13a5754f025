#include "engine/start_paths.h"

#include "platform/dos_platform.h"
#include "settings/settings.h"

std::optional<QString> Piece_Dos(const QString& piece)
{
    if (!piece.contains(u'/'))
        return piece;
    const auto dos = dos::toDos(piece.toStdString());
    if (!dos)
        return std::nullopt;
    return QString::fromStdString(*dos);
}

QString OutDir_Start()
{
    const QString preferred = Dir_Out_Yuko ? OUT_DIR : OldDir_Out;
    const auto full = dos::fullPath(preferred.toStdString());
    if (!preferred.isEmpty() && full && dos::isDirectory(*full))
        return QString::fromStdString(*full);
    return QString::fromStdString(dos::currentDir());
}
