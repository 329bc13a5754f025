// The command line of velmora-batch:
//
//   velmora-batch [--out DIR] DIR...      archive each DIR into DIR of --out
//   velmora-batch LIST.VLM                a directory-list file: line 1 the output
//                                         directory, then one directory per line
//
// A piece holding "/" is a host path and is turned into its DOS form; any other is a DOS
// path. Directories named on the command line are made absolute against the current
// directory (so "velmora-batch DATA" works); list-file entries are read as the main
// window reads them (list_file.h). Without --out the output directory is the one the main
// window starts with: OUT_DIR when Dir_Out_Yuko is set, else OldDir_Out, and the current
// directory when that one does not exist.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct BatchArguments {
    bool help = false;     // --help: print the help and succeed
    bool version = false;  // --version: print the versions and succeed
    QString output;        // DOS path of the output directory
    QStringList entries;   // the job list
};

// nullopt with error set when the command line cannot be used.
std::optional<BatchArguments> BatchArguments_Parse(const QStringList& args, QString& error);
