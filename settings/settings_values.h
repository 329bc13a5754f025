// Conversions between stored text and the settings' value types. nullopt means "does
// not convert": the caller falls back to the key's default.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace settings_values {

QString fromBool(bool value);                        // "True" / "False"
std::optional<bool> toBool(const QString& text);     // true/false any case, or a 16-bit number
std::optional<qint16> toInt16(const QString& text);  // decimal, -32768..32767
QString fromSingle(float value);                     // shortest text that reads back exactly
std::optional<float> toSingle(const QString& text);  // finite single-precision numbers only

}  // namespace settings_values
