// Qt's own texts in Japanese, whatever the locale: the buttons of message boxes, the
// file and font dialogs. Qt's Japanese translation comes from the library's translations
// directory; the few texts it lacks that the tool can show are our own.
#pragma once

#include <QString>

// Installs both on the running application; false when Qt's translation is not there
// (our own texts are installed all the same).
bool QtJapanese_Install();

// Our own text for a Qt text the translation lacks ("" when we have none).
QString QtJapanese_Fallback(const char* context, const char* sourceText);
