#include "engine/dir_validate.h"
#include "engine/dos_text.h"

#include "platform/dos_platform.h"
#include "settings/settings.h"

namespace {

bool sameIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = x - u'a' + u'A';
        if (y >= u'a' && y <= u'z')
            y = y - u'a' + u'A';
        if (x != y)
            return false;
    }
    return true;
}

bool containsAsText(const QString& outer, const QString& inner, bool withBelow) {
    if (sameIgnoringAsciiCase(inner, outer))
        return true;
    if (!withBelow || inner.size() <= outer.size())
        return false;
    const qsizetype n = outer.size();
    if (!sameIgnoringAsciiCase(QStringView(inner).left(n), outer))
        return false;
    return outer.endsWith(u'\\') || inner[n] == u'\\';
}

// With withBelow, also when inner lies below outer ("C:\DATA" holds "C:\DATA\OUT" but
// not "C:\DATAOUT"; a root "C:\" holds everything on C:). The texts are compared first;
// then the directories on disk, which catch another drive letter, a drive mapped inside
// the source, or a link leading into it.
bool contains(const QString& outer, const QString& inner, bool withBelow) {
    if (inner.isEmpty())
        return false;
    return containsAsText(outer, inner, withBelow) ||
           dos::holdsOnDisk(Dos_FromText(outer), Dos_FromText(inner), withBelow);
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

bool Dir_MakeCurrent(const QString& path) {
    if (path.isEmpty())
        return false;
    const std::string dos = Dos_FromText(path);
    const bool namesDrive = dos.size() >= 2 && dos[1] == ':';
    // On the drive that is current already, entering the path at once ends where making
    // the drive current first would end, and an attempt that fails changes nothing; it
    // spares looking up the drive's directory again before every job.
    if (namesDrive && asciiUpper(dos[0]) == dos::currentDrive() && dos::setCurrentDir(dos))
        return true;
    if (namesDrive && !dos::setCurrentDrive(dos[0]))
        return false;
    return dos::setCurrentDir(dos);
}

bool Dir_Validate(Informer& informer, const QString& source, const QString& output,
                  const QString& temporary) {
    const bool withBelow = SubDir == 1;
    if (contains(source, output, withBelow)) {
        informer.inform(QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘが圧縮ﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを含んでいます。"));
        return false;
    }
    if (contains(source, temporary, withBelow)) {
        informer.inform(QStringLiteral("圧縮ﾃﾞｨﾚｸﾄﾘがﾃﾝﾎﾟﾗﾘﾃﾞｨﾚｸﾄﾘを含んでいます。"));
        return false;
    }
    if (!Dir_MakeCurrent(source)) {
        informer.inform(QStringLiteral("このﾃﾞｨﾚｸﾄﾘは現在存在していません。"));
        return false;
    }
    return true;
}
