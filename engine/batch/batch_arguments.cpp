#include "engine/batch/batch_arguments.h"
#include "engine/dos_text.h"

#include "engine/list_file.h"
#include "engine/start_paths.h"
#include "engine/visible_text.h"
#include "platform/dos_platform.h"

namespace {

std::optional<QString> absoluteDir(const QString& piece) {
    const auto dos = Piece_Dos(piece);
    if (!dos)
        return std::nullopt;
    const auto full = dos::fullPath(Dos_FromText(*dos));
    if (!full)
        return std::nullopt;
    return Dos_ToText(*full);
}

// As on the main window's command line, an existing directory is a directory to archive
// even when its name ends in ".VLM".
bool isListFile(const QString& piece) {
    if (piece.right(4).toUpper() != QStringLiteral(".VLM"))
        return false;
    const auto dos = Piece_Dos(piece);
    return !dos || !dos::isDirectory(Dos_FromText(*dos));
}

QString listFileError(ListFileProblem problem, const QString& piece) {
    switch (problem) {
    case ListFileProblem::NotRegular:
        return QStringLiteral("the list file is not a regular file: ") + piece;
    case ListFileProblem::TooLarge:
        return QStringLiteral("the list file is larger than 4 MiB: ") + piece;
    case ListFileProblem::Empty:
        return QStringLiteral("the list file names no directory: ") + piece;
    case ListFileProblem::None:
    case ListFileProblem::Unreadable:
        break;
    }
    return QStringLiteral("cannot read the list file ") + piece;
}

}  // namespace

std::optional<BatchArguments> BatchArguments_Parse(const QStringList& args, QString& error) {
    BatchArguments result;
    std::optional<QString> out;
    QStringList pieces;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options && a == QStringLiteral("--")) {
            options = false;
        } else if (options && (a == QStringLiteral("--help") || a == QStringLiteral("-h"))) {
            result.help = true;
            return result;
        } else if (options && a == QStringLiteral("--version")) {
            result.version = true;
            return result;
        } else if (options && (a == QStringLiteral("--out") || a.startsWith(QStringLiteral("--out=")))) {
            if (out) {
                error = QStringLiteral("--out given twice");
                return std::nullopt;
            }
            if (a == QStringLiteral("--out")) {
                if (++i == args.size()) {
                    error = QStringLiteral("--out needs a directory");
                    return std::nullopt;
                }
                out = args[i];
            } else {
                out = a.mid(6);
            }
        } else if (options && a.startsWith(u'-') && a.size() > 1) {
            error = QStringLiteral("unknown option ") + Text_Visible(a);
            return std::nullopt;
        } else {
            pieces << a;
        }
    }
    if (pieces.isEmpty()) {
        error = QStringLiteral("no directory given");
        return std::nullopt;
    }

    if (pieces.size() == 1 && isListFile(pieces[0])) {
        if (out) {
            error = QStringLiteral("--out cannot be used with a list file");
            return std::nullopt;
        }
        const auto file = Piece_Dos(pieces[0]);
        ListFileProblem problem = ListFileProblem::Unreadable;
        const auto list = file ? ListFile_Read(*file, &problem) : std::nullopt;
        if (list && list->entries.isEmpty())
            problem = ListFileProblem::Empty;
        if (!list || list->entries.isEmpty()) {
            error = listFileError(problem, Text_Visible(pieces[0]));
            return std::nullopt;
        }
        out = list->outputDir;
        result.entries = list->entries;
    } else {
        for (const QString& p : pieces) {
            const auto dir = absoluteDir(p);
            if (!dir) {
                error = QStringLiteral("not a usable path: ") + Text_Visible(p);
                return std::nullopt;
            }
            result.entries << *dir;
        }
    }

    if (out) {
        const auto dir = absoluteDir(*out);
        if (!dir || !dos::isDirectory(Dos_FromText(*dir))) {
            error = QStringLiteral("output directory not found: ") + Text_Visible(*out);
            return std::nullopt;
        }
        result.output = *dir;
    } else {
        result.output = OutDir_Start();
    }
    return result;
}
