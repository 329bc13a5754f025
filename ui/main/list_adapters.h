// The engine's views of the main window's list boxes: the job list over ltbDirListIn
// and the log over lstExec.
#pragma once

#include "engine/batch_run.h"
#include "engine/job_log.h"

class QListWidget;

class ListWidgetJobList : public JobList {
public:
    explicit ListWidgetJobList(QListWidget& list) : list_(list) {}
    int count() const override;
    QString entry(int index) const override;
    bool isSelected(int index) const override;
    void setSelected(int index, bool on) override;
    void setAllSelected(bool on) override;
    void remove(int index) override;
    void showAt(int index) override;
    void repaint() override;

private:
    QListWidget& list_;
};

class ListWidgetLog : public LogList {
public:
    explicit ListWidgetLog(QListWidget& list) : list_(list) {}
    int count() const override;
    int selectedIndex() const override;
    void select(int index) override;
    void append(const QString& text) override;
    void removeFirst() override;
    void clear() override;
    void repaint() override;

private:
    QListWidget& list_;
};
