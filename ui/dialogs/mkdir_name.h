// The name rules of the make-directory dialog and the path it makes, without a window.
#pragma once

#include <QString>

enum class MkdirNameProblem {
    None,
    Backslash,  // a "\" anywhere but as the last character
    Space,      // an ordinary space (a full-width one is allowed)
};

// The backslash rule is tested first, so a name breaking both reports Backslash.
MkdirNameProblem Mkdir_NameProblem(const QString& name);
QString Mkdir_ProblemText(MkdirNameProblem problem);

// parent and name joined by one "\", then one trailing "\" removed: NEW\ makes NEW.
QString Mkdir_FullPath(const QString& parent, const QString& name);
