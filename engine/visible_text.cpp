#include "engine/visible_text.h"

#include "engine/dos_text.h"
#include "platform/dos_platform.h"

#include <algorithm>

namespace {

bool needsEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

QString escapedControls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return needsEscape(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (needsEscape(c.unicode()))
            out += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

}  // namespace

QString Text_Visible(const QString& text) {
    bool hasBytes = false;
    for (qsizetype i = 0; i < text.size() && !hasBytes; ++i) hasBytes = Dos_IsEscapedByte(text, i);
    if (!hasBytes) return escapedControls(text);
    // Bytes that are not UTF-8: a CP932 character as the Japanese it stands for (as our
    // own extraction reads such names), any other byte as <xHH>.
    const std::string bytes = Dos_FromText(text);
    QString out;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = dos::charLength(bytes, i);
        const std::string_view c = std::string_view(bytes).substr(i, n);
        if (dos::isValidUtf8(c)) {
            out += escapedControls(QString::fromUtf8(c.data(), static_cast<qsizetype>(n)));
        } else if (const std::string decoded = dos::cp932ToUtf8(c); n == 2 && decoded != "\xEF\xBF\xBD") {
            out += QString::fromStdString(decoded);
        } else {
            for (const char b : c)
                out += QStringLiteral("<x%1>").arg(QString::number(static_cast<unsigned char>(b), 16).toUpper(), 2, QChar(u'0'));
        }
        i += n;
    }
    return out;
}
