// Small operations on DOS paths ("C:\DATA\SUB") shared by the engine and the windows.
// Positions and lengths count characters (code points): a double-byte character is one.
//
// Name_Upper: full-width Latin, Greek and Cyrillic small letters (by code point,
// U+FF41..U+FF5A, U+03B1..U+03C9, U+0430..U+044F) are kept; every other character goes
// through the upper-case conversion of the original platform, which changes only the
// ASCII letters a to z. So only a to z ever change; kana, kanji and signs never do.
#pragma once

#include <QString>

QString Path_LastName(const QString& path);  // text after the last "\"; "" for C:\ or no "\"
QString Path_Parent(const QString& path);    // C:\DATA\SUB -> C:\DATA; C:\DATA -> C:\ (the root)
QString Path_Shorten(const QString& path);   // C:\A\B\C\D -> C:\A\...\C\D
QString Name_Upper(const QString& text);     // a-z upper-cased; full-width, Greek, Cyrillic kept
QString SysDir_Get();                        // the system directory (holds UNLHA.DLL)
bool File_Exists(const QString& path);       // opens for reading; false for a directory
bool Dir_Exists(const QString& path);        // makes it the current dir of its drive
