// The path helpers work on QString (UTF-16); "\" and ":" are single code units, so
// splitting at them is safe, and a length that matters is counted in code points.
#include "engine/path_helpers.h"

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

QString Path_Normalise(const QString& path) {
    const QStringList parts = path.split(u'\\');
    const bool dotted = std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part == u"." || part == u"..";
    });
    if (!dotted) return path;
    const auto full = dos::fullPath(path.toStdString());
    return full ? QString::fromStdString(*full) : path;
}

QStringList Names_Upper(const QString& dir, const QStringList& names) {
    const auto entries = dos::listDir(dir.toStdString());
    // Each spelling on disk, and how many entries each upper-case form matches.
    QSet<QString> spelt;
    QHash<QString, int> matching;
    if (entries) {
        for (const dos::DirEntry& e : *entries) {
            const QString name = QString::fromStdString(e.name);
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
    const QStringList parts = path.mid(3).split(u'\\');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i) upper += u'\\';
        if (!parts[i].isEmpty()) upper += Names_Upper(dir, {parts[i]}).constFirst();
        if (i) dir += u'\\';
        dir += parts[i];
    }
    return upper;
}
