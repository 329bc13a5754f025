// A batch run that logs 100,000 lines, and the process's resident memory as it goes:
// with the 30002-line cap the figure stays flat once the log is full.
//
// The job list is virtual (entries computed, not stored) and every entry is refused by
// validation, so the run is nothing but the engine and the log.
#include "engine/batch_run.h"
#include "settings/settings.h"

#include <QString>

#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 100000;

long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

class MemoryLog : public LogList {
public:
    int count() const override { return int(lines_.size()); }
    int selectedIndex() const override { return selected_; }
    void select(int index) override { selected_ = index; }
    void append(const QString& text) override {
        lines_.push_back(text);
        if (++appended_ % 10000 == 0)
            std::printf("%8ld lines  %8d kept  %8ld KiB resident\n", appended_, count(), residentKiB());
    }
    void removeFirst() override { lines_.pop_front(); }
    void clear() override {
        lines_.clear();
        selected_ = -1;
    }

private:
    std::deque<QString> lines_;
    int selected_ = -1;
    long appended_ = 0;
};

class VirtualJobs : public JobList {
public:
    int count() const override { return int(selected_.size()); }
    QString entry(int) const override { return QStringLiteral("C:\\BENCH\\DIR0"); }
    bool isSelected(int index) const override { return selected_[index]; }
    void setSelected(int index, bool on) override { selected_[index] = on; }
    void setAllSelected(bool on) override { selected_.assign(selected_.size(), on); }
    void remove(int index) override { selected_.erase(selected_.begin() + index); }
    std::vector<bool> selected_ = std::vector<bool>(kEntries, false);
};

class BenchWindow : public BatchWindow {
public:
    JobList& jobList() override { return jobs; }
    LogList& log() override { return logList; }
    QString outputDir() const override { return QStringLiteral("C:\\BENCH\\DIR0"); }
    void clearDirInSelection() override {}
    void lockWindow() override {}
    void unlockWindow() override {}
    void OutLabel_Reset() override {}
    void Button_Check() override {}
    void processEvents() override {}
    bool cancelFlag() const override { return false; }
    void setCancelFlag(bool) override {}
    void inform(const QString&) override {}
    VirtualJobs jobs;
    MemoryLog logList;
};

}  // namespace

int main() {
    // Output = source: every entry is refused without touching the disk, one line each.
    SubDir = 0;
    TMP_DIR.clear();
    BenchWindow window;
    std::printf("start: %ld KiB resident\n", residentKiB());
    Batch_Run(window);
    std::printf("end:   %ld KiB resident, %d lines kept\n", residentKiB(), window.logList.count());
    return 0;
}
