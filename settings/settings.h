// The program-wide settings: sixteen configuration globals named after their keys in
// the store (application "KORBEL", section "Velmora Win16"), the state that is never
// stored, and the window-placement keys every window reads and writes itself.
#pragma once

#include <QString>
#include <QtGlobal>

inline constexpr char kSettingsApp[] = "KORBEL";
inline constexpr char kSettingsSection[] = "Velmora Win16";

// Configuration, loaded by Settings_Load and written back by Settings_Save.
extern QString IN_DIR;
extern QString OUT_DIR;
extern QString TMP_DIR;
extern bool Dir_In_Yuko;
extern bool Dir_Out_Yuko;
extern QString OldDir_In;
extern QString OldDir_Out;
extern bool UCase;
extern QString Lzh_Option;
extern QString Font_Name;
extern qint16 Font_Size;
extern bool Font_Bold;
extern bool Font_Italic;
extern qint16 SubDir;  // check-box states: 0 off, any other value on
extern qint16 Hiddn;
extern qint16 Jibun;

// Never stored.
extern bool Unlha_Found;
extern qint16 Unlha_Version;
extern QString Unlha_Output;
extern QString List_File;

// Booleans are stored "True"/"False" and read ignoring case (a number reads as 0 false,
// anything else true); a value that does not convert, or an Integer outside 16 bits,
// reads as the key's default. Save writes all sixteen keys in one atomic replacement;
// nothing here reports a failure.
void Settings_Load();
void Settings_Save();
void Settings_Remove();

// Window placement in twips, stored as decimal text of a single-precision number.
// A missing key or one that is not a finite number reads as the default.
float Placement_Read(const char* key, float defaultTwips);
void Placement_Write(const char* key, float twips);
// The window-state Integer ("Main_WindowState").
qint16 Placement_ReadInt(const char* key, qint16 defaultValue);
void Placement_WriteInt(const char* key, qint16 value);
