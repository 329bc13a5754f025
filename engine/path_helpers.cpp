// The path helpers work on QString (UTF-16) holding DOS text as Dos_ToText gives it. A
// "\" separates only where the platform layer reads one (never as the trail byte of a
// CP932 character), and a length that matters is counted in code points.
#include "engine/path_helpers.h"
#include "engine/dos_text.h"

#include "platform/dos_platform.h"

#include <algorithm>

#include <QHash>
#include <QList>
#include <QSet>

namespace {

qsizetype codePoints(QStringView text) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    return n;
}

// The components between the separating "\"s.
QStringList components(const QString& path) {
    QStringList parts;
    qsizetype start = 0;
    for (const qsizetype i : Dos_Separators(path)) {
        parts.append(path.mid(start, i - start));
        start = i + 1;
    }
    parts.append(path.mid(start));
    return parts;
}

}  // namespace

QString Path_LastName(const QString& path) {
    const qsizetype last = Dos_LastSeparator(path);
    // A backslash only as the first character (or none at all) gives no name.
    if (last <= 0) return {};
    return path.mid(last + 1);
}

QString Path_Parent(const QString& path) {
    const qsizetype last = Dos_LastSeparator(path);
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
    for (const qsizetype i : Dos_Separators(path)) {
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
    // Only a to z change, and only where they are characters of their own: the trail byte
    // of a CP932 character (0x61 in 0x83 0x61) is not a letter.
    std::string bytes = Dos_FromText(text);
    for (std::size_t i = 0; i < bytes.size(); i += dos::charLength(bytes, i))
        if (bytes[i] >= 'a' && bytes[i] <= 'z' && dos::charLength(bytes, i) == 1) bytes[i] = char(bytes[i] - 'a' + 'A');
    return Dos_ToText(bytes);
}

QString Path_WithSeparator(const QString& path) {
    // Not endsWith: the trail byte 0x5C of a CP932 name's last character is no separator.
    return Dos_LastSeparator(path) == path.size() - 1 ? path : path + u'\\';
}

QString SysDir_Get() { return Dos_ToText(dos::systemDirectory()); }

bool File_Exists(const QString& path) { return dos::isReadableFile(Dos_FromText(path)); }

bool Dir_Exists(const QString& path) { return dos::setCurrentDir(Dos_FromText(path)); }

QString Path_Normalise(const QString& path) {
    const QStringList parts = components(path);
    const bool dotted = std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part == u"." || part == u"..";
    });
    if (!dotted) return path;
    const auto full = dos::fullPath(Dos_FromText(path));
    return full ? Dos_ToText(*full) : path;
}

QStringList Names_Upper(const QString& dir, const QStringList& names) {
    const auto entries = dos::listDir(Dos_FromText(dir));
    // Each spelling on disk, and how many entries each upper-case form matches.
    QSet<QString> spelt;
    QHash<QString, int> matching;
    if (entries) {
        for (const dos::DirEntry& e : *entries) {
            const QString name = Dos_ToText(e.name);
            spelt.insert(name);
            ++matching[Name_Upper(name)];
        }
    }
    QStringList result;
    result.reserve(names.size());
    for (const QString& name : names) {
        const QString upper = Name_Upper(name);
        const bool same = upper == name || (entries && spelt.contains(name) && !spelt.contains(upper) &&
                                            matching.value(upper) == 1);
        result.append(same ? upper : name);
    }
    return result;
}

QString Path_Upper(const QString& path) {
    if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return path;
    QString dir = path.left(3);  // as given: the directory each component is looked up in
    QString upper = Name_Upper(dir);
    const QStringList parts = components(path.mid(3));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i) upper += u'\\';
        if (!parts[i].isEmpty()) upper += Names_Upper(dir, {parts[i]}).constFirst();
        if (i) dir += u'\\';
        dir += parts[i];
    }
    return upper;
}
