#include "engine/batch_run.h"

#include "engine/dir_archive.h"
#include "engine/result_check.h"

BatchResult Batch_Run(BatchWindow& window) {
    BatchResult result;
    JobList& jobs = window.jobList();

    window.lockWindow();
    window.log().clear();
    window.clearDirInSelection();
    jobs.setAllSelected(true);

    const int count = jobs.count();
    for (int i = 0; i < count; ++i) {
        jobs.showAt(i);
        window.processEvents();
        if (window.cancelFlag()) {
            result.stopped = true;
            window.OutLabel_Reset();
            break;
        }
        const qint16 r = Dir_Archive(window, jobs.entry(i), window.outputDir(), i, count);
        if (r == kJobArchived) {
            jobs.setSelected(i, false);
            jobs.repaint();
            ++result.archived;
        } else if (r == kJobStop) {
            result.stopped = true;
            window.OutLabel_Reset();
            break;
        }
        window.OutLabel_Reset();
    }

    Log_Add(window.log(), result.stopped ? QStringLiteral("中断しました")
                                         : QStringLiteral("全て終了しました"));

    for (int i = 0; i < jobs.count();) {
        if (!jobs.isSelected(i))
            jobs.remove(i);
        else
            ++i;
    }
    jobs.setAllSelected(false);

    // btnCancel goes off while everything else is still locked, so its focus cannot pass
    // to a start button that Button_Check has just enabled.
    window.unlockWindow();
    window.setCancelFlag(false);
    window.Button_Check();
    return result;
}
