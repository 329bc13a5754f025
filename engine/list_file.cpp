#include "engine/list_file.h"
#include "engine/dos_text.h"

#include "engine/path_helpers.h"
#include "engine/text_file.h"
#include "platform/dos_platform.h"

namespace {

std::optional<ListFile> refused(ListFileProblem reason, ListFileProblem* problem) {
    if (problem)
        *problem = reason;
    return std::nullopt;
}

}  // namespace

std::optional<ListFile> ListFile_Read(const QString& dosPath, ListFileProblem* problem) {
    const std::string path = Dos_FromText(dosPath);
    switch (dos::fileKind(path)) {
    case dos::FileKind::Regular:
        break;
    case dos::FileKind::Missing:
        return refused(ListFileProblem::Unreadable, problem);
    case dos::FileKind::Directory:
    case dos::FileKind::Other:
        return refused(ListFileProblem::NotRegular, problem);
    }
    auto lines = TextFile_ReadLines(dosPath, kListFileMaxBytes);
    // A regular file that opens but does not read within the cap is too large.
    if (!lines)
        return refused(dos::isReadableFile(path) ? ListFileProblem::TooLarge : ListFileProblem::Unreadable, problem);
    if (lines->isEmpty())
        return refused(ListFileProblem::Empty, problem);
    ListFile list;
    list.outputDir = lines->takeFirst();
    list.entries.reserve(lines->size());
    for (const QString& entry : *lines)
        list.entries.append(Path_Normalise(entry));
    if (problem)
        *problem = ListFileProblem::None;
    return list;
}

bool ListFile_Write(const QString& dosPath, const ListFile& list) {
    // Saving over a FIFO or device would replace it with a file: refused.
    if (dos::fileKind(Dos_FromText(dosPath)) == dos::FileKind::Other)
        return false;
    QStringList lines;
    lines.reserve(list.entries.size() + 1);
    lines.append(list.outputDir);
    lines.append(list.entries);
    return TextFile_Write(dosPath, lines);
}
