#include "engine/batch/batch_arguments.h"

#include "platform/dos_platform.h"
#include "settings/settings.h"

namespace {

// DOS form of one command-line piece; nullopt when a host path has no DOS form.
std::optional<QString> dosPiece(const QString& piece)
{
    if (!piece.contains(u'/'))
        return piece;
    const auto dos = dos::toDos(piece.toStdString());
    if (!dos)
        return std::nullopt;
    return QString::fromStdString(*dos);
}

std::optional<QString> absoluteDir(const QString& piece)
{
    const auto dos = dosPiece(piece);
    if (!dos)
        return std::nullopt;
    const auto full = dos::fullPath(dos->toStdString());
    if (!full)
        return std::nullopt;
    return QString::fromStdString(*full);
}

// As on the main window's command line, an existing directory is a directory to archive
// even when its name ends in ".VLM".
bool isListFile(const QString& piece)
{
    if (piece.right(4).toUpper() != QStringLiteral(".VLM"))
        return false;
    const auto dos = dosPiece(piece);
    return !dos || !dos::isDirectory(dos->toStdString());
}

// Lines of a list file; a line end after the last line does not start another line.
QStringList listLines(const std::string& bytes)
{
    QString text = QString::fromStdString(dos::decodeText(bytes));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString defaultOutput()
{
    const QString preferred = Dir_Out_Yuko ? OUT_DIR : OldDir_Out;
    const auto full = dos::fullPath(preferred.toStdString());
    if (!preferred.isEmpty() && full && dos::isDirectory(*full))
        return QString::fromStdString(*full);
    return QString::fromStdString(dos::currentDir());
}

}  // namespace

std::optional<BatchArguments> BatchArguments_Parse(const QStringList& args, QString& error)
{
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
            error = QStringLiteral("unknown option ") + a;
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
        const auto file = dosPiece(pieces[0]);
        const auto bytes = file ? dos::readFile(file->toStdString()) : std::nullopt;
        if (!bytes) {
            error = QStringLiteral("cannot read the list file ") + pieces[0];
            return std::nullopt;
        }
        QStringList lines = listLines(*bytes);
        if (lines.size() < 2) {
            error = QStringLiteral("the list file names no directory: ") + pieces[0];
            return std::nullopt;
        }
        out = lines.takeFirst();
        result.entries = lines;
    } else {
        for (const QString& p : pieces) {
            const auto dir = absoluteDir(p);
            if (!dir) {
                error = QStringLiteral("not a usable path: ") + p;
                return std::nullopt;
            }
            result.entries << *dir;
        }
    }

    if (out) {
        const auto dir = absoluteDir(*out);
        if (!dir || !dos::isDirectory(dir->toStdString())) {
            error = QStringLiteral("output directory not found: ") + *out;
            return std::nullopt;
        }
        result.output = *dir;
    } else {
        result.output = defaultOutput();
    }
    return result;
}
