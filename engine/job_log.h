// The job log: the list of text lines a batch run writes (lstExec in the main window).
// Log_Add is the only writer. The newest line is always the selected one, and the log
// keeps at most 30002 lines: once the selection passes index 30000 every new line drops
// the oldest, so a run of any length costs the same per line and memory stays flat.
#pragma once

#include <QString>

// The list the log is written into. The main window implements it over its list box;
// velmora-batch and the tests over a plain container. Indices count from 0.
class LogList {
public:
    virtual ~LogList() = default;
    virtual int count() const = 0;                 // number of lines
    virtual int selectedIndex() const = 0;         // highlighted line, -1 when none
    virtual void select(int index) = 0;            // highlights one line, unhighlights the rest
    virtual void append(const QString& text) = 0;  // adds a line after the last
    virtual void removeFirst() = 0;                // drops the oldest line (must not cost O(count))
    virtual void clear() = 0;                      // empties the log, no selection
    virtual void repaint() {}                      // shows the change now (a window repaints)
};

inline constexpr int kLogSelectLimit = 30000;  // selection index past which the oldest line goes

// Appends one line and selects it, dropping the oldest line when the log is full.
// Control characters (of a name in the line) are shown escaped, so a line stays one line.
void Log_Add(LogList& log, const QString& text);
