// Paths as both programs take them at start: the pieces of their command lines, and
// the output directory they start with.
#pragma once

#include <QString>

#include <optional>

// The DOS form of one command-line piece: a piece holding "/" is a host path and is
// turned into its DOS form (nullopt when it has none); any other piece is a DOS path and
// is taken as written.
std::optional<QString> Piece_Dos(const QString& piece);

// The output directory to start with: OUT_DIR when Dir_Out_Yuko is set, else OldDir_Out,
// as a full path; the current directory when that one is not an existing directory.
QString OutDir_Start();
