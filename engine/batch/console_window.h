// The batch run's window for velmora-batch: the job list and the log in memory, each
// log line written to standard output as it is appended, message-box texts to standard
// error, and on a terminal a progress line on standard error while a directory is
// archived. Cancel_Flag is raised by SIGINT or SIGTERM (seen between two directories).
#pragma once

#include "engine/batch/terminal_progress.h"
#include "engine/batch_run.h"

#include <QStringList>

#include <deque>
#include <vector>

class ConsoleLog : public LogList {
public:
    explicit ConsoleLog(TerminalProgress& progress) : progress_(progress) {}
    int count() const override { return int(lines_.size()); }
    int selectedIndex() const override { return selected_; }
    void select(int index) override { selected_ = index; }
    void append(const QString& text) override;
    void removeFirst() override { lines_.pop_front(); }
    void clear() override {
        lines_.clear();
        selected_ = -1;
    }

private:
    TerminalProgress& progress_;
    std::deque<QString> lines_;
    int selected_ = -1;
};

class ConsoleJobList : public JobList {
public:
    explicit ConsoleJobList(const QStringList& entries);
    int count() const override { return int(entries_.size()); }
    QString entry(int index) const override { return entries_[index]; }
    bool isSelected(int index) const override { return selected_[index]; }
    void setSelected(int index, bool on) override { selected_[index] = on; }
    void setAllSelected(bool on) override { selected_.assign(entries_.size(), on); }
    void remove(int index) override;

private:
    QStringList entries_;
    std::vector<bool> selected_;
};

class ConsoleWindow : public BatchWindow {
public:
    ConsoleWindow(const QStringList& entries, const QString& output);
    JobList& jobList() override { return jobs_; }
    LogList& log() override { return log_; }
    QString outputDir() const override { return output_; }
    void clearDirInSelection() override {}
    void lockWindow() override;
    void unlockWindow() override;
    void OutLabel_Reset() override {}
    void Button_Check() override {}
    void processEvents() override {}
    bool cancelFlag() const override;
    void setCancelFlag(bool on) override;
    void inform(const QString& text) override;
    void progress(const BatchProgress& p) override;

private:
    TerminalProgress progress_;
    ConsoleJobList jobs_;
    ConsoleLog log_;
    QString output_;
};
