#include "ui/windows/fonts.h"

#include <QFont>
#include <QStringList>

namespace win {

void installFontSubstitutes() {
    static const bool installed = [] {
        const QStringList mincho{QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝"), QStringLiteral("Noto Serif CJK JP")};
        const QStringList pMincho{QStringLiteral("IPAPMincho"), QStringLiteral("IPA P明朝"), QStringLiteral("IPAMincho")};
        const QStringList gothic{QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("Noto Sans CJK JP")};
        const QStringList pGothic{QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"), QStringLiteral("IPAGothic")};
        for (const char* face : {"ＭＳ 明朝", "MS 明朝", "MS Mincho"})
            QFont::insertSubstitutions(QString::fromUtf8(face), mincho);
        for (const char* face : {"ＭＳ Ｐ明朝", "MS P明朝", "MS PMincho"})
            QFont::insertSubstitutions(QString::fromUtf8(face), pMincho);
        for (const char* face : {"ＭＳ ゴシック", "MS ゴシック", "MS Gothic"})
            QFont::insertSubstitutions(QString::fromUtf8(face), gothic);
        for (const char* face : {"ＭＳ Ｐゴシック", "MS Pゴシック", "MS PGothic"})
            QFont::insertSubstitutions(QString::fromUtf8(face), pGothic);
        return true;
    }();
    (void)installed;
}

}  // namespace win
