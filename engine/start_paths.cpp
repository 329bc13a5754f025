#include "engine/start_paths.h"
#include "engine/dos_text.h"

#include "platform/dos_platform.h"
#include "settings/settings.h"

std::optional<QString> Piece_Dos(const QString& piece) {
    if (!piece.contains(u'/'))
        return piece;
    const auto dos = dos::toDos(Dos_FromText(piece));
    if (!dos)
        return std::nullopt;
    return Dos_ToText(*dos);
}

QString OutDir_Start() {
    const QString preferred = Dir_Out_Yuko ? OUT_DIR : OldDir_Out;
    const auto full = dos::fullPath(Dos_FromText(preferred));
    if (!preferred.isEmpty() && full && dos::isDirectory(*full))
        return Dos_ToText(*full);
    return Dos_ToText(dos::currentDir());
}
