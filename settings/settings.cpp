// The program-wide settings globals and their load, save and removal. Booleans are
// stored as "True"/"False" and read ignoring case; a number also reads as a Boolean
// (0 false, anything else true). A value that does not convert to its key's type, or
// an Integer outside 16 bits, reads as the key's default.
#include "settings/settings.h"

#include "platform/dos_platform.h"
#include "settings/settings_values.h"

#include <string>
#include <utility>
#include <vector>

QString IN_DIR;
QString OUT_DIR;
QString TMP_DIR;
bool Dir_In_Yuko = true;
bool Dir_Out_Yuko = true;
QString OldDir_In;
QString OldDir_Out;
bool UCase = true;
QString Lzh_Option = QStringLiteral("u -+");
QString Font_Name = QStringLiteral("ＭＳ 明朝");
qint16 Font_Size = 10;
bool Font_Bold = false;
bool Font_Italic = false;
qint16 SubDir = 1;
qint16 Hiddn = 0;
qint16 Jibun = 0;

bool Unlha_Found = false;
qint16 Unlha_Version = 0;
QString Unlha_Output;
QString List_File;

namespace {

QString readText(const char* key, const QString& defaultValue) {
    return QString::fromStdString(dos::profileRead(kSettingsApp, kSettingsSection, key, defaultValue.toStdString()));
}

bool readBool(const char* key, bool defaultValue) {
    return settings_values::toBool(readText(key, settings_values::fromBool(defaultValue))).value_or(defaultValue);
}

qint16 readInt(const char* key, qint16 defaultValue) {
    return settings_values::toInt16(readText(key, QString::number(defaultValue))).value_or(defaultValue);
}

void writeText(const char* key, const QString& value) {
    dos::profileWrite(kSettingsApp, kSettingsSection, key, value.toStdString());
}

}  // namespace

void Settings_Load() {
    const QString current = QString::fromStdString(dos::currentDir());
    IN_DIR = readText("IN_DIR", current);
    OUT_DIR = readText("OUT_DIR", current);
    TMP_DIR = readText("TMP_DIR", current);
    Dir_In_Yuko = readBool("Dir_In_Yuko", true);
    Dir_Out_Yuko = readBool("Dir_Out_Yuko", true);
    OldDir_In = readText("OldDir_In", current);
    OldDir_Out = readText("OldDir_Out", current);
    UCase = readBool("UCase", true);
    Lzh_Option = readText("Lzh_Option", QStringLiteral("u -+"));
    Font_Name = readText("Font_Name", QStringLiteral("ＭＳ 明朝"));
    Font_Size = readInt("Font_Size", 10);
    Font_Bold = readBool("Font_Bold", false);
    Font_Italic = readBool("Font_Italic", false);
    SubDir = readInt("SubDir", 1);
    Hiddn = readInt("Hiddn", 0);
    Jibun = readInt("Jibun", 0);
}

// One replacement of the store for all sixteen keys: a failed save changes nothing. A
// text holding a line break cannot be stored (it would add lines of its own to the
// file); that key keeps its stored value and the others are saved.
void Settings_Save() {
    using settings_values::fromBool;
    const std::pair<const char*, QString> keys[] = {
        {"IN_DIR", IN_DIR},
        {"OUT_DIR", OUT_DIR},
        {"TMP_DIR", TMP_DIR},
        {"Dir_In_Yuko", fromBool(Dir_In_Yuko)},
        {"Dir_Out_Yuko", fromBool(Dir_Out_Yuko)},
        {"OldDir_In", OldDir_In},
        {"OldDir_Out", OldDir_Out},
        {"UCase", fromBool(UCase)},
        {"Lzh_Option", Lzh_Option},
        {"Font_Name", Font_Name},
        {"Font_Size", QString::number(Font_Size)},
        {"Font_Bold", fromBool(Font_Bold)},
        {"Font_Italic", fromBool(Font_Italic)},
        {"SubDir", QString::number(SubDir)},
        {"Hiddn", QString::number(Hiddn)},
        {"Jibun", QString::number(Jibun)},
    };
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, value] : keys) {
        if (value.contains(u'\n') || value.contains(u'\r') || value.contains(QChar(u'\0'))) continue;
        entries.emplace_back(key, value.toStdString());
    }
    dos::profileWrite(kSettingsApp, kSettingsSection, entries);
}

void Settings_Remove() { dos::profileDelete(kSettingsApp); }

float Placement_Read(const char* key, float defaultTwips) {
    const std::string text = dos::profileRead(kSettingsApp, kSettingsSection, key, "");
    return settings_values::toSingle(QString::fromStdString(text)).value_or(defaultTwips);
}

void Placement_Write(const char* key, float twips) { writeText(key, settings_values::fromSingle(twips)); }

qint16 Placement_ReadInt(const char* key, qint16 defaultValue) { return readInt(key, defaultValue); }

void Placement_WriteInt(const char* key, qint16 value) { writeText(key, QString::number(value)); }
