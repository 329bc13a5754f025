#include "engine/dos_text.h"

#include "platform/dos_platform.h"

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Text position of a byte position at a character start of the platform's reading.
qsizetype textPosition(std::string_view bytes, std::size_t pos) { return Dos_ToText(bytes.substr(0, pos)).size(); }

}  // namespace

bool Dos_IsEscapedByte(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

QString Dos_ToText(std::string_view bytes) {
    if (dos::isValidUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    // The characters as the platform layer reads them: UTF-8 ones decoded, the bytes of
    // anything else escaped one by one.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = dos::charLength(bytes, i);
        const std::string_view c = bytes.substr(i, n);
        if (dos::isValidUtf8(c))
            text += QString::fromUtf8(c.data(), static_cast<qsizetype>(n));
        else
            for (const char b : c)
                text += static_cast<unsigned char>(b) < 0x80 ? QChar(b) : QChar(kEscapeBase + static_cast<unsigned char>(b));
        i += n;
    }
    return text;
}

std::string Dos_FromText(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    qsizetype run = 0;  // start of the text not yet converted
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!Dos_IsEscapedByte(text, i)) continue;
        bytes += QStringView(text).mid(run, i - run).toUtf8().toStdString();
        bytes += static_cast<char>(text[i].unicode() - kEscapeBase);
        run = i + 1;
    }
    bytes += QStringView(text).mid(run).toUtf8().toStdString();
    return bytes;
}

qsizetype Dos_LastSeparator(const QString& text) {
    const std::string bytes = Dos_FromText(text);
    const std::size_t pos = dos::findLastSeparator(bytes);
    return pos == std::string::npos ? -1 : textPosition(bytes, pos);
}

QList<qsizetype> Dos_Separators(const QString& text) {
    const std::string bytes = Dos_FromText(text);
    QList<qsizetype> positions;
    for (std::size_t i = dos::findSeparator(bytes); i != std::string::npos; i = dos::findSeparator(bytes, i + 1))
        positions.append(textPosition(bytes, i));
    return positions;
}
