// The program's command line. Linux hands over the arguments already split and unquoted
// by the shell, so each argument is one piece (a path with spaces stays whole). A piece
// that contains "/" is a host path and is taken in its DOS form; any other piece is
// taken as written.
#pragma once

#include <QString>
#include <QStringList>

// True when the arguments, joined by single spaces and upper-cased, are exactly "/U".
bool CommandLine_IsRemoval(const QStringList& arguments);

// The first argument that looks like an option ("-" and more) and names no existing
// directory or file, as it was given; "" when there is none. Qt has taken its own
// options out already.
QString CommandLine_UnknownOption(const QStringList& arguments);

// The arguments as pieces for CommandLine_Parse: host paths converted to DOS paths
// (a host path without a DOS form becomes "", which the parser skips).
QStringList CommandLine_Pieces(const QStringList& arguments);

// Appends every piece that names an existing directory to jobList. A piece naming an
// existing file ending in ".VLM" (any case) stops the parse: listFile becomes it, the
// job list is emptied and the result is false. A double quote in any piece makes the
// result false without parsing. listFile is "" unless a list file was found.
bool CommandLine_Parse(const QStringList& pieces, QStringList& jobList, QString& listFile);
