// Small operations on DOS paths ("C:\DATA\SUB") shared by the engine and the windows.
// Positions and lengths count characters (code points): a double-byte character is one.
//
// Name_Upper: full-width Latin, Greek and Cyrillic small letters (by code point,
// U+FF41..U+FF5A, U+03B1..U+03C9, U+0430..U+044F) are kept; every other character goes
// through the upper-case conversion of the original platform, which changes only the
// ASCII letters a to z. So only a to z ever change; kana, kanji and signs never do.
#pragma once

#include <QString>
#include <QStringList>

QString Path_LastName(const QString& path);       // text after the last "\"; "" for C:\ or no "\"
QString Path_Parent(const QString& path);         // C:\DATA\SUB -> C:\DATA; C:\DATA -> C:\ (the root)
QString Path_Shorten(const QString& path);        // C:\A\B\C\D -> C:\A\...\C\D
QString Path_WithSeparator(const QString& path);  // C:\DATA -> C:\DATA\; C:\ as is
QString Name_Upper(const QString& text);          // a-z upper-cased; full-width, Greek, Cyrillic kept
QString SysDir_Get();                             // the system directory (holds UNLHA.DLL)
bool File_Exists(const QString& path);            // opens for reading; false for a directory
bool Dir_Exists(const QString& path);             // makes it the current dir of its drive

// The path with its "." and ".." components applied (".." never above the drive's
// root) and made full against its drive's current directory, so that it names the
// directory it leads to: C:\DATA\SUB\..\.. -> C:\, C:\..\..\X -> C:\X. A path without
// such components, or one on an unmapped drive, comes back as written.
QString Path_Normalise(const QString& path);

// Name_Upper for paths that must go on naming what they name. Name_Upper of a name
// where its upper-case form still names the same entry of the directory on disk (no
// other entry is spelt exactly so, and no other entry matches it ignoring case);
// otherwise the name as given, so "Data" beside "DATA" or "data" stays "Data".
// Names_Upper takes the names of one directory (one listing of it); Path_Upper a full
// path ("C:\..."), component by component. A path that is not full comes back as given.
QStringList Names_Upper(const QString& dir, const QStringList& names);
QString Path_Upper(const QString& path);
