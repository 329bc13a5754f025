// The path helpers work on QString (UTF-16); "\" and ":" are single code units, so
// splitting at them is safe, and a length that matters is counted in code points.
#include "engine/path_helpers.h"

#include "platform/dos_platform.h"

#include <QList>

namespace {

qsizetype codePoints(QStringView text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return n;
}

bool keepsCase(char32_t c) {
    return (c >= U'ａ' && c <= U'ｚ') || (c >= U'α' && c <= U'ω') || (c >= U'а' && c <= U'я');
}

char32_t platformUpper(char32_t c) { return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c; }

}  // namespace

QString Path_LastName(const QString& path) {
    const qsizetype last = path.lastIndexOf(u'\\');
    // A backslash only as the first character (or none at all) gives no name.
    if (last <= 0) return {};
    return path.mid(last + 1);
}

QString Path_Parent(const QString& path) {
    const qsizetype last = path.lastIndexOf(u'\\');
    if (last < 0) return {};
    QString parent = path.left(last);
    if (codePoints(parent) == 2 && parent.endsWith(u':')) parent += u'\\';
    return parent;
}

QString Path_Shorten(const QString& path) {
    if (path.isEmpty()) return path;
    // Components run up to and including their "\"; the last is what follows the last "\".
    QList<QStringView> parts;
    qsizetype start = 0;
    for (qsizetype i = path.indexOf(u'\\'); i >= 0; i = path.indexOf(u'\\', start)) {
        parts.append(QStringView(path).mid(start, i + 1 - start));
        start = i + 1;
    }
    parts.append(QStringView(path).mid(start));
    const qsizetype k = parts.size();
    if (k - 1 <= 3) return path;
    QString shortened;
    shortened.append(parts[0]).append(parts[1]).append(u"...\\").append(parts[k - 2]).append(parts[k - 1]);
    return shortened;
}

QString Name_Upper(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const char32_t mapped = keepsCase(c) ? c : platformUpper(c);
        out.append(QString::fromUcs4(&mapped, 1));
    }
    return out;
}

QString SysDir_Get() { return QString::fromStdString(dos::systemDirectory()); }

bool File_Exists(const QString& path) { return dos::isReadableFile(path.toStdString()); }

bool Dir_Exists(const QString& path) { return dos::setCurrentDir(path.toStdString()); }
