#include "engine/visible_text.h"

#include "engine/dos_text.h"

namespace {

bool needsEscape(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString Text_Visible(const QString& text) {
    const auto escaped = [&text](qsizetype i) { return needsEscape(text[i].unicode()) || Dos_IsEscapedByte(text, i); };
    qsizetype first = 0;
    while (first < text.size() && !escaped(first)) ++first;
    if (first == text.size()) return text;
    QString out = text.left(first);
    out.reserve(text.size() + 16);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (Dos_IsEscapedByte(text, i))
            out += QStringLiteral("<x%1>").arg(QString::number(Dos_EscapedByte(text[i]), 16).toUpper(), 2, QChar(u'0'));
        else if (needsEscape(c))
            out += QStringLiteral("<U+%1>").arg(c, 4, 16, QChar(u'0')).toUpper();
        else
            out += text[i];
    }
    return out;
}
