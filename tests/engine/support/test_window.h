// BatchWindow, JobList and LogList over plain containers, recording what the engine did
// to the window so tests can check order and state.
#pragma once

#include "engine/batch_run.h"
#include "qt_print.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class TestLog : public LogList {
public:
    int count() const override { return int(lines.size()); }
    int selectedIndex() const override { return selected; }
    void select(int index) override { selected = index; }
    void append(const QString& text) override { lines.push_back(text); }
    void removeFirst() override { lines.pop_front(); }
    void clear() override {
        lines.clear();
        selected = -1;
    }
    QStringList all() const { return QStringList(lines.begin(), lines.end()); }

    std::deque<QString> lines;
    int selected = -1;
};

class TestJobList : public JobList {
public:
    int count() const override { return int(entries.size()); }
    QString entry(int index) const override { return entries[index]; }
    bool isSelected(int index) const override { return selected[index]; }
    void setSelected(int index, bool on) override { selected[index] = on; }
    void setAllSelected(bool on) override { selected.assign(entries.size(), on); }
    void remove(int index) override;
    void showAt(int index) override { shown.push_back(index); }

    void set(const QStringList& list);
    QStringList entries;
    std::vector<bool> selected;
    std::vector<int> shown;
};

class TestWindow : public BatchWindow {
public:
    JobList& jobList() override { return jobs; }
    LogList& log() override { return logList; }
    QString outputDir() const override { return output; }
    void clearDirInSelection() override { events << QStringLiteral("clearDirIn"); }
    void lockWindow() override {
        locked = true;
        events << QStringLiteral("lock");
    }
    void unlockWindow() override {
        locked = false;
        events << QStringLiteral("unlock");
    }
    void OutLabel_Reset() override { ++outLabelResets; }
    void Button_Check() override { events << QStringLiteral("Button_Check"); }
    void processEvents() override {
        ++pumps;
        if (onPump) onPump(*this);
    }
    bool cancelFlag() const override { return cancel; }
    void setCancelFlag(bool on) override {
        cancel = on;
        events << (on ? QStringLiteral("Cancel_Flag on") : QStringLiteral("Cancel_Flag off"));
    }
    void inform(const QString& text) override { messages << text; }
    void progress(const BatchProgress& p) override { progressReports.push_back(p); }

    TestJobList jobs;
    TestLog logList;
    QString output;
    bool locked = false;
    bool cancel = false;
    int pumps = 0;
    int outLabelResets = 0;
    QStringList events;
    QStringList messages;
    std::vector<BatchProgress> progressReports;
    std::function<void(TestWindow&)> onPump;  // runs inside every processEvents()
};
