#include "ui/dialogs/dialog_font.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <algorithm>
#include <cmath>

#include "settings/settings.h"
#include "ui/windows/prompter.h"

namespace {

// Installed, or drawn through an installed substitute.
bool faceExists(const QString& face) {
    if (QFontDatabase::hasFamily(face)) return true;
    const QStringList substitutes = QFont::substitutes(face);
    return std::any_of(substitutes.begin(), substitutes.end(), [](const QString& s) { return QFontDatabase::hasFamily(s); });
}

}  // namespace

QFont Font_FromGlobals(const QFont& base) {
    QFont font = base;
    // A face nothing can draw is a font step that fails: the designed face stays.
    if (faceExists(Font_Name)) font.setFamilies({Font_Name});
    if (Font_Size > 0) font.setPointSize(Font_Size);
    font.setBold(Font_Bold);
    font.setItalic(Font_Italic);
    return font;
}

QString Font_ChoiceProblem(const QFont& chosen) {
    if (!faceExists(chosen.family()))
        return QStringLiteral("フォント「%1」はありません。").arg(chosen.family());
    const double size = chosen.pointSizeF();
    if (!(size >= kFontSizeMin && size <= kFontSizeMax))
        return QStringLiteral("サイズは %1 から %2 ポイントの間で選んでください。").arg(kFontSizeMin).arg(kFontSizeMax);
    return {};
}

bool Font_DiffersFromGlobals(const QFont& chosen) {
    return chosen.family() != Font_Name || chosen.pointSizeF() != double(Font_Size) ||
           chosen.bold() != Font_Bold || chosen.italic() != Font_Italic;
}

void Font_StoreGlobals(const QFont& chosen) {
    Font_Name = chosen.family();
    Font_Size = qint16(std::lround(chosen.pointSizeF()));
    Font_Bold = chosen.bold();
    Font_Italic = chosen.italic();
}

std::optional<QFont> Font_Dialog(QWidget* owner, const QFont& initial) {
    // The dialog lists installed faces only. A face drawn through a substitute ("ＭＳ 明朝"
    // through IPAMincho) opens at the face actually drawn, and choosing that face keeps
    // the name, so confirming without a change is no change. A stored face that nothing
    // draws also opens at the face drawn instead; choosing that one takes its own name.
    const QString named = initial.family();
    const QString drawn = QFontInfo(initial).family();
    const bool keepName = faceExists(named);
    QFont current = initial;
    current.setFamilies({drawn});
    for (;;) {
        bool ok = false;
        // Qt's own dialog: a platform one might not honour the scalable-only filter.
        QFont chosen = QFontDialog::getFont(&ok, current, owner, QString(),
                                            QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
        if (!ok) return std::nullopt;
        current = chosen;
        if (keepName && chosen.family() == drawn) chosen.setFamilies({named});
        const QString problem = Font_ChoiceProblem(chosen);
        if (problem.isEmpty()) return chosen;
        prompter().inform(owner, problem);
    }
}
