// The four font globals (Font_Name, Font_Size, Font_Bold, Font_Italic) as Qt fonts, and
// the pieces of the font command: the platform font dialog limited as the command asks
// (scalable fonts only, a chosen font that exists, sizes from kFontSizeMin to
// kFontSizeMax points), the comparison with the globals and the storing of a choice.
#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QWidget;

inline constexpr int kFontSizeMin = 6;
inline constexpr int kFontSizeMax = 72;

// base with face, size, bold and italic from the globals; an empty face or a size that
// is not positive leaves that part of base as it is.
QFont Font_FromGlobals(const QFont& base);

// Why a choice cannot be taken ("" when it can): a face neither installed nor drawn
// through an installed substitute, or a size outside kFontSizeMin..kFontSizeMax.
QString Font_ChoiceProblem(const QFont& chosen);

// True when face, size (as a number, before rounding), bold or italic differ from the
// globals.
bool Font_DiffersFromGlobals(const QFont& chosen);

// The globals from a choice; the size rounded to whole points (halves away from zero).
void Font_StoreGlobals(const QFont& chosen);

// QFontDialog with scalable fonts only, starting at initial. A choice with a problem is
// reported (message box) and the dialog shown again at that choice. nullopt: cancelled.
std::optional<QFont> Font_Dialog(QWidget* owner, const QFont& initial);
