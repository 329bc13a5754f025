#include "ui/main/command_line.h"

#include "engine/dos_text.h"
#include "engine/path_helpers.h"
#include "engine/start_paths.h"
#include "platform/dos_platform.h"

bool CommandLine_IsRemoval(const QStringList& arguments) {
    return arguments.join(u' ').toUpper() == QStringLiteral("/U");
}

QString CommandLine_UnknownOption(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.size() < 2 || !argument.startsWith(u'-'))
            continue;
        // Looked up without making anything current: the parse that follows resolves
        // each piece against the directory the piece before it made current.
        const std::string piece = Dos_FromText(CommandLine_Pieces({argument})[0]);
        if (piece.empty() || (!dos::isDirectory(piece) && !dos::isReadableFile(piece)))
            return argument;
    }
    return QString();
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
