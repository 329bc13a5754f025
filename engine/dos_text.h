// DOS path text between the platform layer (bytes, UTF-8 where valid) and Qt (UTF-16).
// Names on old disks need not be UTF-8 (CP932 bytes from Japanese systems): such bytes
// must come back unchanged, or the path names nothing. Each byte that is not part of a
// valid UTF-8 character is carried in the QString as the lone low surrogate
// U+DC00 + byte (as Python's "surrogateescape"), which no valid text holds.
#pragma once

#include <QList>
#include <QString>

#include <string>
#include <string_view>

QString Dos_ToText(std::string_view bytes);     // bytes from the platform layer
std::string Dos_FromText(const QString& text);  // and back, byte for byte
// True when text[i] carries such a byte.
bool Dos_IsEscapedByte(QStringView text, qsizetype i);

// Position (in text) of the last "\" that separates components, or -1: the trail byte
// 0x5C of a CP932 character is none (as the platform layer reads DOS paths).
qsizetype Dos_LastSeparator(const QString& text);
// Positions of every separating "\", in order.
QList<qsizetype> Dos_Separators(const QString& text);
