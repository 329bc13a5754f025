// Names from the disk shown in the log and in messages. A name may hold any character
// but "/" and NUL: a line feed in it would split a log line in two (and so could forge
// one), an escape sequence would reach the terminal. Such characters are shown as
// <U+XXXX> (a line feed as <U+000A>). Bytes that are not UTF-8 (see Dos_ToText) show as
// the CP932 character they form, else as <xHH>; the names themselves are never changed.
#pragma once

#include <QString>

// The C0 and C1 control characters and DEL, the line and paragraph separators and the
// bidirectional embedding, override and isolate controls as <U+XXXX>; all else as is.
QString Text_Visible(const QString& text);
