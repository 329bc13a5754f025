#include "engine/job_log.h"

#include "engine/visible_text.h"

void Log_Add(LogList& log, const QString& line) {
    const QString text = Text_Visible(line);
    const int selected = log.selectedIndex();
    if (selected > kLogSelectLimit) {
        log.removeFirst();
        log.append(text);
        log.select(selected);
    } else {
        log.append(text);
        log.select(selected + 1);
    }
    log.repaint();
}
