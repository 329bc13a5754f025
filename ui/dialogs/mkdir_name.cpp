#include "ui/dialogs/mkdir_name.h"

#include "engine/dos_text.h"
#include "engine/path_helpers.h"

MkdirNameProblem Mkdir_NameProblem(const QString& name) {
    const qsizetype backslash = name.indexOf(QLatin1Char('\\'));
    if (backslash >= 0 && backslash != name.size() - 1) return MkdirNameProblem::Backslash;
    if (name.contains(QLatin1Char(' '))) return MkdirNameProblem::Space;
    return MkdirNameProblem::None;
}

QString Mkdir_ProblemText(MkdirNameProblem problem) {
    switch (problem) {
    case MkdirNameProblem::Backslash: return QStringLiteral("ディレクトリ名には￥は使用できません");
    case MkdirNameProblem::Space: return QStringLiteral("ディレクトリ名にはスペースは使用できません");
    case MkdirNameProblem::None: break;
    }
    return {};
}

QString Mkdir_FullPath(const QString& parent, const QString& name) {
    QString full = Path_WithSeparator(parent) + name;
    if (Dos_LastSeparator(full) == full.size() - 1) full.chop(1);
    return full;
}
