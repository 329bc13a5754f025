// The archiver command for one directory, built from the settings Lzh_Option, SubDir,
// Hiddn, Jibun, UCase and TMP_DIR:
//
//   <Lzh_Option><-x|-xa|-xr |-xra > -w<TMP_DIR> <exclusions> <OUT>\<NAME>.LZH <pattern>
//
// e.g. "u -+ -xr  -wC:\TEMP -jx386SPART.PAR -jxWIN386.SWP -jxPAGEFILE.SYS D:\OUT\DATA.LZH *.*".
//
// Quoting: the archive path, the pattern and the value of the work-directory switch are
// put in double quotes when they contain a space, a tab (the archiver's two separators)
// or a double quote, each double quote inside doubled: "D:\OUT\MY ""X"".LZH". The switch
// keeps its "-w" outside the quotes (-w"C:\MY TEMP"), because the archiver takes a piece
// that begins with a quote as a name, never as a switch. So no directory name can split
// a piece or add a switch, and a command without those characters is unchanged.
// Lzh_Option is the user's own switch text and is passed as written.
#pragma once

#include <QString>

// A piece quoted as described above, or unchanged when it needs no quotes.
QString Command_Quote(const QString& piece);

// <output>\<name>.LZH (one "\" when output is a drive root); name is upper-cased by
// Name_Upper when UCase is set. The output part is used unchanged.
QString Archive_Path(const QString& output, const QString& name);

// The whole command for source (the directory being archived) and its archive path.
QString Archive_Command(const QString& source, const QString& archivePath);
