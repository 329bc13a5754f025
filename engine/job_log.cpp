#include "engine/job_log.h"

void Log_Add(LogList& log, const QString& text)
{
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
