// velmora-batch's progress line on standard error: drawn only when standard error is a
// terminal, redrawn in place ("\r", then the text, then erase to the end of the line),
// and cut to the terminal's width so it never wraps. Anything else written to the
// terminal clears it first.
#pragma once

#include <QString>

class TerminalProgress {
public:
    TerminalProgress();

    // Directories done of all, the current one's name and how far its archive has got.
    void show(int done, int all, const QString& name, int percent);
    // Removes the line, leaving the cursor at the start of the empty line.
    void clear();

private:
    bool terminal_;
    QString shown_;  // the text on the terminal now; empty when none
};
