// The batch run: archives every directory of the job list, one after the other, into
// the output directory, and reports each step in the log.
//
// The engine reaches the window only through BatchWindow, which the main window
// implements over its controls and velmora-batch and the tests implement directly.
// Every member is called on the thread that called Batch_Run. The archiver itself runs
// on a worker thread; while it works the engine keeps calling processEvents() (and
// progress()), so the window keeps painting. Cancel_Flag is read only between two
// directories: a directory being archived is always finished first.
#pragma once

#include "engine/job_log.h"

#include <QString>
#include <QtGlobal>

// The job list ltbDirListIn: source directory paths; during a run a selected entry is
// one not yet archived. Indices count from 0.
class JobList {
public:
    virtual ~JobList() = default;
    virtual int count() const = 0;                     // number of entries
    virtual QString entry(int index) const = 0;        // text of one entry, as listed
    virtual bool isSelected(int index) const = 0;      // entry selected
    virtual void setSelected(int index, bool on) = 0;  // selects or deselects one entry
    virtual void setAllSelected(bool on) = 0;          // selects or deselects every entry
    virtual void remove(int index) = 0;                // removes one; later entries move up
    virtual void showAt(int index) { (void)index; }    // scrolls entry to the top, repaints
    virtual void repaint() {}                          // shows a selection change now
};

// Message boxes with an OK button and the title "KORBEL". Returns when dismissed.
class Informer {
public:
    virtual ~Informer() = default;
    virtual void inform(const QString& text) = 0;
};

// What the archiver is doing, passed to the window while a directory is archived.
struct BatchProgress {
    int dirIndex = 0;                   // job-list index of the directory being archived
    int dirCount = 0;                   // entries in the job list when the run started
    QString fileName;                   // entry the archiver is writing (as it reports it)
    unsigned long long bytesDone = 0;   // bytes of this directory's files done so far
    unsigned long long bytesTotal = 0;  // bytes of this directory's files in all
};

// The main window as the batch run sees it.
class BatchWindow : public Informer {
public:
    virtual JobList& jobList() = 0;                             // ltbDirListIn
    virtual LogList& log() = 0;                                 // lstExec
    virtual QString outputDir() const = 0;                      // the current path of dlbDirOut
    virtual void clearDirInSelection() = 0;                     // deselects every entry of lstDirIn
    virtual void lockWindow() = 0;                              // disables btnOk, both panels and the nine menus; enables btnCancel
    virtual void unlockWindow() = 0;                            // disables btnCancel; enables both panels and the nine menus
    virtual void OutLabel_Reset() = 0;                          // resets and repaints lblDirOut's caption
    virtual void Button_Check() = 0;                            // enables the buttons that need a non-empty list
    virtual void processEvents() = 0;                           // lets pending window events through
    virtual bool cancelFlag() const = 0;                        // Cancel_Flag (set by btnCancel)
    virtual void setCancelFlag(bool on) = 0;                    // sets Cancel_Flag
    virtual void progress(const BatchProgress& p) { (void)p; }  // optional progress display
};

struct BatchResult {
    bool stopped = false;  // cancelled, or a full disk / read-only destination stopped it
    int archived = 0;      // entries archived (and removed from the job list)
};

// The click handler of btnOk: the whole run, from locking the window to unlocking it.
// Afterwards the job list holds the refused, failed and unreached entries, deselected.
BatchResult Batch_Run(BatchWindow& window);
