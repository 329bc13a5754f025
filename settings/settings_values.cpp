#include "settings/settings_values.h"

#include <charconv>
#include <cmath>

namespace settings_values {

QString fromBool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

std::optional<bool> toBool(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    if (const auto number = toInt16(text)) return *number != 0;
    return std::nullopt;
}

std::optional<qint16> toInt16(const QString& text) {
    bool ok = false;
    const short value = text.trimmed().toShort(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

QString fromSingle(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<float> toSingle(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    float value = 0;
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+') ++begin;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace settings_values
