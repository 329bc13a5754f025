#include "ui/main/command_line.h"

#include "engine/path_helpers.h"
#include "engine/start_paths.h"

bool CommandLine_IsRemoval(const QStringList& arguments) {
    return arguments.join(u' ').toUpper() == QStringLiteral("/U");
}

QStringList CommandLine_Pieces(const QStringList& arguments) {
    QStringList pieces;
    pieces.reserve(arguments.size());
    for (const QString& argument : arguments)
        pieces.append(Piece_Dos(argument).value_or(QString()));
    return pieces;
}

bool CommandLine_Parse(const QStringList& pieces, QStringList& jobList, QString& listFile) {
    listFile.clear();
    for (const QString& piece : pieces) {
        if (piece.contains(u'"')) {
            jobList.clear();
            return false;
        }
    }
    bool result = true;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        if (Dir_Exists(piece)) {
            jobList.append(piece);
        } else if (File_Exists(piece) && piece.right(4).toUpper() == QStringLiteral(".VLM")) {
            listFile = piece;
            result = false;
            break;
        }
    }
    if (!result)
        jobList.clear();
    return result;
}
